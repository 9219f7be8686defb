#pragma once

#include <cstdio>
#include <string_view>

namespace bench {

// Writes `text` as one quoted CSV field, its double quotes doubled.
inline void writeCsvField(std::FILE* out, std::string_view text) {
  std::fputc('"', out);
  for (char c : text) {
    if (c == '"') std::fputc('"', out);
    std::fputc(c, out);
  }
  std::fputc('"', out);
}

}  // namespace bench
