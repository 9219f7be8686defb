#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/highlight.h"
#include "cli/line_output.h"
#include "search/search_io.h"

namespace isci {

// Prints the report as it is produced: the markers and the found lines, coloured when given a
// highlighter.
class ReportPrinter : public ReportSink {
 public:
  ReportPrinter(LineOutput& output, std::optional<Highlighter> highlighter)
      : output_(output), highlighter_(std::move(highlighter)) {}

  void startReport() override {}
  void addMarker(std::string_view marker) override { output_.writeLine(marker); }
  void addFound(const FoundLine& found) override;
  void finish() noexcept override { output_.flush(); }

 private:
  LineOutput& output_;
  std::optional<Highlighter> highlighter_;
  std::string colored_;
};

// Prints the key of each row with a found line, once per row and in report order, without the
// markers; coloured as a report line's key when asked.
class KeyPrinter : public ReportSink {
 public:
  KeyPrinter(LineOutput& output, bool color) noexcept : output_(output), color_(color) {}

  void startReport() override {}
  void addMarker(std::string_view) override {}
  void addFound(const FoundLine& found) override;
  void finish() noexcept override { output_.flush(); }

 private:
  LineOutput& output_;
  bool color_;
  std::size_t lastRow_ = 0;  // rows count from 1
  std::string colored_;
};

}  // namespace isci
