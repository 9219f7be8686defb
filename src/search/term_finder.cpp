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

// The lanes where a term of one byte may start.
struct OneByte {
  ByteScreen first;
  static constexpr std::size_t reach = 0;  // bytes read past a lane
  ByteBlock operator()(const char* p) const noexcept { return first.lanes(loadBlock(p)); }
};

// Without blank skipping: the term's first and last byte at their distance.
struct FirstAndLast {
  ByteScreen first;
  ByteScreen last;
  std::size_t reach;  // the last byte's distance from the first
  ByteBlock operator()(const char* p) const noexcept {
    return first.lanes(loadBlock(p)) & last.lanes(loadBlock(p + reach));
  }
};

// With blank skipping: the term's first bytes through at most two blanks between any two of
// them, read from four bytes of each lane; longer runs of blanks pass.
struct FirstThreeAcrossBlanks {
  ByteScreen first;
  ByteScreen second;
  ByteScreen third;
  static constexpr std::size_t reach = 3;
  ByteBlock operator()(const char* p) const noexcept {
    const ByteBlock b = loadBlock(p + 1), c = loadBlock(p + 2), d = loadBlock(p + 3);
    const ByteBlock blankB = lanesEqual(b, ' '), blankC = lanesEqual(c, ' ');
    const ByteBlock blankD = lanesEqual(d, ' ');
    // Either the second byte follows at once and the third after at most two blanks, or a
    // blank follows and then the second byte or another blank.
    const ByteBlock secondAtOnce =
        second.lanes(b) & (third.lanes(c) | (blankC & (third.lanes(d) | blankD)));
    const ByteBlock secondLater = blankB & (second.lanes(c) | blankC);
    return first.lanes(loadBlock(p)) & (secondAtOnce | secondLater);
  }
};

// Runs `screen` over whole blocks from `p` while its reach can be read after a block, then
// over one last block that ends where the reach allows, with the lanes already screened
// masked off; `accept` checks the lanes that pass and the few bytes past the last block, so
// that a row's end costs no byte-by-byte checking. Returns the first accepted position, or
// `end`.
template <typename Screen, typename Accept>
const char* scan(const char* p, const char* end, const Screen& screen, const Accept& accept) {
  const auto whole = static_cast<std::ptrdiff_t>(kBlockBytes + screen.reach);
  if (end - p >= whole) {
    for (; end - p >= whole; p += kBlockBytes) {
      const ByteBlock lanes = screen(p);
      if (!anyLane(lanes)) continue;
      if (const char* at = firstAcceptedLane(lanes, p, accept)) return at;
    }
    const char* last = end - whole;
    const ByteBlock lanes = screen(last) & lanesFrom(static_cast<unsigned char>(p - last));
    if (anyLane(lanes))
      if (const char* at = firstAcceptedLane(lanes, last, accept)) return at;
    p = last + kBlockBytes;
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

const char* TermFinder::endAt(const char* p, const char* end) const noexcept {
  for (std::size_t i = 0; i < term_.size(); ++i, ++p) {
    if (skipBlanks_ && i > 0)
      while (p < end && *p == ' ') ++p;
    if (p == end || lowerAscii(*p) != term_[i]) return nullptr;
  }
  return p;
}

// Whole blocks are screened and only the few lanes that pass are checked in full.
const char* TermFinder::find(const char* from, const char* end) const noexcept {
  if (!findable_) return end;
  const auto accept = [this, end](const char* at) { return endAt(at, end) != nullptr; };
  const ByteScreen first(term_[0]);
  const std::size_t size = term_.size();
  if (size == 1) return scan(from, end, OneByte{first}, accept);
  if (!skipBlanks_)
    return scan(from, end, FirstAndLast{first, ByteScreen(term_.back()), size - 1}, accept);
  const ByteScreen third = size > 2 ? ByteScreen(term_[2]) : ByteScreen::anyByte();
  return scan(from, end, FirstThreeAcrossBlanks{first, ByteScreen(term_[1]), third}, accept);
}

}  // namespace isci
