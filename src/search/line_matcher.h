#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/search_term.h"
#include "search/span.h"
#include "search/term_rules.h"

namespace isci {

// Decides whether one line holds the search terms. The terms must already be lower-cased
// (patterns are taken as typed); the line is compared in its lower-cased form, with its spaces
// removed when trimLine is set.
class LineMatcher {
 public:
  // Throws PatternError when the rules ask for patterns and a term cannot be read as one.
  LineMatcher(std::string condition1, std::string condition2, bool trimLine, TermRules rules = {});

  // True when the line holds condition 1 and, unless condition 2 is empty, condition 2 too.
  bool matches(std::string_view line) const;

  // The same for a line already known to hold condition 1.
  bool matchesHolding1(std::string_view line) const {
    return !hasCondition2_ || condition2_.foundIn(line);
  }

  // Finds condition 1 in a row's raw text, so that only the lines it lies in need matching.
  const SearchTerm& condition1() const noexcept { return condition1_; }

  // Every place in `line` where either term is found as matches() finds it (across blanks while
  // they are trimmed; a pattern's places as grep highlights them), in order, with places that
  // overlap or touch joined.
  std::vector<Span> places(std::string_view line) const;

 private:
  SearchTerm condition1_;
  SearchTerm condition2_;
  bool hasCondition2_;
};

}  // namespace isci
