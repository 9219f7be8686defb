#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/report_line.h"
#include "search/search_io.h"

namespace testsupport {

// A sink that keeps what a search wrote as a list of lines, as a pane shows them: a new report
// replaces the lines of the one before.
class RecordingSink : public isci::ReportSink {
 public:
  void startReport() override {
    lines.clear();
    ++starts;
  }
  void addMarker(std::string_view marker) override { lines.emplace_back(marker); }
  isci::Next addFound(const isci::FoundLine& found) override {
    isci::appendReportLine(lines.emplace_back(), found.key, found.number, found.line);
    return isci::Next::Line;
  }
  void addContext(const isci::ContextLine& context) override {
    isci::appendReportLine(lines.emplace_back(), context.key, context.number, context.line, nullptr,
                           {}, isci::LineKind::Context);
  }
  void finish() noexcept override { ++finishes; }

  std::vector<std::string> lines;
  int starts = 0;
  int finishes = 0;
};

// Boxes holding a request; the terms a search writes back land in them.
class BoxSource : public isci::RequestSource {
 public:
  explicit BoxSource(isci::SearchRequest r) : boxes(std::move(r)) {}
  isci::SearchRequest request() const override { return boxes; }
  void writeTerms(std::string_view c1, std::string_view c2) override {
    boxes.condition1 = c1;
    boxes.condition2 = c2;
  }

  isci::SearchRequest boxes;
};

}  // namespace testsupport
