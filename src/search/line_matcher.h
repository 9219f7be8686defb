#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/span.h"
#include "search/term_finder.h"

namespace isci {

// Decides whether one line holds the search terms. The terms must already be lower-cased;
// the line is compared in its lower-cased form, with its spaces removed when trimLine is set.
class LineMatcher {
 public:
  LineMatcher(std::string condition1, std::string condition2, bool trimLine);

  // True when the line holds condition 1 and, unless condition 2 is empty, condition 2 too.
  bool matches(std::string_view line) const noexcept;

  // Finds condition 1 in a row's raw text, so that only the lines it lies in need matching.
  const TermFinder& condition1() const noexcept { return condition1_; }

  // Every place in `line` where either term is found as matches() finds it (across blanks while
  // they are trimmed), in order, with places that overlap or touch joined.
  std::vector<Span> places(std::string_view line) const;

 private:
  TermFinder condition1_;
  TermFinder condition2_;
  bool hasCondition2_;
};

}  // namespace isci
