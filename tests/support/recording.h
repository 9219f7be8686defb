#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/search_io.h"

namespace testsupport {

// A pane that keeps what a search wrote, as a list of lines.
class RecordingPane : public isci::ResultPane {
 public:
  void clear() override {
    lines.clear();
    ++clears;
  }
  void appendLine(std::string_view line) override { lines.emplace_back(line); }

  std::vector<std::string> lines;
  int clears = 0;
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
