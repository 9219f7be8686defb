#include "search/line_matcher.h"

#include <algorithm>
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

std::vector<Span> LineMatcher::places(std::string_view line) const {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  std::vector<Span> found;
  for (const TermFinder* term : {&condition1_, &condition2_}) {
    // From one byte past each place, so that overlapping places are found too.
    for (const char* at = term->find(begin, end); at != end; at = term->find(at + 1, end))
      found.push_back({static_cast<std::size_t>(at - begin),
                       static_cast<std::size_t>(term->matchEnd(at, end) - begin)});
  }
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
