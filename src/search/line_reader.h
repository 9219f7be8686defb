#pragma once

#include <cstddef>
#include <string_view>

namespace isci {

// Walks a row's text line by line without copying. A line ends at CR, LF or NUL; one CR and
// then one LF are swallowed after it, so CR LF is one break while LF CR is two. A NUL ends
// the text, and a break at the very end starts no further line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) noexcept;

  // Stores the next line in `line` and returns true, or returns false when no line is left.
  bool next(std::string_view& line) noexcept;

  // Passes over the lines that end before `position`, which lies at or after the start of the
  // next line, and adds their number to `passed`; the next line is then the one holding
  // `position`, or with `keep`, the first of the (at most) `keep` lines before that one.
  // Returns false, passing nothing, when the text ends before `position`.
  bool skipTo(const char* position, std::size_t& passed, std::size_t keep = 0) noexcept;

  // The text from the start of the next line to its end: in a piece of a longer text, the
  // start of a line that the next piece goes on with.
  std::string_view rest() const noexcept {
    return std::string_view(pos_, static_cast<std::size_t>(end_ - pos_));
  }

 private:
  // The start of the line that holds `position`, not before the next line's start.
  const char* startOfLine(const char* position) const noexcept;

  const char* pos_;
  const char* end_;
};

}  // namespace isci
