#include "search/line_reader.h"

#include <cstring>

namespace isci {

namespace {

// Finds the first CR, LF or NUL in [p, end). All three are below 0x0E, so one cheap test
// rejects almost every byte before the exact comparison.
const char* findBreak(const char* p, const char* end) noexcept {
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 13 && (c == 13 || c == 10 || c == 0)) return p;
  }
  return end;
}

}  // namespace

LineReader::LineReader(std::string_view text) noexcept
    : pos_(text.data()), end_(text.data() + text.size()) {}

bool LineReader::next(std::string_view& line) noexcept {
  if (pos_ >= end_ || *pos_ == '\0') return false;
  const char* stop = findBreak(pos_, end_);
  line = std::string_view(pos_, static_cast<size_t>(stop - pos_));
  pos_ = stop;
  if (pos_ < end_ && *pos_ == '\r') ++pos_;
  if (pos_ < end_ && *pos_ == '\n') ++pos_;
  return true;
}

}  // namespace isci
