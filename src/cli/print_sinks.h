#pragma once

#include <string>
#include <string_view>

#include "cli/color_painter.h"
#include "cli/line_output.h"
#include "search/search_io.h"

namespace isci {

// What the printers share: the output they write whole lines to, the painter when they colour,
// and the line they put together. The output is written out when the search ends.
class LinePrinter : public ReportSink {
 public:
  LinePrinter(LineOutput& output, bool color) noexcept : output_(output), color_(color) {}

  void startReport() override {}
  void finish() noexcept override { output_.flush(); }

 protected:
  // The painter for coloured output, or nullptr for plain.
  const PiecePainter* painter() const noexcept { return color_ ? &painter_ : nullptr; }

  LineOutput& output_;
  std::string line_;

 private:
  bool color_;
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

}  // namespace isci
