#pragma once

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace isci {

// Thrown when the output takes no more, so that the search ends there; what() is the system's
// reason (strerror).
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(int errorNumber);
  int errorNumber() const noexcept { return errorNumber_; }

 private:
  int errorNumber_;
};

// Writes lines to a stream and keeps its first failure, which a write throws at once.
class LineOutput {
 public:
  explicit LineOutput(std::FILE* stream) noexcept : stream_(stream) {}

  // Buffers the stream by the line when it is a terminal, so that each line shows as soon as it
  // is found, and in 64 KB blocks otherwise. Call it before the first write.
  void chooseBuffering(bool terminal) noexcept;

  // Writes `text` as it is; throws a WriteError when the stream fails.
  void write(std::string_view text);

  // Writes `line` and a line break; throws a WriteError when the stream fails.
  void writeLine(std::string_view line);

  // Writes out what is buffered; a failure is kept, not thrown.
  void flush() noexcept;

  // The errno of the first failure, or 0.
  int failure() const noexcept { return failure_; }

 private:
  [[noreturn]] void fail();

  std::FILE* stream_;
  int failure_ = 0;
};

}  // namespace isci
