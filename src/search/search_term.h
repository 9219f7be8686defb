#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/pattern_finder.h"
#include "search/span.h"
#include "search/term_finder.h"
#include "search/term_rules.h"

namespace isci {

// One search term as the line matcher applies it: a lower-cased text found as it is or as a
// whole word, or a pattern.
class SearchTerm {
 public:
  // Throws PatternError for a pattern that cannot be read.
  SearchTerm(std::string text, bool skipBlanks, TermRules rules);

  // Returns a place in [from, end), a row's raw text from the start of a line on, in a line that
  // may hold the term, or `end` when no line there does; a line found may still not hold it.
  const char* find(const char* from, const char* end) const { return find(from, end, literal_); }

  // The same, screening with `literal`, a copy of literal() that may have learned from the
  // text; a pattern ignores it.
  const char* find(const char* from, const char* end, const TermFinder& literal) const {
    return findsOccurrences() ? literal.find(from, end) : findOther(from, end, literal);
  }

  // The finder of the term as a literal text (one that is never found, for a pattern).
  const TermFinder& literal() const noexcept { return literal_; }

  // True when every place find returns is where the term occurs, so that a line holding one
  // holds the term.
  bool findsOccurrences() const noexcept { return !pattern_ && !words_; }

  // True when the term occurs in `line`, a text without line breaks.
  bool foundIn(std::string_view line) const;

  // Adds the places in `line` where the term occurs.
  void addPlaces(std::string_view line, std::vector<Span>& places) const;

 private:
  // find for a pattern or a whole word.
  const char* findOther(const char* from, const char* end, const TermFinder& literal) const;
  // True when the occurrence [start, stop) of the literal term has no word character beside it
  // within [begin, end).
  bool isWord(const char* begin, const char* start, const char* stop, const char* end) const;

  TermFinder literal_;
  std::unique_ptr<PatternFinder> pattern_;  // when the term is a pattern
  bool skipBlanks_;
  bool words_;
};

}  // namespace isci
