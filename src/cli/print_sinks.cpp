#include "cli/print_sinks.h"

#include <vector>

#include "cli/search_stats.h"
#include "search/report_line.h"

namespace isci {

void LinePrinter::endSearch(const SearchSummary& summary, std::chrono::nanoseconds elapsed) {
  if (stats_) output_.write(statsText(summary, elapsed));
}

void ReportPrinter::startLine(std::size_t row, std::size_t number) {
  line_.clear();
  if (groups_ && lastRow_ != 0 && (row != lastRow_ || number != lastNumber_ + 1)) {
    if (const PiecePainter* paint = painter()) {
      paint->paint(line_, ReportPiece::Separator, kGroupSeparator);
      output_.writeLine(line_);
      line_.clear();
    } else {
      output_.writeLine(kGroupSeparator);
    }
  }
  lastRow_ = row;
  lastNumber_ = number;
}

Next ReportPrinter::addFound(const FoundLine& found) {
  startLine(found.row, found.number);
  if (const PiecePainter* paint = painter())
    appendReportLine(line_, found.key, found.number, found.line, paint, found.places());
  else
    appendReportLine(line_, found.key, found.number, found.line);
  output_.writeLine(line_);
  return Next::Line;
}

void ReportPrinter::addContext(const ContextLine& context) {
  startLine(context.row, context.number);
  appendReportLine(line_, context.key, context.number, context.line, painter(), {},
                   LineKind::Context);
  output_.writeLine(line_);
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

// The row in progress when a search fails keeps its tally as far as it got, as grep counts a file
// it could not read to the end. A write that fails here is kept by the output for the caller.
void RowPrinter::finish() noexcept {
  if (row_ != 0) {
    try {
      endRow();
    } catch (const WriteError&) {
    }
    row_ = 0;
  }
  LinePrinter::finish();
}

void RowPrinter::takeFound(const FoundLine& found) {
  enter(found.row, found.key);
  ++rowFound_;
}

void RowPrinter::enter(std::size_t row, std::string_view key) {
  if (row != row_) enterRow(row, key);
}

void RowPrinter::enterRow(std::size_t row, std::string_view key) {
  if (row_ != 0) endRow();
  row_ = row;
  key_.assign(key);
  rowFound_ = 0;
  beginRow();
}

Next CountPrinter::addFound(const FoundLine& found) {
  takeFound(found);
  return Next::Line;
}

void CountPrinter::endRow() {
  line_.clear();
  if (const PiecePainter* paint = painter()) {
    paint->paint(line_, ReportPiece::Key, key_);
    paint->paint(line_, ReportPiece::Separator, ":");
  } else {
    line_ += key_;
    line_ += ':';
  }
  line_ += std::to_string(rowFound_);
  output_.writeLine(line_);
}

}  // namespace isci
