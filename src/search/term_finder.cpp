#include "search/term_finder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "search/wide_blocks.h"

#if ISCI_WIDE_BLOCKS
#include <immintrin.h>
#endif

#include "search/byte_block.h"
#include "search/byte_frequency.h"
#include "search/lower_case.h"

namespace isci {

namespace {

bool holdsBreakOrNul(std::string_view term) noexcept {
  return term.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The chance that a byte of the text is `c`: a probability, so that the chances of a byte and
// of its neighbours multiply into the chance of all three, however many there are.
double frequency(char c) noexcept { return kByteFrequency[static_cast<unsigned char>(c)] / 1000.0; }

// The case-folding that the screens apply before comparing with `c`: only letters fold, so that
// '_' and DEL are not taken for each other.
constexpr unsigned char foldOf(char c) noexcept { return c >= 'a' && c <= 'z' ? 0x20 : 0; }

// The screen of one byte of the term at its distance from a place: a block's bytes OR-ed with
// `fold` equal `byte` in every lane where the lower-cased text byte equals the term's byte.
struct ByteProbe {
  std::ptrdiff_t offset = 0;
  ByteBlock byte{};
  ByteBlock fold{};

  ByteProbe() = default;
  ByteProbe(char c, std::ptrdiff_t distance) noexcept
      : offset(distance),
        byte(splatBlock(static_cast<unsigned char>(c))),
        fold(splatBlock(foldOf(c))) {}
  ByteBlock lanes(const char* p) const noexcept {
    return lanesEqualBlock(loadBlock(p + offset) | fold, byte);
  }
  // The lanes where the byte or a blank stands.
  ByteBlock lanesOrBlank(const char* p) const noexcept {
    const ByteBlock block = loadBlock(p + offset);
    return lanesEqualBlock(block | fold, byte) | lanesEqual(block, ' ');
  }
};

// A lookup yields 0 for a byte from 0x80 up, so only a byte below it can be found through one.
bool tableServes(char c) noexcept {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && (byte & 0x0F) != 0;
}

// The lanes of the places that show every probe: the first probe's byte, and each further
// probe's byte or, when kBlankNeighbours, a blank in its stead.
template <std::size_t N, bool kBlankNeighbours>
struct Screen {
  ByteProbe probes[N];

  ByteBlock operator()(const char* p) const noexcept {
    ByteBlock lanes = probes[0].lanes(p);
    for (std::size_t i = 1; i < N; ++i)
      lanes &= kBlankNeighbours ? probes[i].lanesOrBlank(p) : probes[i].lanes(p);
    return lanes;
  }
};

// Runs `screen` over the places [p, stop), two blocks of them at a time and then one, with one
// last block that ends at `stop` and overlaps the ones already screened; `accept` checks the
// places that pass and returns the start of an occurrence or nullptr. The screen reads only
// bytes that belong to the places' possible occurrences. Returns the first start accepted, or
// nullptr.
template <typename Screen, typename Accept>
const char* scan(const char* p, const char* stop, const Screen& screen, const Accept& accept) {
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(kBlockBytes);
  if (stop - p < kBlock) {
    for (; p < stop; ++p)
      if (const char* at = accept(p)) return at;
    return nullptr;
  }
  // One test for two blocks keeps more loads in flight between branches.
  for (; stop - p >= 2 * kBlock; p += 2 * kBlock) {
    const ByteBlock first = screen(p), second = screen(p + kBlock);
    if (anyLane(first | second))
      if (const char* at = firstAccepted(laneBits(first) | laneBits(second) << kBlock, p, accept))
        return at;
  }
  if (stop - p >= kBlock) {
    if (const std::uint64_t bits = laneBits(screen(p)))
      if (const char* at = firstAccepted(bits, p, accept)) return at;
    p += kBlock;
  }
  if (p == stop) return nullptr;
  const char* last = stop - kBlock;
  const std::uint64_t seen = (std::uint64_t{1} << (p - last)) - 1;
  if (const std::uint64_t bits = laneBits(screen(last)) & ~seen)
    return firstAccepted(bits, last, accept);
  return nullptr;
}

#if ISCI_WIDE_BLOCKS

// The screen of up to three probes for 32 places at once. A neighbour that may also be a blank
// is tested, where it is below 0x80 and its low four bits differ from a blank's (0), with one
// table lookup: the folded text byte selects by its low four bits the one byte it must then
// equal, the neighbour's or the blank's (a NUL, which folds to a blank, passes too; the full
// comparison then rejects it).
template <std::size_t N>
struct WideScreen {
  std::ptrdiff_t offset[N];
  __m256i byte[N], fold[N], table[N];
};

template <std::size_t N, bool kTable>
__attribute__((target("avx2"))) inline WideScreen<N> wideScreenOf(const ProbeBytes& probes) {
  WideScreen<N> screen;
  for (std::size_t i = 0; i < N; ++i) {
    screen.offset[i] = probes.offset[i];
    screen.byte[i] = _mm256_set1_epi8(probes.byte[i]);
    screen.fold[i] = _mm256_set1_epi8(static_cast<char>(probes.fold[i]));
    if (kTable)
      screen.table[i] = _mm256_broadcastsi128_si256(
          _mm_load_si128(reinterpret_cast<const __m128i*>(probes.table[i].data())));
  }
  return screen;
}

// The lanes of 32 places at once that show every probe, as Screen finds them for 16; with
// kTable, each neighbour's blank is tested through its table.
template <std::size_t N, bool kBlankNeighbours, bool kTable>
__attribute__((target("avx2"), always_inline)) inline __m256i wideLanes(
    const char* p, const WideScreen<N>& screen) {
  __m256i lanes = _mm256_setzero_si256();
  for (std::size_t i = 0; i < N; ++i) {
    const __m256i block =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + screen.offset[i]));
    const __m256i folded = _mm256_or_si256(block, screen.fold[i]);
    __m256i hits;
    if (!kBlankNeighbours || i == 0) {
      hits = _mm256_cmpeq_epi8(folded, screen.byte[i]);
    } else if (kTable) {
      hits = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(screen.table[i], folded), folded);
    } else {
      hits = _mm256_or_si256(_mm256_cmpeq_epi8(folded, screen.byte[i]),
                             _mm256_cmpeq_epi8(block, _mm256_set1_epi8(' ')));
    }
    lanes = i == 0 ? hits : _mm256_and_si256(lanes, hits);
  }
  return lanes;
}

