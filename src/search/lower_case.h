#pragma once

#include <string>
#include <string_view>

namespace isci {

// The one case-folding rule of the tool: only the ASCII capitals A-Z change, so bytes from
// 0x80 up (accented letters in any 8-bit or UTF-8 text) keep their case.
inline char lowerAscii(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns `text` with A-Z lower-cased and every other byte unchanged.
std::string lowerAscii(std::string_view text);

}  // namespace isci
