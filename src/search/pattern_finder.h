#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/span.h"
#include "search/term_finder.h"

namespace re2 {
class RE2;
}

namespace isci {

// Finds a pattern (a POSIX extended regular expression) in lines as the line matcher compares
// them: ASCII letters lower-cased and, when blanks are skipped, the spaces left out. RE2 matches
// it, in time linear in the text, leftmost-longest as grep does. It keeps scratch copies of the
// text it compares, so one finder serves one thread.
class PatternFinder {
 public:
  // Throws PatternError for a pattern that cannot be read. With `words`, a match counts only
  // where no word character stands beside it.
  PatternFinder(std::string_view pattern, bool skipBlanks, bool words);
  ~PatternFinder();
  PatternFinder(const PatternFinder&) = delete;
  PatternFinder& operator=(const PatternFinder&) = delete;

  // Returns the start of the first line in [from, end) that may hold a match, or `end` when
  // none does; `from` starts a line. A line returned may still hold none, never the reverse.
  const char* find(const char* from, const char* end) const;

  // True when the pattern matches in `line`, a text without line breaks.
  bool foundIn(std::string_view line) const;

  // Adds the places in `line` where the pattern matches, left to right without overlapping, as
  // grep highlights them; a place that runs across skipped blanks takes them in.
  void addPlaces(std::string_view line, std::vector<Span>& places) const;

 private:
  // Fills compare_ with the compare text of [from, end), its line breaks written as LF; returns
  // true when a NUL ended the text there.
  bool compareLines(const char* from, const char* end) const;
  // Fills compare_ with the compare text of one line and, for places while blanks are skipped,
  // rawIndex_ with the place in the line of each of its bytes.
  void compareLine(std::string_view line, bool withPlaces) const;

  // Returns a place in [from, end) in the first line that holds one of atoms_, or `end`.
  const char* findAtom(const char* from, const char* end) const;

  std::unique_ptr<re2::RE2> regex_;
  // Texts of which every match holds at least one, found as literal terms are, so that only the
  // lines holding one are matched; none when the pattern has no such set.
  std::vector<TermFinder> atoms_;
  bool skipBlanks_;
  bool words_;
  mutable std::string compare_;
  mutable std::vector<std::size_t> rawIndex_;
};

}  // namespace isci
