#pragma once

#include <string>
#include <string_view>

namespace isci {

// Decides whether one line holds the search terms. The terms must already be lower-cased;
// the line is compared in its lower-cased form, with its spaces removed when trimLine is set.
class LineMatcher {
 public:
  LineMatcher(std::string condition1, std::string condition2, bool trimLine);

  // True when the line holds condition 1 and, unless condition 2 is empty, condition 2 too.
  bool matches(std::string_view line);

 private:
  std::string condition1_;
  std::string condition2_;
  bool trimLine_;
  std::string compare_;  // reused so that matching a line allocates nothing
};

// True when `needle` is a non-empty run of bytes inside `haystack`.
bool containsTerm(std::string_view haystack, std::string_view needle) noexcept;

}  // namespace isci
