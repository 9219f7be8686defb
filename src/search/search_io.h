#pragma once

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

// Where a search writes its report, one line at a time.
class ResultPane {
 public:
  virtual ~ResultPane() = default;
  // Removes everything the pane holds.
  virtual void clear() = 0;
  // Adds one line at the end; the pane may show it later, but before the search returns.
  virtual void appendLine(std::string_view line) = 0;
};

}  // namespace isci
