#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "search/span.h"

namespace isci {

inline constexpr std::string_view kBeginMarker = "---------------------BEGIN---------------------";
inline constexpr std::string_view kEndMarker = "----------------------END----------------------";

// Sets apart groups of lines that do not follow each other when context is shown, as grep's.
inline constexpr std::string_view kGroupSeparator = "--";

// What a report line shows: a line the search found, or one shown beside it for context.
enum class LineKind { Found, Context };

// The pieces of a report line, told apart so that a printer can show each in its own way.
enum class ReportPiece { Key, Separator, LineNumber, Text, Found };

// Shows the pieces of a report line in a printer's own way, e.g. in colours.
class PiecePainter {
 public:
  virtual ~PiecePainter() = default;
  // Appends `text`, a piece of the kind `piece`, to `out`.
  virtual void paint(std::string& out, ReportPiece piece, std::string_view text) const = 0;
};

// Returns the line without the bytes 0x00-0x20 at either end; bytes from 0x80 up always stay.
std::string_view displayText(std::string_view line) noexcept;

// Appends `key ==== Line: n ====> display text` to `out`, which is not cleared first, or for a
// context line `key ---- Line: n ----> display text`. With a painter every piece goes through
// it, and `places` (in `line`, in order and apart, as the matcher gives them) become Found
// pieces of the display text.
void appendReportLine(std::string& out, std::string_view key, std::size_t lineNumber,
                      std::string_view line, const PiecePainter* painter = nullptr,
                      std::span<const Span> places = {}, LineKind kind = LineKind::Found);

}  // namespace isci
