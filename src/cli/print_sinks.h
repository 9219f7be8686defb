#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/color_painter.h"
#include "cli/line_output.h"
#include "search/search_io.h"

namespace isci {

// Prints the report as it is produced: the markers and the found lines, coloured when asked.
class ReportPrinter : public ReportSink {
 public:
  ReportPrinter(LineOutput& output, bool color) noexcept : output_(output), color_(color) {}

  void startReport() override {}
  void addMarker(std::string_view marker) override { output_.writeLine(marker); }
  Next addFound(const FoundLine& found) override;
  void finish() noexcept override { output_.flush(); }

 private:
  LineOutput& output_;
  bool color_;
  ColorPainter painter_;
  std::string line_;
};

// Prints the key of each row with a found line, once per row and in report order, without the
// markers; coloured as a report line's key when asked.
class KeyPrinter : public ReportSink {
 public:
  KeyPrinter(LineOutput& output, bool color) noexcept : output_(output), color_(color) {}

  void startReport() override {}
  void addMarker(std::string_view) override {}
  Next addFound(const FoundLine& found) override;
  void finish() noexcept override { output_.flush(); }

 private:
  LineOutput& output_;
  bool color_;
  ColorPainter painter_;
  std::string line_;
};

}  // namespace isci
