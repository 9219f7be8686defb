#include "search/row_search.h"

#include "search/line_reader.h"

namespace isci {

void RowSearch::add(std::string_view piece, bool last) {
  if (done_ || (piece.empty() && !last)) return;
  if (!piece.empty()) {
    if (afterCr_ && piece.front() == '\n') piece.remove_prefix(1);  // the LF of a CR LF
    afterCr_ = !piece.empty() && piece.back() == '\r';
  }
  const char* const end = piece.data() + piece.size();
  LineReader lines(piece);
  std::string_view line;
  if (!carry_.empty()) {
    // A piece that starts with a NUL ends the text, and with it the carried line.
    if (lines.next(line)) {
      carry_.append(line);
      if (line.data() + line.size() == end && !last) {
        carrySearched_ = false;
        return;
      }
    }
    if (!take(carry_)) return;
    carry_.clear();
  }
  for (const char* from = lines.rest().data();;) {
    const char* const hit = matcher_.condition1().find(from, end);
    if (hit == end && last) break;
    // A NUL before the place ends the text; the lines after it do not exist.
    if (!lines.skipTo(hit, lines_)) break;
    if (hit == end) {
      carry_.assign(lines.rest());
      carrySearched_ = true;
      return;
    }
    lines.next(line);
    if (line.data() + line.size() == end && !last) {
      carry_.assign(line);
      carrySearched_ = false;
      return;
    }
    if (!take(line)) return;
    from = lines.rest().data();
  }
  done_ = true;
}

void RowSearch::finish() {
  if (!done_ && !carry_.empty() && !carrySearched_) take(carry_);
  carry_.clear();
  lines_ = 0;
  afterCr_ = false;
  done_ = false;
}

bool RowSearch::take(std::string_view line) {
  ++lines_;
  if (matcher_.matches(line) && !found_(lines_, line)) done_ = true;
  return !done_;
}

}  // namespace isci