// The places among the 64 from `p` whose lanes are set in `first` and then `second`, as bits.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t pairBits(__m256i first,
                                                                             __m256i second) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << kWideBlockBytes;
}

// Runs the screen over the places [p, stop), 64 or more of them, with AVX2: 128 at a time, so
// that one test and one comparison of the loop's own serve four blocks, and then the rest.
// Returns the first start accepted, or nullptr.
template <std::size_t N, bool kBlankNeighbours, bool kTable, typename Accept>
__attribute__((target("avx2"))) const char* scanWide(const char* p, const char* stop,
                                                     const ProbeBytes& probes,
                                                     const Accept& accept) {
  constexpr std::ptrdiff_t kWide = kWideBlockBytes;
  const WideScreen<N> screen = wideScreenOf<N, kTable>(probes);
  for (const char* const lastFour = stop - 4 * kWide; p <= lastFour; p += 4 * kWide) {
    const __m256i a = wideLanes<N, kBlankNeighbours, kTable>(p, screen),
                  b = wideLanes<N, kBlankNeighbours, kTable>(p + kWide, screen),
                  c = wideLanes<N, kBlankNeighbours, kTable>(p + 2 * kWide, screen),
                  d = wideLanes<N, kBlankNeighbours, kTable>(p + 3 * kWide, screen);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
    if (_mm256_testz_si256(any, any)) continue;
    if (const char* at = firstAccepted(pairBits(a, b), p, accept)) return at;
    if (const char* at = firstAccepted(pairBits(c, d), p + 2 * kWide, accept)) return at;
  }
  // Fewer than 128 places are left: blocks of them while whole ones are, then one that ends at
  // `stop` and overlaps those already screened.
  for (; stop - p >= kWide; p += kWide)
    if (const char* at = firstAccepted(static_cast<std::uint32_t>(_mm256_movemask_epi8(
                                           wideLanes<N, kBlankNeighbours, kTable>(p, screen))),
                                       p, accept))
      return at;
  if (p == stop) return nullptr;
  const char* const last = stop - kWide;
  const std::uint32_t seen = (std::uint32_t{1} << (p - last)) - 1;
  const auto bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(wideLanes<N, kBlankNeighbours, kTable>(last, screen)));
  return firstAccepted(bits & ~seen, last, accept);
}

