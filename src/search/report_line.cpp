#include "search/report_line.h"

#include <algorithm>
#include <charconv>

namespace isci {

namespace {

bool isBlankOrControl(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

// The pieces between the key and the line number, and between the number and the text, of a
// found line and of a context line.
constexpr std::string_view kLineNumberSeparator = " ==== Line: ";
constexpr std::string_view kTextSeparator = " ====> ";
constexpr std::string_view kContextNumberSeparator = " ---- Line: ";
constexpr std::string_view kContextTextSeparator = " ----> ";

}  // namespace

std::string_view displayText(std::string_view line) noexcept {
  size_t first = 0;
  size_t last = line.size();
  while (first < last && isBlankOrControl(line[first])) ++first;
  while (last > first && isBlankOrControl(line[last - 1])) --last;
  return line.substr(first, last - first);
}

void appendReportLine(std::string& out, std::string_view key, std::size_t lineNumber,
                      std::string_view line, const PiecePainter* painter,
                      std::span<const Span> places, LineKind kind) {
  const auto put = [&out, painter](ReportPiece piece, std::string_view text) {
    if (painter)
      painter->paint(out, piece, text);
    else
      out.append(text);
  };
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, lineNumber);
  (void)ec;  // 24 digits hold any size_t
  const bool found = kind == LineKind::Found;
  put(ReportPiece::Key, key);
  put(ReportPiece::Separator, found ? kLineNumberSeparator : kContextNumberSeparator);
  put(ReportPiece::LineNumber, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  put(ReportPiece::Separator, found ? kTextSeparator : kContextTextSeparator);
  const std::string_view text = displayText(line);
  // A term may hold bytes that display trimming drops, so a place is cut to the display text.
  const auto first = static_cast<std::size_t>(text.data() - line.data());
  std::size_t done = 0;  // in the display text
  for (const Span& place : painter ? places : std::span<const Span>()) {
    if (place.end <= first) continue;
    const std::size_t from = std::max(place.begin, first) - first;
    const std::size_t to = std::min(place.end - first, text.size());
    if (from >= to) continue;
    put(ReportPiece::Text, text.substr(done, from - done));
    put(ReportPiece::Found, text.substr(from, to - from));
    done = to;
  }
  put(ReportPiece::Text, text.substr(done));
}

}  // namespace isci
