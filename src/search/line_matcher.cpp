#include "search/line_matcher.h"

#include <cstring>
#include <utility>

#include "search/lower_case.h"

namespace isci {

bool containsTerm(std::string_view haystack, std::string_view needle) noexcept {
  if (needle.empty() || needle.size() > haystack.size()) return false;
  return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

LineMatcher::LineMatcher(std::string condition1, std::string condition2, bool trimLine)
    : condition1_(std::move(condition1)), condition2_(std::move(condition2)), trimLine_(trimLine) {}

bool LineMatcher::matches(std::string_view line) {
  // An empty first term matches nothing, so no line needs to be looked at.
  if (condition1_.empty() || line.size() < condition1_.size()) return false;
  compare_.clear();
  for (char c : line) {
    if (trimLine_ && c == ' ') continue;
    compare_.push_back(lowerAscii(c));
  }
  if (!containsTerm(compare_, condition1_)) return false;
  return condition2_.empty() || containsTerm(compare_, condition2_);
}

}  // namespace isci
