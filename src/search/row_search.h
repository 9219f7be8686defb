#pragma once

#include <cstddef>
#include <string_view>

#include "search/line_matcher.h"
#include "search/line_reader.h"

namespace isci {

// Calls found(n, line) for every line of a row's text that `matcher` accepts, in text order,
// with n the line's number from 1, for as long as found returns true.
//
// Condition 1 is looked for in the row's text as a whole; a line without it cannot match, so
// the lines before each place where it is found are only counted, never matched. The term
// holds no break, so the place lies inside one line.
template <typename Found>
void forEachMatchingLine(std::string_view text, const LineMatcher& matcher, Found&& found) {
  const char* const end = text.data() + text.size();
  LineReader lines(text);
  std::string_view line;
  std::size_t n = 0;
  for (const char* from = text.data();;) {
    const char* const hit = matcher.condition1().find(from, end);
    if (hit == end || !lines.skipTo(hit, n) || !lines.next(line)) return;
    ++n;
    if (matcher.matches(line) && !found(n, line)) return;
    from = line.data() + line.size();
  }
}

}  // namespace isci
