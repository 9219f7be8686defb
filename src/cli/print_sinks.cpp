#include "cli/print_sinks.h"

#include <vector>

#include "search/report_line.h"

namespace isci {

Next ReportPrinter::addFound(const FoundLine& found) {
  line_.clear();
  if (const PiecePainter* paint = painter())
    appendReportLine(line_, found.key, found.number, found.line, paint, found.places());
  else
    appendReportLine(line_, found.key, found.number, found.line);
  output_.writeLine(line_);
  return Next::Line;
}

// One key is all a row needs, so the rest of its lines are never matched.
Next KeyPrinter::addFound(const FoundLine& found) {
  if (const PiecePainter* paint = painter()) {
    line_.clear();
    paint->paint(line_, ReportPiece::Key, found.key);
    output_.writeLine(line_);
  } else {
    output_.writeLine(found.key);
  }
  return Next::Row;
}

}  // namespace isci
