#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "search/function_ref.h"
#include "search/line_matcher.h"

namespace isci {

// Finds the lines of a row's text that a matcher accepts while the text arrives in pieces cut
// anywhere, as a driver hands a long value over: only the line a piece leaves unfinished is kept
// until a later piece ends it, so memory grows with the longest line, not with the text.
//
// Condition 1 is looked for in each piece as a whole; a line without it cannot match, so the
// lines before each place where it is found are only counted, never matched. The term holds no
// break, so the place lies inside one line.
class RowSearch {
 public:
  // Takes each accepted line as found(n, line), n its number from 1; false wants no more lines
  // of the row. `found` must outlive the search, which only refers to it.
  using Found = FunctionRef<bool(std::size_t, std::string_view)>;

  RowSearch(const LineMatcher& matcher, Found found) noexcept : matcher_(matcher), found_(found) {}
  RowSearch(const RowSearch&) = delete;
  RowSearch& operator=(const RowSearch&) = delete;

  // Takes the next piece of the row's text; `last` when the text ends with it, which spares
  // counting and keeping what no later piece can need.
  void add(std::string_view piece, bool last);

  // The row's text has ended: takes its unfinished line, and readies the search for a new row.
  void finish();

 private:
  // Numbers a line and hands it on when it matches; false once no more lines are wanted.
  bool take(std::string_view line);

  const LineMatcher& matcher_;
  Found found_;
  std::string carry_;           // the line the pieces so far left unfinished
  bool carrySearched_ = false;  // condition 1 is known to be absent from carry_
  std::size_t lines_ = 0;       // the row's lines ended so far
  bool afterCr_ = false;        // the last piece ended in a CR, which an LF may complete
  bool done_ = false;           // the text ended, or no more lines are wanted
};

// Calls found(n, line) for every line of a whole row's text that `matcher` accepts, in text
// order, with n the line's number from 1, for as long as found returns true.
template <typename Found>
void forEachMatchingLine(std::string_view text, const LineMatcher& matcher, Found&& found) {
  RowSearch search(matcher, found);
  search.add(text, true);
  search.finish();
}

}  // namespace isci
