#include "cli/print_sinks.h"

namespace isci {

void ReportPrinter::addFound(const FoundLine& found) {
  if (!highlighter_) {
    output_.writeLine(found.report);
    return;
  }
  colored_.clear();
  highlighter_->appendReportLine(colored_, found.key, found.number, found.line);
  output_.writeLine(colored_);
}

// Rows are told apart by their place in the result: two rows may well share a key.
void KeyPrinter::addFound(const FoundLine& found) {
  if (found.row == lastRow_) return;
  lastRow_ = found.row;
  if (!color_) {
    output_.writeLine(found.key);
    return;
  }
  colored_.clear();
  Highlighter::appendKey(colored_, found.key);
  output_.writeLine(colored_);
}

}  // namespace isci
