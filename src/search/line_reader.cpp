#include "search/line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "search/byte_block.h"
#include "search/wide_blocks.h"

#if ISCI_WIDE_BLOCKS
#include <immintrin.h>
#endif

namespace isci {

namespace {

bool isBreakOrNul(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

// The lanes of a block that hold a CR, an LF or a NUL.
ByteBlock breakOrNulLanes(ByteBlock block) noexcept {
  return lanesEqual(block, '\r') | lanesEqual(block, '\n') | lanesEqual(block, '\0');
}

// Finds the first CR, LF or NUL in [p, end), a block of bytes at a time.
const char* findBreak(const char* p, const char* end) noexcept {
  for (; end - p >= static_cast<std::ptrdiff_t>(kBlockBytes); p += kBlockBytes) {
    const ByteBlock breaks = breakOrNulLanes(loadBlock(p));
    if (anyLane(breaks)) return firstAcceptedLane(breaks, p, [](const char*) { return true; });
  }
  while (p < end && !isBreakOrNul(*p)) ++p;
  return p;
}

// A lane counts up to 255 breaks before the lanes are summed.
constexpr std::ptrdiff_t kMostBlocks = 255;

#if ISCI_WIDE_BLOCKS

// Counts the breaks of [p, end) as countBreaks does, 32 bytes at a time with AVX2, as far as
// whole blocks with a byte after them reach; returns where it stopped, or nullptr when a NUL lies
// in what it counted.
__attribute__((target("avx2"))) const char* countWideBlocks(const char* p, const char* end,
                                                            std::size_t& count) noexcept {
  constexpr std::ptrdiff_t kWide = kWideBlockBytes;
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  const __m256i zero = _mm256_setzero_si256();
  __m256i nuls = zero;
  while (end - p > kWide) {
    const char* const stop = p + std::min((end - p - 1) / kWide, kMostBlocks) * kWide;
    __m256i counts = zero;
    for (; p < stop; p += kWide) {
      const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
      const __m256i loneCr =
          _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(block, cr));
      counts = _mm256_sub_epi8(counts, _mm256_or_si256(loneCr, _mm256_cmpeq_epi8(block, lf)));
      nuls = _mm256_or_si256(nuls, _mm256_cmpeq_epi8(block, zero));
    }
    // Each quarter's sum, at most 8 * 255, lies in its lowest 16 bits.
    const __m256i sums = _mm256_sad_epu8(counts, zero);
    count +=
        static_cast<std::size_t>(_mm256_extract_epi16(sums, 0) + _mm256_extract_epi16(sums, 4) +
                                 _mm256_extract_epi16(sums, 8) + _mm256_extract_epi16(sums, 12));
  }
  return _mm256_testz_si256(nuls, nuls) ? p : nullptr;
}

// Counts the breaks of [p, end) as countWideBlocks does, 64 bytes at a time with AVX-512; each
// block's breaks are one mask, so they are counted as its bits and no lane can overflow.
__attribute__((target("avx512f,avx512bw,popcnt"))) const char* countWidestBlocks(
    const char* p, const char* end, std::size_t& count) noexcept {
  constexpr std::ptrdiff_t kWidest = kWidestBlockBytes;
  const __m512i cr = _mm512_set1_epi8('\r'), lf = _mm512_set1_epi8('\n');
  __mmask64 nuls = 0;
  std::size_t breaks = 0;
  for (; end - p > kWidest; p += kWidest) {
    const __m512i block = _mm512_loadu_si512(p);
    const __m512i next = _mm512_loadu_si512(p + 1);
    const __mmask64 loneCr =
        _mm512_mask_cmpneq_epi8_mask(_mm512_cmpeq_epi8_mask(block, cr), next, lf);
    breaks += static_cast<std::size_t>(
        std::popcount(_cvtmask64_u64(_kor_mask64(loneCr, _mm512_cmpeq_epi8_mask(block, lf)))));
    nuls = _kor_mask64(nuls, _mm512_testn_epi8_mask(block, block));
  }
  count += breaks;
  return nuls == 0 ? p : nullptr;
}

#endif

// Counts the line breaks in [p, end), where p starts a line: every LF, and every CR that is not
// the first half of a CR LF. Blocks are counted whole while the byte after them can be read,
// each lane keeping its own count, which is summed before it can pass 255. Returns false,
// counting nothing, when a NUL lies in [p, end): the text ends there.
bool countBreaks(const char* p, const char* end, std::size_t& breaks) noexcept {
  constexpr auto kBlock = static_cast<std::ptrdiff_t>(kBlockBytes);
  std::size_t count = 0;
#if ISCI_WIDE_BLOCKS
  const std::ptrdiff_t width = blockBytes();
  if (end - p > kWidestBlockBytes && width >= kWidestBlockBytes) {
    p = countWidestBlocks(p, end, count);
    if (!p) return false;
  }
  if (end - p > kWideBlockBytes && width >= kWideBlockBytes) {
    p = countWideBlocks(p, end, count);
    if (!p) return false;
  }
#endif
  ByteBlock nuls{};
  while (end - p > kBlock) {
    const char* const stop = p + std::min((end - p - 1) / kBlock, kMostBlocks) * kBlock;
    ByteBlock counts{};
    for (; p < stop; p += kBlock) {
      const ByteBlock block = loadBlock(p);
      const ByteBlock loneCr = lanesEqual(block, '\r') & ~lanesEqual(loadBlock(p + 1), '\n');
      // A lane that holds a break is all ones, a byte's -1, so taking it away counts one.
      counts -= loneCr | lanesEqual(block, '\n');
      nuls |= lanesEqual(block, '\0');
    }
    count += sumLanes(counts);
  }
  if (anyLane(nuls)) return false;
  for (; p < end; ++p) {
    if (*p == '\0') return false;
    count += *p == '\n' || (*p == '\r' && !(p + 1 < end && p[1] == '\n'));
  }
  breaks += count;
  return true;
}

// The last CR, LF or NUL in [from, p), or nullptr when there is none, a block at a time from
// `p` back.
const char* lastBreakOrNul(const char* from, const char* p) noexcept {
  for (; p - from >= static_cast<std::ptrdiff_t>(kBlockBytes);) {
    p -= kBlockBytes;
    const std::uint32_t bits = laneBits(breakOrNulLanes(loadBlock(p)));
    if (bits != 0) return p + (31 - std::countl_zero(bits));
  }
  while (p > from)
    if (isBreakOrNul(*--p)) return p;
  return nullptr;
}

}  // namespace

LineReader::LineReader(std::string_view text) noexcept
    : pos_(text.data()), end_(text.data() + text.size()) {}

const char* LineReader::startOfLine(const char* position) const noexcept {
  while (position > pos_ && position[-1] != '\r' && position[-1] != '\n') --position;
  return position;
}

bool LineReader::next(std::string_view& line) noexcept {
  if (pos_ >= end_ || *pos_ == '\0') return false;
  const char* stop = findBreak(pos_, end_);
  line = std::string_view(pos_, static_cast<size_t>(stop - pos_));
  pos_ = stop;
  if (pos_ < end_ && *pos_ == '\r') ++pos_;
  if (pos_ < end_ && *pos_ == '\n') ++pos_;
  return true;
}

bool LineReader::skipTo(const char* position, std::size_t& passed, std::size_t keep) noexcept {
  // The line that holds `position` starts after the last break before it; a NUL there ends the
  // text before `position`, and one before that line is found while its breaks are counted.
  const char* const last = lastBreakOrNul(pos_, position);
  if (last && *last == '\0') return false;
  const char* const holder = last ? last + 1 : pos_;
  std::size_t breaks = 0;
  if (!countBreaks(pos_, holder, breaks)) return false;
  // The lines kept are stepped back over, one break each, and not passed.
  const char* lineStart = holder;
  for (; keep > 0 && lineStart > pos_; --keep, --breaks) {
    // Back over the break that ends the line before: CR LF, or a lone CR or LF. A CR before an
    // LF is always the first half of one break, since a line start never lies between them.
    --lineStart;
    if (*lineStart == '\n' && lineStart > pos_ && lineStart[-1] == '\r') --lineStart;
    lineStart = startOfLine(lineStart);
  }
  passed += breaks;
  pos_ = lineStart;
  return true;
}

}  // namespace isci
