#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "search/function_ref.h"
#include "search/kept_lines.h"
#include "search/line_matcher.h"
#include "search/search_io.h"

namespace isci {

class LineReader;

// Finds the lines of a row's text that a matcher accepts while the text arrives in pieces cut
// anywhere, as a driver hands a long value over: only the line a piece leaves unfinished is kept
// until a later piece ends it, so memory grows with the longest line, not with the text.
//
// Condition 1 is looked for in each piece as a whole; a line without it cannot match, so the
// lines before each place where it is found are only counted, never matched. The term holds no
// break, so the place lies inside one line.
//
// With context, the lines after a found line that the context takes in are cut one by one, and
// the lines before it are cut from the piece when they lie in it and otherwise taken from copies
// of the last lines passed over, of which no more are kept than the context shows.
//
// Asked to, it also notes a NUL that ends the text while more of the value follows, which the
// line search passes over unseen wherever it skips lines: each piece is looked through for the
// first NUL once, until one is found or no more lines of the row are wanted.
class RowSearch {
 public:
  // Takes each accepted line as found(n, line), n its number from 1, and answers what is wanted
  // next (Row and Stop both want no more lines of the row). `found` must outlive the search,
  // which only refers to it.
  using Found = FunctionRef<Next(std::size_t, std::string_view)>;
  // Takes each line shown beside a found one as context(n, line); it too must outlive the
  // search.
  using Context = FunctionRef<void(std::size_t, std::string_view)>;

  // A search without context.
  RowSearch(const LineMatcher& matcher, Found found) : RowSearch(matcher, found, kNoContext, {}) {}
  // A search that hands the lines around each found line to `context`, as `size` says.
  RowSearch(const LineMatcher& matcher, Found found, Context context, ContextSize size)
      : matcher_(matcher),
        screen_(matcher.condition1().literal()),
        found_(found),
        context_(context),
        size_(size),
        withContext_(size.before != 0 || size.after != 0),
        placesHold1_(matcher.condition1().findsOccurrences()),
        kept_(size.before) {}
  RowSearch(const RowSearch&) = delete;
  RowSearch& operator=(const RowSearch&) = delete;

  // Takes the next piece of the row's text; `last` when the text ends with it, which spares
  // counting and keeping what no later piece can need.
  void add(std::string_view piece, bool last);

  // Notes, from now on, the NUL that ends each row's text early, for finish() to tell of.
  void watchNuls() noexcept { watchNuls_ = true; }

  // Tells the search that whoever handed the text over cut it at a NUL `offset` bytes into the
  // value, with more of the value after it (a source that cuts short values itself); comes
  // before finish(), and only while NULs are watched.
  void cutAtNul(std::size_t offset) noexcept {
    nulAt_ = offset;
    nulHides_ = true;
  }

  // The row's text has ended: takes its unfinished line, and readies the search for a new row.
  // Returns, while NULs are watched, the place in the value of the NUL that ended the text while
  // more of the value followed and the row's lines were still wanted; otherwise nothing.
  std::optional<std::size_t> finish();

 private:
  // The context of a search that shows none, which never has a line to hand over.
  static constexpr auto kNoContext = [](std::size_t, std::string_view) {};

  // Looks for the text's first NUL in the next piece of the value, or, once it is found, for a
  // byte after it other than NUL.
  void lookForNul(std::string_view piece) noexcept;

  // The rest of a piece after the carried line, when context is shown.
  void searchWithContext(LineReader& lines, const char* end, bool last);

  // Numbers a line and hands it on as found or context, or keeps it for the context before a
  // later found line; false once no more lines are wanted. `holds1` says that the line is known
  // to hold condition 1, which then needs no second look.
  bool take(std::string_view line, bool holds1 = false);
  // Hands on line `lines_` as found, after the kept lines before it.
  void takeFound(std::string_view line);
  // Numbers a line known not to match, and keeps it for the context before a later one.
  void pass(std::string_view line);

  // Finds condition 1 in the pieces.
  const char* findCondition1(const char* from, const char* end) const {
    return matcher_.condition1().find(from, end, screen_);
  }

  const LineMatcher& matcher_;
  // Condition 1's literal finder, which learns from the first pieces which of the term's bytes
  // to screen for; a copy of its own, since the matcher is shared with whoever shows the lines.
  TermFinder screen_;
  std::size_t learnLeft_ = kLearnBytes;  // the bytes screen_ may still learn from
  static constexpr std::size_t kLearnBytes = 4096;
  Found found_;
  Context context_;
  ContextSize size_;
  bool withContext_;            // lines before or after found lines are shown
  bool placesHold1_;            // a line that holds a place found holds condition 1
  std::string carry_;           // the line the pieces so far left unfinished
  bool carrySearched_ = false;  // condition 1 is known to be absent from carry_
  std::size_t lines_ = 0;       // the row's lines ended so far
  bool afterCr_ = false;        // the last piece ended in a CR, which an LF may complete
  bool done_ = false;           // the text ended, or no more lines are wanted
  std::size_t afterLeft_ = 0;   // lines still to show after the last found line
  bool trailing_ = false;       // no more found lines are wanted, only the context after one
  KeptLines kept_;              // the lines passed over since the last line handed on
  static constexpr std::size_t kNoNul = std::numeric_limits<std::size_t>::max();
  bool watchNuls_ = false;
  bool unwanted_ = false;       // the found lines' taker wanted no more of the row's lines
  std::size_t valueBytes_ = 0;  // the value's bytes before the next piece, while nulAt_ is not set
  std::size_t nulAt_ = kNoNul;  // the place of the value's first NUL
  bool nulHides_ = false;       // a byte other than NUL follows it
};

// Calls found(n, line) for every line of a whole row's text that `matcher` accepts, in text
// order, with n the line's number from 1, for as long as found answers Next::Line.
template <typename Found>
void forEachMatchingLine(std::string_view text, const LineMatcher& matcher, Found&& found) {
  RowSearch search(matcher, found);
  search.add(text, true);
  search.finish();
}

}  // namespace isci
