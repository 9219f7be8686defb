#include "search/line_reader.h"

#include "search/byte_block.h"

namespace isci {

namespace {

bool isBreakOrNul(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

// Finds the first CR, LF or NUL in [p, end), a block of bytes at a time.
const char* findBreak(const char* p, const char* end) noexcept {
  for (; end - p >= static_cast<std::ptrdiff_t>(kBlockBytes); p += kBlockBytes) {
    const ByteBlock block = loadBlock(p);
    const ByteBlock breaks =
        lanesEqual(block, '\r') | lanesEqual(block, '\n') | lanesEqual(block, '\0');
    if (anyLane(breaks)) return firstAcceptedLane(breaks, p, [](const char*) { return true; });
  }
  while (p < end && !isBreakOrNul(*p)) ++p;
  return p;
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
