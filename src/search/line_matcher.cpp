#include "search/line_matcher.h"

#include <algorithm>
#include <utility>

namespace isci {

// Literal terms are found in the line as it stands rather than in a lower-cased, blank-free
// copy: the finder lower-cases and skips blanks as it compares, so no line is ever copied.
LineMatcher::LineMatcher(std::string condition1, std::string condition2, bool trimLine,
                         TermRules rules)
    : condition1_(std::move(condition1), trimLine, rules),
      condition2_(condition2, trimLine, rules),
      hasCondition2_(!condition2.empty()) {}

bool LineMatcher::matches(std::string_view line) const {
  return condition1_.foundIn(line) && matchesHolding1(line);
}

std::vector<Span> LineMatcher::places(std::string_view line) const {
  std::vector<Span> found;
  condition1_.addPlaces(line, found);
  condition2_.addPlaces(line, found);
  std::sort(found.begin(), found.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::vector<Span> joined;
  for (const Span& span : found) {
    if (!joined.empty() && span.begin <= joined.back().end)
      joined.back().end = std::max(joined.back().end, span.end);
    else
      joined.push_back(span);
  }
  return joined;
}

}  // namespace isci
