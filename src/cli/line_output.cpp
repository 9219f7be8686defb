#include "cli/line_output.h"

#include <cerrno>
#include <cstring>

namespace isci {

WriteError::WriteError(int errorNumber)
    : std::runtime_error(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

void LineOutput::chooseBuffering(bool terminal) noexcept {
  static char block[1 << 16];
  if (terminal)
    std::setvbuf(stream_, nullptr, _IOLBF, 0);
  else
    std::setvbuf(stream_, block, _IOFBF, sizeof block);
}

void LineOutput::write(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) fail();
}

// One hold of the stream for the line and its break, rather than one for each: the signal
// watch's thread flushes only what no line is being written into.
void LineOutput::writeLine(std::string_view line) {
  flockfile(stream_);
  const bool written = fwrite_unlocked(line.data(), 1, line.size(), stream_) == line.size() &&
                       putc_unlocked('\n', stream_) != EOF;
  funlockfile(stream_);
  if (!written) fail();
}

void LineOutput::flush() noexcept {
  if (std::fflush(stream_) == EOF && failure_ == 0) failure_ = errno;
}

void LineOutput::fail() {
  // errno still holds the write's own reason here, before any other call can change it.
  if (failure_ == 0) failure_ = errno;
  throw WriteError(failure_);
}

}  // namespace isci
