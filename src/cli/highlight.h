#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/term_finder.h"

namespace isci {

// A stretch [begin, end) of a text's bytes.
struct Span {
  std::size_t begin;
  std::size_t end;
  bool operator==(const Span&) const = default;
};

// Colours report lines with grep's conventions: the key as grep's file name, the line number as
// its line number, the pieces between them as its separators, and in the text every place where
// either term is found.
class Highlighter {
 public:
  // Takes the terms lower-cased, as the search matches them.
  Highlighter(std::string condition1, std::string condition2, bool trimLine);

  // The places in `line`'s display text where either term is found, found in the whole line as
  // the matcher finds them (across blanks while they are trimmed) and counted from the display
  // text's start; in order, with places that overlap or touch joined.
  std::vector<Span> foundSpans(std::string_view line) const;

  // Appends the coloured report line of line `number` of a row with `key`.
  void appendReportLine(std::string& out, std::string_view key, std::size_t number,
                        std::string_view line) const;

  // Appends a key coloured as in a report line.
  static void appendKey(std::string& out, std::string_view key);

 private:
  TermFinder condition1_;
  TermFinder condition2_;
};

}  // namespace isci
