#include "search/term_finder.h"

#include <utility>

#include "search/byte_block.h"
#include "search/lower_case.h"

namespace isci {

namespace {

bool holdsBreakOrNul(std::string_view term) noexcept {
  return term.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The screen of one byte of the term: a block's bytes OR-ed with `fold` equal `byte` in every
// lane where the lower-cased text byte equals the term's byte (and in a few more, which the
// full check turns away). Only letters fold, so that '_' and DEL are not taken for each other.
struct ByteScreen {
  explicit ByteScreen(char c) noexcept : ByteScreen(c, c >= 'a' && c <= 'z' ? 0x20 : 0) {}
  // The screen that every byte passes.
  static ByteScreen anyByte() noexcept { return ByteScreen('\xFF', 0xFF); }

  ByteBlock lanes(ByteBlock block) const noexcept {
    return reinterpret_cast<ByteBlock>((block | fold) == byte);
  }
  ByteBlock byte;
  ByteBlock fold;

 private:
  ByteScreen(char c, unsigned char foldBits) noexcept
      : byte(splatBlock(static_cast<unsigned char>(c))), fold(splatBlock(foldBits)) {}
};

// Runs `screen` over whole blocks from `p` while `reach` more bytes can be read after a block,
// then `accept` on the lanes that pass and on every byte of the rest. Returns the first
// accepted position, or `end`.
template <typename Screen, typename Accept>
const char* scan(const char* p, const char* end, std::size_t reach, Screen screen, Accept accept) {
  for (; end - p >= static_cast<std::ptrdiff_t>(kBlockBytes + reach); p += kBlockBytes) {
    const ByteBlock lanes = screen(p);
    if (!anyLane(lanes)) continue;
    if (const char* at = firstAcceptedLane(lanes, p, accept)) return at;
  }
  for (; p < end; ++p)
    if (accept(p)) return p;
  return end;
}

}  // namespace

TermFinder::TermFinder(std::string term, bool skipBlanks)
    : term_(std::move(term)), skipBlanks_(skipBlanks) {
  // A compare text never holds a break or a NUL, nor a space once its blanks are removed.
  findable_ = !term_.empty() && !holdsBreakOrNul(term_) &&
              !(skipBlanks_ && term_.find(' ') != std::string::npos);
}

bool TermFinder::startsAt(const char* p, const char* end) const noexcept {
  for (std::size_t i = 0; i < term_.size(); ++i, ++p) {
    if (skipBlanks_ && i > 0)
      while (p < end && *p == ' ') ++p;
    if (p == end || lowerAscii(*p) != term_[i]) return false;
  }
  return true;
}

// Whole blocks are screened and only the few lanes that pass are checked in full. Without
// blank skipping the screen is the term's first and last byte at their distance. With it, the
// screen follows the term's first bytes through at most two blanks between any two of them,
// reading four bytes from each lane; longer runs of blanks pass it.
const char* TermFinder::find(const char* from, const char* end) const noexcept {
  if (!findable_) return end;
  const std::size_t size = term_.size();
  const ByteScreen first(term_[0]);
  const auto accept = [this, end](const char* at) { return startsAt(at, end); };
  if (size == 1) {
    const auto screen = [&](const char* p) { return first.lanes(loadBlock(p)); };
    return scan(from, end, 0, screen, accept);
  }
  if (!skipBlanks_) {
    const ByteScreen last(term_[size - 1]);
    const auto screen = [&](const char* p) {
      return first.lanes(loadBlock(p)) & last.lanes(loadBlock(p + size - 1));
    };
    return scan(from, end, size - 1, screen, accept);
  }
  const ByteScreen second(term_[1]);
  const ByteScreen third = size > 2 ? ByteScreen(term_[2]) : ByteScreen::anyByte();
  const ByteBlock blank = splatBlock(' ');
  const auto screen = [&](const char* p) {
    const ByteBlock b = loadBlock(p + 1), c = loadBlock(p + 2), d = loadBlock(p + 3);
    const auto blankB = reinterpret_cast<ByteBlock>(b == blank);
    const auto blankC = reinterpret_cast<ByteBlock>(c == blank);
    const auto blankD = reinterpret_cast<ByteBlock>(d == blank);
    // Either the second byte follows at once and the third after at most two blanks, or a
    // blank follows and then the second byte or another blank.
    const ByteBlock secondAtOnce =
        second.lanes(b) & (third.lanes(c) | (blankC & (third.lanes(d) | blankD)));
    const ByteBlock secondLater = blankB & (second.lanes(c) | blankC);
    return first.lanes(loadBlock(p)) & (secondAtOnce | secondLater);
  };
  return scan(from, end, 3, screen, accept);
}

}  // namespace isci
