#pragma once

#include <string>
#include <string_view>

#include "search/report_line.h"

namespace isci {

// Colours report lines with grep's conventions: the key as grep's file name, the line number as
// its line number, the pieces between them as its separators, and in the text every place where
// a term was found.
class ColorPainter : public PiecePainter {
 public:
  void paint(std::string& out, ReportPiece piece, std::string_view text) const override;
};

}  // namespace isci
