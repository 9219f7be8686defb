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

// Prints the report as it is produced: the markers and the found lines.
class ReportPrinter : public LinePrinter {
 public:
  using LinePrinter::LinePrinter;
  void addMarker(std::string_view marker) override { output_.writeLine(marker); }
  Next addFound(const FoundLine& found) override;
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
