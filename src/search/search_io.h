#pragma once

#include <cstddef>
#include <string_view>

#include "search/search_request.h"

namespace isci {

// Where a search takes its inputs from, and where the normalised terms go back to.
class RequestSource {
 public:
  virtual ~RequestSource() = default;
  // Returns the eleven values as they stand now.
  virtual SearchRequest request() const = 0;
  // Shows the lower-cased terms where the operator typed them.
  virtual void writeTerms(std::string_view condition1, std::string_view condition2) = 0;
};

// One line the search found, in its parts and as the report shows it. The views stay valid
// only during the call that hands the line over.
struct FoundLine {
  std::size_t row;          // the row's place in the result, from 1
  std::string_view key;     // the row's key: column 1 as text
  std::size_t number;       // the line's number in the row's text, from 1
  std::string_view line;    // the line as cut from the text, before display trimming
  std::string_view report;  // the whole report line
};

// Where a search writes its report: the two markers and the found lines between them, in
// order. A window can replace what it showed before; a stream can only go on writing.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // A new report begins: a sink that still shows an earlier one drops it from view.
  virtual void startReport() = 0;
  // Adds a marker line (BEGIN or END).
  virtual void addMarker(std::string_view marker) = 0;
  // Adds the report line of a found line.
  virtual void addFound(const FoundLine& found) = 0;
  // The search has ended, done or failed: everything added is shown once this returns.
  virtual void finish() noexcept = 0;
};

}  // namespace isci
