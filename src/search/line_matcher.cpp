#include "search/line_matcher.h"

#include <utility>

namespace isci {

// The terms are found in the line as it stands rather than in a lower-cased, blank-free copy:
// the finder lower-cases and skips blanks as it compares, so no line is ever copied.
LineMatcher::LineMatcher(std::string condition1, std::string condition2, bool trimLine)
    : condition1_(std::move(condition1), trimLine),
      condition2_(condition2, trimLine),
      hasCondition2_(!condition2.empty()) {}

bool LineMatcher::matches(std::string_view line) const noexcept {
  if (!condition1_.foundIn(line)) return false;
  return !hasCondition2_ || condition2_.foundIn(line);
}

}  // namespace isci
