/*
 * Picks the SGR colour for each kind of report piece and appends the piece to the caller's string,
 * leaving plain text free of escape sequences.
 */
#include "cli/color_painter.h"

#include "cli/colors.h"

namespace isci {

void ColorPainter::paint(std::string& out, ReportPiece piece, std::string_view text) const {
  switch (piece) {
    case ReportPiece::Key:
      return appendPainted(out, kKeyColor, text);
    case ReportPiece::Separator:
      return appendPainted(out, kSeparatorColor, text);
    case ReportPiece::LineNumber:
      return appendPainted(out, kLineNumberColor, text);
    case ReportPiece::Found:
      return appendPainted(out, kMatchColor, text);
    case ReportPiece::Text:
      out.append(text);
      return;
  }
}

}  // namespace isci
