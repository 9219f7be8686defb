#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/line_matcher.h"
#include "search/search_request.h"
#include "search/span.h"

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

// One line the search found, in its parts; a printer formats it as it shows it. The views stay
// valid only during the call that hands the line over.
struct FoundLine {
  std::size_t row;             // the row's place in the result, from 1
  std::string_view key;        // the row's key: column 1 as text
  std::size_t number;          // the line's number in the row's text, from 1
  std::string_view line;       // the line as cut from the text, before display trimming
  const LineMatcher& matcher;  // what found it

  // The places in `line` where the terms were found, in order and joined where they meet;
  // worked out only when asked, since most printers never ask.
  std::vector<Span> places() const { return matcher.places(line); }
};

// A line of a row's text shown beside a found line of the same row, as the context asked of
// the search takes it in; never itself a found line. The views stay valid only during the call
// that hands the line over.
struct ContextLine {
  std::size_t row;        // the row's place in the result, from 1
  std::string_view key;   // the row's key: column 1 as text
  std::size_t number;     // the line's number in the row's text, from 1
  std::string_view line;  // the line as cut from the text, before display trimming
};

// A row whose text a NUL byte ended while more of its value followed: nothing after the NUL was
// read or searched. The key's view stays valid only during the call that hands it over.
struct NulCut {
  std::size_t row;       // the row's place in the result, from 1
  std::string_view key;  // the row's key: column 1 as text
  std::size_t offset;    // the NUL's place in the value, in bytes from 0
};

// How many lines before and after each found line a search hands over as context.
struct ContextSize {
  std::size_t before = 0;
  std::size_t after = 0;
};

// What a sink wants once it has a found line: the rest of the row's lines, only the rows
// after this one, nothing more (the search then ends as if the rows had run out), or nothing
// more once the lines after this one that the context takes in have come, as context lines
// whether or not they match (grep's trailing context after its last line with -m).
enum class Next { Line, Row, Stop, StopAfterContext };

// Where a search writes its report: the two markers and the found lines between them, with
// any context lines beside them, in order. A window can replace what it showed before; a
// stream can only go on writing.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // A new report begins: a sink that still shows an earlier one drops it from view.
  virtual void startReport() = 0;
  // Adds a marker line (BEGIN or END).
  virtual void addMarker(std::string_view marker) = 0;
  // Adds a found line and says what the sink wants next.
  virtual Next addFound(const FoundLine& found) = 0;
  // Adds a line shown beside a found line; comes only when the search was asked for context,
  // and a sink that shows none leaves it.
  virtual void addContext(const ContextLine&) {}
  // True for a sink that wants addNulCut; the search looks for such NULs only then, since
  // looking takes a pass over every row's text.
  virtual bool wantsNulCuts() const { return false; }
  // A NUL ended a row's text while more of the value followed it, and the row's lines were
  // still wanted: once a row, after its found and context lines.
  virtual void addNulCut(const NulCut&) {}
  // The search has ended, done or failed, and nothing more comes: the sink completes what it
  // shows (a stream writes out what it holds, a window takes the last lines and ends its
  // report).
  virtual void finish() noexcept = 0;
};

}  // namespace isci
