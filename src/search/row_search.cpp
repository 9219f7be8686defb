#include "search/row_search.h"

#include <algorithm>
#include <cstring>

#include "search/line_reader.h"

namespace isci {

void RowSearch::add(std::string_view piece, bool last) {
  if (watchNuls_) lookForNul(piece);
  if (done_ || (piece.empty() && !last)) return;
  if (!piece.empty()) {
    if (afterCr_ && piece.front() == '\n') piece.remove_prefix(1);  // the LF of a CR LF
    afterCr_ = !piece.empty() && piece.back() == '\r';
  }
  if (learnLeft_ > 0) [[unlikely]] {
    const std::size_t sample = std::min(piece.size(), learnLeft_);
    screen_.learnFrom(piece.substr(0, sample));
    learnLeft_ -= sample;
  }
  const char* const end = piece.data() + piece.size();
  LineReader lines(piece);
  std::string_view line;
  if (!carry_.empty()) [[unlikely]] {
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
  if (withContext_) [[unlikely]]
    return searchWithContext(lines, end, last);
  for (const char* from = lines.rest().data();;) {
    const char* const hit = findCondition1(from, end);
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
    if (!take(line, placesHold1_)) return;
    from = lines.rest().data();
  }
  done_ = true;
}

void RowSearch::searchWithContext(LineReader& lines, const char* end, bool last) {
  std::string_view line;
  for (;;) {
    // The lines that a found line's after-context takes in are cut one by one, since any of
    // them may be found itself.
    while (afterLeft_ > 0) {
      if (!lines.next(line)) {
        // The piece is used up, or a NUL ends the text.
        if (last || !lines.rest().empty()) done_ = true;
        return;
      }
      if (line.data() + line.size() == end && !last) {
        carry_.assign(line);
        carrySearched_ = false;
        return;
      }
      if (!take(line)) return;
    }
    const char* const hit = findCondition1(lines.rest().data(), end);
    if (hit == end && last) break;
    // The lines before the place's line that its before-context may show are cut and kept
    // (with no place in the piece, those before the line it leaves unfinished); any passed
    // over lie before them, and no more are kept than they fill.
    if (!lines.skipTo(hit, lines_, size_.before)) break;
    for (;;) {
      if (!lines.next(line)) return;  // the piece ends in a break, with no place in it
      const char* const lineEnd = line.data() + line.size();
      if (lineEnd < hit) {
        pass(line);
        continue;
      }
      if (lineEnd == end && !last) {
        carry_.assign(line);
        carrySearched_ = hit == end;
        return;
      }
      break;
    }
    if (!take(line, placesHold1_)) return;
  }
  done_ = true;
}

// A NUL followed by NULs alone, as a value padded with them ends, hides nothing. Once no more
// lines of the row are wanted, where the text ends no longer matters.
void RowSearch::lookForNul(std::string_view piece) noexcept {
  const char* const end = piece.data() + piece.size();
  if (nulAt_ != kNoNul) {
    nulHides_ =
        nulHides_ || std::find_if(piece.data(), end, [](char c) { return c != '\0'; }) != end;
    return;
  }
  if (done_) return;
  const void* const nul = std::memchr(piece.data(), '\0', piece.size());
  if (!nul) {
    valueBytes_ += piece.size();
    return;
  }
  const char* const at = static_cast<const char*>(nul);
  nulAt_ = valueBytes_ + static_cast<std::size_t>(at - piece.data());
  nulHides_ = std::find_if(at + 1, end, [](char c) { return c != '\0'; }) != end;
}

std::optional<std::size_t> RowSearch::finish() {
  // A carried line known to lack condition 1 ends no context: no line is marked so while an
  // after-context is open.
  if (!done_ && !carry_.empty() && !carrySearched_) take(carry_);
  carry_.clear();
  lines_ = 0;
  afterCr_ = false;
  done_ = false;
  afterLeft_ = 0;
  trailing_ = false;
  kept_.clear();
  const bool told = nulHides_ && !unwanted_;
  const std::size_t nulAt = nulAt_;
  unwanted_ = false;
  valueBytes_ = 0;
  nulAt_ = kNoNul;
  nulHides_ = false;
  return told ? std::optional(nulAt) : std::nullopt;
}

bool RowSearch::take(std::string_view line, bool holds1) {
  ++lines_;
  if (trailing_) {
    context_(lines_, line);
    done_ = --afterLeft_ == 0;
  } else if (holds1 ? matcher_.matchesHolding1(line) : matcher_.matches(line)) {
    takeFound(line);
  } else if (afterLeft_ > 0) {
    --afterLeft_;
    context_(lines_, line);
  } else {
    kept_.keep(lines_, line);
  }
  return !done_;
}

void RowSearch::takeFound(std::string_view line) {
  for (std::size_t i = 0; i < kept_.size(); ++i) context_(kept_[i].number, kept_[i].text);
  kept_.clear();
  switch (found_(lines_, line)) {
    case Next::Line:
      afterLeft_ = size_.after;
      break;
    case Next::StopAfterContext:
      afterLeft_ = size_.after;
      trailing_ = true;
      done_ = afterLeft_ == 0;
      unwanted_ = true;
      break;
    case Next::Row:
    case Next::Stop:
      done_ = true;
      unwanted_ = true;
      break;
  }
}

void RowSearch::pass(std::string_view line) {
  ++lines_;
  kept_.keep(lines_, line);
}

}  // namespace isci