// The screen of up to three probes for 64 places at once, as WideScreen is for 32. (A template
// over the vector type would drop the vector types' attributes, which GCC warns of.)
template <std::size_t N>
struct WidestScreen {
  std::ptrdiff_t offset[N];
  __m512i byte[N], fold[N], table[N];
};

template <std::size_t N, bool kTable>
__attribute__((target("avx512f,avx512bw"))) inline WidestScreen<N> widestScreenOf(
    const ProbeBytes& probes) {
  WidestScreen<N> screen;
  for (std::size_t i = 0; i < N; ++i) {
    screen.offset[i] = probes.offset[i];
    screen.byte[i] = _mm512_set1_epi8(probes.byte[i]);
    screen.fold[i] = _mm512_set1_epi8(static_cast<char>(probes.fold[i]));
    if (kTable)
      // The zero-masked form with every lane kept: the plain one starts from an undefined
      // register, which GCC 12 warns of.
      screen.table[i] = _mm512_maskz_broadcast_i32x4(
          static_cast<__mmask16>(0xFFFF),
          _mm_load_si128(reinterpret_cast<const __m128i*>(probes.table[i].data())));
  }
  return screen;
}

// The places of 64 at once that show every probe, as bits: each probe after the first compares
// only in the lanes that passed the ones before it.
template <std::size_t N, bool kBlankNeighbours, bool kTable>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __mmask64 widestLanes(
    const char* p, const WidestScreen<N>& screen) {
  __mmask64 lanes = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const __m512i block = _mm512_loadu_si512(p + screen.offset[i]);
    const __m512i folded = _mm512_or_si512(block, screen.fold[i]);
    if (i == 0) {
      lanes = _mm512_cmpeq_epi8_mask(folded, screen.byte[i]);
    } else if (!kBlankNeighbours) {
      lanes = _mm512_mask_cmpeq_epi8_mask(lanes, folded, screen.byte[i]);
    } else if (kTable) {
      lanes =
          _mm512_mask_cmpeq_epi8_mask(lanes, _mm512_shuffle_epi8(screen.table[i], folded), folded);
    } else {
      lanes =
          _kand_mask64(lanes, _kor_mask64(_mm512_cmpeq_epi8_mask(folded, screen.byte[i]),
                                          _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(' '))));
    }
  }
  return lanes;
}

// Runs the screen over the places [p, stop), 128 or more of them, with AVX-512: 128 at a time,
// then a block while a whole one is left, then one that ends at `stop` and overlaps those
// already screened. Returns the first start accepted, or nullptr.
template <std::size_t N, bool kBlankNeighbours, bool kTable, typename Accept>
__attribute__((target("avx512f,avx512bw"))) const char* scanWidest(const char* p, const char* stop,
                                                                   const ProbeBytes& probes,
                                                                   const Accept& accept) {
  constexpr std::ptrdiff_t kWidest = kWidestBlockBytes;
  const WidestScreen<N> screen = widestScreenOf<N, kTable>(probes);
  for (const char* const lastTwo = stop - 2 * kWidest; p <= lastTwo; p += 2 * kWidest) {
    const __mmask64 a = widestLanes<N, kBlankNeighbours, kTable>(p, screen),
                    b = widestLanes<N, kBlankNeighbours, kTable>(p + kWidest, screen);
    if (_kortestz_mask64_u8(a, b)) continue;
    if (const char* at = firstAccepted(_cvtmask64_u64(a), p, accept)) return at;
    if (const char* at = firstAccepted(_cvtmask64_u64(b), p + kWidest, accept)) return at;
  }
  if (stop - p >= kWidest) {
    const __mmask64 bits = widestLanes<N, kBlankNeighbours, kTable>(p, screen);
    if (const char* at = firstAccepted(_cvtmask64_u64(bits), p, accept)) return at;
    p += kWidest;
  }
  if (p == stop) return nullptr;
  const char* const last = stop - kWidest;
  const std::uint64_t seen = (std::uint64_t{1} << (p - last)) - 1;
  const std::uint64_t bits = _cvtmask64_u64(widestLanes<N, kBlankNeighbours, kTable>(last, screen));
  return firstAccepted(bits & ~seen, last, accept);
}

