#pragma once

#include <cstddef>
#include <string_view>

#include "search/line_matcher.h"
#include "search/line_reader.h"

namespace isci {

// Calls found(n, line) for every line of a row's text that `matcher` accepts, in text order,
// with n the line's number from 1.
template <typename Found>
void forEachMatchingLine(std::string_view text, LineMatcher& matcher, Found&& found) {
  LineReader lines(text);
  std::string_view line;
  for (std::size_t n = 1; lines.next(line); ++n)
    if (matcher.matches(line)) found(n, line);
}

}  // namespace isci
