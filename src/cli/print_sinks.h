#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "cli/color_painter.h"
#include "cli/line_output.h"
#include "search/search_io.h"
#include "search/search_run.h"

namespace isci {

// What the printers share: the output they write whole lines to, the painter when they colour,
// and the line they put together. The output is written out when the search ends.
class LinePrinter : public ReportSink {
 public:
  // With `stats`, endSearch prints the search's numbers after everything else.
  LinePrinter(LineOutput& output, bool color, bool stats = false) noexcept
      : output_(output), color_(color), stats_(stats) {}

  void startReport() override {}
  void finish() noexcept override { output_.flush(); }

  // Prints what the whole search came to, once it has ended without a failure after `elapsed`.
  virtual void endSearch(const SearchSummary& summary, std::chrono::nanoseconds elapsed);

 protected:
  // The painter for coloured output, or nullptr for plain.
  const PiecePainter* painter() const noexcept { return color_ ? &painter_ : nullptr; }

  LineOutput& output_;
  std::string line_;

 private:
  bool color_;
  bool stats_;
  ColorPainter painter_;
};

// Prints the report as it is produced: the markers, the found lines and any context lines.
class ReportPrinter : public LinePrinter {
 public:
  // With `groups`, a line that does not follow the one printed before it in the same row is set
  // apart from it by "--", as grep sets apart its groups of lines when asked for context.
  ReportPrinter(LineOutput& output, bool color, bool stats = false, bool groups = false) noexcept
      : LinePrinter(output, color, stats), groups_(groups) {}

  void startReport() override { lastRow_ = 0; }
  void addMarker(std::string_view marker) override { output_.writeLine(marker); }
  Next addFound(const FoundLine& found) override;
  void addContext(const ContextLine& context) override;

 private:
  // Prints "--" when line `number` of `row` begins a group, and readies the line for it.
  void startLine(std::size_t row, std::size_t number);

  bool groups_;
  std::size_t lastRow_ = 0;     // the row of the line printed last in this report; 0: none yet
  std::size_t lastNumber_ = 0;  // that line's number
};

// Prints the key of each row with a found line, once per row and in report order, without the
// markers.
class KeyPrinter : public LinePrinter {
 public:
  using LinePrinter::LinePrinter;
  void addMarker(std::string_view) override {}
  Next addFound(const FoundLine& found) override;
};

// Prints nothing, and wants nothing more once a line is found.
class QuietPrinter : public LinePrinter {
 public:
  explicit QuietPrinter(LineOutput& output) noexcept : LinePrinter(output, false) {}
  void addMarker(std::string_view) override {}
  Next addFound(const FoundLine&) override { return Next::Stop; }
};

// A printer that prints something when a row's first found line comes and when the row is done:
// at the next row's first found line, or when the search ends, whether done or failed.
class RowPrinter : public LinePrinter {
 public:
  using LinePrinter::LinePrinter;
  void finish() noexcept override;

 protected:
  // Takes `found` into its row's tally, ending the row before it and beginning its own.
  void takeFound(const FoundLine& found);
  // Makes `row` the open row, ending the one before it, unless it is open already.
  void enter(std::size_t row, std::string_view key);

  // Called once the open row is set, and once it is done.
  virtual void beginRow() = 0;
  virtual void endRow() = 0;

  std::size_t row_ = 0;       // the open row's place in the result, or 0 before the first
  std::string key_;           // its key, kept since a found line's views end with the call
  std::size_t rowFound_ = 0;  // its found lines so far

 private:
  void enterRow(std::size_t row, std::string_view key);
};

// Prints each row with found lines as grep -c prints a file, "KEY:N", once the row is done; a
// row without found lines is left out.
class CountPrinter : public RowPrinter {
 public:
  using RowPrinter::RowPrinter;
  void addMarker(std::string_view) override {}
  Next addFound(const FoundLine& found) override;

 private:
  void beginRow() override {}
  void endRow() override;
};

}  // namespace isci