// Runs the AVX-512 screen when `widest`, the AVX2 one otherwise, with the neighbours' tables
// where they all serve.
template <std::size_t N, bool kBlankNeighbours, typename Accept>
const char* scanWideFor(const char* p, const char* stop, const ProbeBytes& probes,
                        const Accept& accept, bool widest) {
  if constexpr (kBlankNeighbours) {
    if (probes.tables)
      return widest ? scanWidest<N, true, true>(p, stop, probes, accept)
                    : scanWide<N, true, true>(p, stop, probes, accept);
  }
  return widest ? scanWidest<N, kBlankNeighbours, false>(p, stop, probes, accept)
                : scanWide<N, kBlankNeighbours, false>(p, stop, probes, accept);
}

#endif

// Runs the screen of `probes` over the places [p, stop): the stretch that the processor's widest
// screen covers, then the rest, whose screen is built only when there is a rest.
template <std::size_t N, bool kBlankNeighbours, typename Accept>
const char* scanAll(const char* p, const char* stop, const ProbeBytes& probes,
                    const Accept& accept) {
#if ISCI_WIDE_BLOCKS
  const std::ptrdiff_t width = blockBytes();
  if (stop - p >= 2 * kWideBlockBytes && width >= kWideBlockBytes)
    return scanWideFor<N, kBlankNeighbours>(
        p, stop, probes, accept, stop - p >= 2 * kWidestBlockBytes && width >= kWidestBlockBytes);
#endif
  Screen<N, kBlankNeighbours> screen;
  for (std::size_t i = 0; i < N; ++i)
    screen.probes[i] = ByteProbe(probes.byte[i], probes.offset[i]);
  return scan(p, stop, screen, accept);
}

}  // namespace

TermFinder::TermFinder(std::string term, bool skipBlanks)
    : term_(std::move(term)), skipBlanks_(skipBlanks) {
  // A compare text never holds a break or a NUL, nor a space once its blanks are removed.
  findable_ = !term_.empty() && !holdsBreakOrNul(term_) &&
              !(skipBlanks_ && term_.find(' ') != std::string::npos);
  if (!findable_) return;
  passed_.assign(term_.size(), 0);
  choose();
  if (!skipBlanks_ && term_.size() <= kBlockBytes) {
    for (std::size_t i = 0; i < term_.size(); ++i) {
      termBlock_[i] = static_cast<unsigned char>(term_[i]);
      foldBlock_[i] = foldOf(term_[i]);
    }
    termLanes_ = (std::uint32_t{1} << term_.size()) - 1;
  }
}

TermFinder::Probes TermFinder::probesAround(std::size_t k) const noexcept {
  Probes probes;
  probes.at[probes.count++] = k;
  const std::size_t last = term_.size() - 1;
  if (!skipBlanks_) {
    // The chosen byte at its distance from the start, and whichever end of the term lies
    // farther from it: bytes far apart seldom stand at their distances by chance, where
    // neighbours often do (a word of the text that shares a syllable with the term).
    if (last > 0) probes.at[probes.count++] = k < last - k ? last : 0;
    return probes;
  }
  // Blanks may stand between any two of the term's bytes, so only a byte and its neighbours
  // keep their distances, each neighbour being either itself or a blank.
  probes.anchor = k;
  if (k > 0) probes.at[probes.count++] = k - 1;
  if (k < last) probes.at[probes.count++] = k + 1;
  return probes;
}

double TermFinder::odds(std::size_t k) const noexcept {
  if (!skipBlanks_) return frequency(term_[k]);
  const auto orBlank = [](char c) { return frequency(c) + frequency(' '); };
  double odds = frequency(term_[k]);
  if (k > 0) odds *= orBlank(term_[k - 1]);
  if (k + 1 < term_.size()) odds *= orBlank(term_[k + 1]);
  return odds;
}

bool TermFinder::passes(const Probes& probes, const char* p, const char* begin,
                        const char* end) const noexcept {
  for (std::size_t i = 0; i < probes.count; ++i) {
    const std::size_t index = probes.at[i];
    const char* const at =
        p + (static_cast<std::ptrdiff_t>(index) - static_cast<std::ptrdiff_t>(probes.anchor));
    if (at < begin || at >= end) return false;
    const bool blankInstead = skipBlanks_ && i > 0 && *at == ' ';
    if (!blankInstead && lowerAscii(*at) != term_[index]) return false;
  }
  return true;
}

