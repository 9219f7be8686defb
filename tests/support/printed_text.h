#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/line_output.h"

namespace testsupport {

// What a printer printed, through a stream held in memory.
struct PrintedText {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  isci::LineOutput output{stream};

  PrintedText() = default;
  PrintedText(const PrintedText&) = delete;
  PrintedText& operator=(const PrintedText&) = delete;
  ~PrintedText() {
    std::fclose(stream);
    std::free(buffer);
  }
  std::string text() {
    std::fflush(stream);
    return std::string(buffer, size);
  }
};

}  // namespace testsupport
