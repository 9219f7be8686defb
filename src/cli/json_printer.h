#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cli/print_sinks.h"
#include "search/span.h"

namespace isci {

// Prints the search as JSON Lines in ripgrep's message kinds, a row standing where ripgrep has a
// file: "begin" at a row's first found or context line, "match" for each found line, "context"
// for each context line, "end" once the row is done, and a "summary" when the search has ended
// without a failure. Texts that are not UTF-8 are written as ripgrep writes them,
// {"bytes": Base64} in place of {"text": ...}.
class JsonPrinter : public RowPrinter {
 public:
  explicit JsonPrinter(LineOutput& output) noexcept : RowPrinter(output, false) {}

  void addMarker(std::string_view) override {}
  Next addFound(const FoundLine& found) override;
  void addContext(const ContextLine& context) override;
  void endSearch(const SearchSummary& summary, std::chrono::nanoseconds elapsed) override;

 private:
  void beginRow() override;
  void endRow() override;
  // Prints a message of kind `type` for line `number` of the open row, with the places in it
  // where the terms were found (none for a line shown only beside one).
  void printLine(std::string_view type, std::size_t number, std::string_view line,
                 std::span<const Span> places);
};

}  // namespace isci