void TermFinder::choose() noexcept {
  // Places seen to pass count first; the guess only parts choices that passed as often, and
  // alone decides before any text is seen.
  std::size_t best = 0;
  for (std::size_t k = 1; k < term_.size(); ++k)
    if (passed_[k] + odds(k) < passed_[best] + odds(best)) best = k;
  probes_ = probesAround(best);
  static constexpr Scan kScans[2][3] = {
      {scanProbes<false, 1>, scanProbes<false, 2>, scanProbes<false, 3>},
      {scanProbes<true, 1>, scanProbes<true, 2>, scanProbes<true, 3>}};
  scan_ = kScans[skipBlanks_][probes_.count - 1];
  probeBytes_ = ProbeBytes{};
  probeBytes_.tables = skipBlanks_;
  for (std::size_t i = 0; i < probes_.count; ++i) {
    const char c = term_[probes_.at[i]];
    probeBytes_.byte[i] = c;
    probeBytes_.fold[i] = foldOf(c);
    probeBytes_.offset[i] =
        static_cast<std::ptrdiff_t>(probes_.at[i]) - static_cast<std::ptrdiff_t>(probes_.anchor);
    if (i == 0) continue;
    // The byte at its low four bits' place and a blank at place 0: the lookup by a folded
    // text byte's low bits yields what that byte must equal.
    auto& table = probeBytes_.table[i];
    table[static_cast<unsigned char>(c) & 0x0F] = static_cast<unsigned char>(c);
    table[0] = ' ';
    probeBytes_.tables = probeBytes_.tables && tableServes(c);
  }
}

void TermFinder::learnFrom(std::string_view text) noexcept {
  if (!findable_) return;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (std::size_t k = 0; k < term_.size(); ++k) {
    const Probes probes = probesAround(k);
    for (const char* p = begin; p < end; ++p) passed_[k] += passes(probes, p, begin, end);
  }
  choose();
}

const char* TermFinder::endAt(const char* p, const char* end) const noexcept {
  if (termLanes_ != 0 && end - p >= static_cast<std::ptrdiff_t>(kBlockBytes)) {
    const std::uint32_t same = laneBits(lanesEqualBlock(loadBlock(p) | foldBlock_, termBlock_));
    return (same & termLanes_) == termLanes_ ? p + term_.size() : nullptr;
  }
  return compareFrom(0, p, end);
}

const char* TermFinder::compareFrom(std::size_t index, const char* p,
                                    const char* end) const noexcept {
  for (std::size_t i = index; i < term_.size(); ++i, ++p) {
    if (skipBlanks_ && i > index)
      while (p < end && *p == ' ') ++p;
    if (p == end || lowerAscii(*p) != term_[i]) return nullptr;
  }
  return p;
}

const char* TermFinder::startAround(const char* p, const char* from,
                                    const char* end) const noexcept {
  if (!compareFrom(probes_.anchor, p, end)) return nullptr;
  // The bytes before the anchor, compared backwards across blanks.
  const char* start = p;
  for (std::size_t i = probes_.anchor; i-- > 0;) {
    do {
      if (start == from) return nullptr;
      --start;
    } while (*start == ' ');
    if (lowerAscii(*start) != term_[i]) return nullptr;
  }
  return start;
}

// Places are screened a block at a time for the term's rarest bytes, and only the few that pass
// are compared in full.
const char* TermFinder::find(const char* from, const char* end) const noexcept {
  if (!findable_ || end - from < static_cast<std::ptrdiff_t>(term_.size())) return end;
  return scan_(*this, from, end);
}

template <bool kSkipBlanks, std::size_t N>
const char* TermFinder::scanProbes(const TermFinder& finder, const char* from,
                                   const char* end) noexcept {
  const auto size = static_cast<std::ptrdiff_t>(finder.term_.size());
  const char* found;
  if constexpr (!kSkipBlanks) {
    const auto accept = [&finder, end](const char* at) {
      return finder.endAt(at, end) ? at : nullptr;
    };
    found = scanAll<N, false>(from, end - size + 1, finder.probeBytes_, accept);
  } else {
    // The anchor byte has at least its index of bytes before it and the rest of the term after.
    const auto anchor = static_cast<std::ptrdiff_t>(finder.probes_.anchor);
    const auto accept = [&finder, from, end](const char* at) {
      return finder.startAround(at, from, end);
    };
    found = scanAll<N, true>(from + anchor, end - (size - anchor) + 1, finder.probeBytes_, accept);
  }
  return found ? found : end;
}

}  // namespace isci
