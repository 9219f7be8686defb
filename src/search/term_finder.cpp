#include "search/term_finder.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ISCI_WIDE_SCREEN 1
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

// The screen of one byte of the term at its distance from a place: a block's bytes OR-ed with
// `fold` equal `byte` in every lane where the lower-cased text byte equals the term's byte.
// Only letters fold, so that '_' and DEL are not taken for each other.
struct ByteProbe {
  std::ptrdiff_t offset;
  ByteBlock byte;
  ByteBlock fold;

  ByteProbe(char c, std::ptrdiff_t distance) noexcept
      : offset(distance),
        byte(splatBlock(static_cast<unsigned char>(c))),
        fold(splatBlock(c >= 'a' && c <= 'z' ? 0x20 : 0)) {}
  ByteBlock lanes(const char* p) const noexcept {
    return reinterpret_cast<ByteBlock>((loadBlock(p + offset) | fold) == byte);
  }
  // The lanes where the byte or a blank stands.
  ByteBlock lanesOrBlank(const char* p) const noexcept {
    const ByteBlock block = loadBlock(p + offset);
    return reinterpret_cast<ByteBlock>((block | fold) == byte) | lanesEqual(block, ' ');
  }
};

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

#if ISCI_WIDE_SCREEN

bool processorHasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

std::atomic<bool> wideScreen{processorHasAvx2()};

// The lanes of 32 places at once that show every probe, as Screen finds them for 16.
template <std::size_t N, bool kBlankNeighbours>
__attribute__((target("avx2"), always_inline)) inline __m256i wideLanes(
    const char* p, const std::ptrdiff_t (&offset)[N], const __m256i (&byte)[N],
    const __m256i (&fold)[N]) {
  __m256i lanes = _mm256_setzero_si256();
  for (std::size_t i = 0; i < N; ++i) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + offset[i]));
    __m256i hits = _mm256_cmpeq_epi8(_mm256_or_si256(block, fold[i]), byte[i]);
    if (kBlankNeighbours && i > 0)
      hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(block, _mm256_set1_epi8(' ')));
    lanes = i == 0 ? hits : _mm256_and_si256(lanes, hits);
  }
  return lanes;
}

// Runs the screen over the places [p, stop) with AVX2, 64 at a time and then the rest, when
// there are 64 or more; leaves `p` at the first place not screened. Returns the first start
// accepted, or nullptr.
template <std::size_t N, bool kBlankNeighbours, typename Accept>
__attribute__((target("avx2"))) const char* scanWide(const char*& p, const char* stop,
                                                     const Screen<N, kBlankNeighbours>& screen,
                                                     const Accept& accept) {
  std::ptrdiff_t offset[N];
  __m256i byte[N], fold[N];
  for (std::size_t i = 0; i < N; ++i) {
    offset[i] = screen.probes[i].offset;
    byte[i] = _mm256_set1_epi8(static_cast<char>(screen.probes[i].byte[0]));
    fold[i] = _mm256_set1_epi8(static_cast<char>(screen.probes[i].fold[0]));
  }
  constexpr std::ptrdiff_t kWide = 32;
  const char* const start = p;
  for (; stop - p >= 2 * kWide; p += 2 * kWide) {
    const __m256i first = wideLanes<N, kBlankNeighbours>(p, offset, byte, fold);
    const __m256i second = wideLanes<N, kBlankNeighbours>(p + kWide, offset, byte, fold);
    const __m256i either = _mm256_or_si256(first, second);
    if (_mm256_testz_si256(either, either)) continue;
    const std::uint64_t bits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
        std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(second))} << kWide;
    if (const char* at = firstAccepted(bits, p, accept)) return at;
  }
  // Fewer than 64 places are left: one more block of them, then one that ends at `stop` and
  // overlaps those already screened, which lie after `start`.
  if (p == start) return nullptr;
  if (stop - p >= kWide) {
    const auto bits = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(wideLanes<N, kBlankNeighbours>(p, offset, byte, fold)));
    if (const char* at = firstAccepted(bits, p, accept)) return at;
    p += kWide;
  }
  if (p == stop) return nullptr;
  const char* const last = stop - kWide;
  const std::uint32_t seen = (std::uint32_t{1} << (p - last)) - 1;
  p = stop;
  const auto bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(wideLanes<N, kBlankNeighbours>(last, offset, byte, fold)));
  return firstAccepted(bits & ~seen, last, accept);
}

#endif

// Runs `screen` over the places [p, stop): the stretch that the processor's widest screen
// covers, then the rest.
template <std::size_t N, bool kBlankNeighbours, typename Accept>
const char* scanAll(const char* p, const char* stop, const Screen<N, kBlankNeighbours>& screen,
                    const Accept& accept) {
#if ISCI_WIDE_SCREEN
  if (wideScreen.load(std::memory_order_relaxed))
    if (const char* at = scanWide(p, stop, screen, accept)) return at;
#endif
  return scan(p, stop, screen, accept);
}

// Builds the screen of the probes (indices into the term, each screened at its distance from the
// anchor's index) and runs it over the places [p, stop).
template <bool kBlankNeighbours, typename Accept>
const char* scanFor(const std::string& term, const std::array<std::size_t, 3>& probes,
                    std::size_t count, std::size_t anchor, const char* p, const char* stop,
                    const Accept& accept) {
  const auto probe = [&](std::size_t i) {
    return ByteProbe(term[probes[i]],
                     static_cast<std::ptrdiff_t>(probes[i]) - static_cast<std::ptrdiff_t>(anchor));
  };
  switch (count) {
    case 1:
      return scanAll(p, stop, Screen<1, kBlankNeighbours>{{probe(0)}}, accept);
    case 2:
      return scanAll(p, stop, Screen<2, kBlankNeighbours>{{probe(0), probe(1)}}, accept);
    default:
      return scanAll(p, stop, Screen<3, kBlankNeighbours>{{probe(0), probe(1), probe(2)}}, accept);
  }
}

}  // namespace

bool useWideScreen(bool on) noexcept {
#if ISCI_WIDE_SCREEN
  if (!processorHasAvx2()) return false;
  wideScreen.store(on, std::memory_order_relaxed);
  return true;
#else
  (void)on;
  return false;
#endif
}

TermFinder::TermFinder(std::string term, bool skipBlanks)
    : term_(std::move(term)), skipBlanks_(skipBlanks) {
  // A compare text never holds a break or a NUL, nor a space once its blanks are removed.
  findable_ = !term_.empty() && !holdsBreakOrNul(term_) &&
              !(skipBlanks_ && term_.find(' ') != std::string::npos);
  if (!findable_) return;
  passed_.assign(term_.size(), 0);
  choose();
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
  const auto size = static_cast<std::ptrdiff_t>(term_.size());
  if (!findable_ || end - from < size) return end;
  const char* found;
  if (!skipBlanks_) {
    const auto accept = [this, end](const char* at) { return endAt(at, end) ? at : nullptr; };
    found = scanFor<false>(term_, probes_.at, probes_.count, 0, from, end - size + 1, accept);
  } else {
    // The anchor byte has at least its index of bytes before it and the rest of the term after.
    const auto anchor = static_cast<std::ptrdiff_t>(probes_.anchor);
    const auto accept = [this, from, end](const char* at) { return startAround(at, from, end); };
    found = scanFor<true>(term_, probes_.at, probes_.count, probes_.anchor, from + anchor,
                          end - (size - anchor) + 1, accept);
  }
  return found ? found : end;
}

}  // namespace isci
