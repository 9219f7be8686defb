#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace isci {

// Sixteen bytes handled at once through the compiler's vector extension, which becomes SSE2
// on x86-64 and NEON on ARM with no code of either of them here. Comparisons yield 0xFF in
// the lanes where they hold and 0 elsewhere.
using ByteBlock = unsigned char __attribute__((vector_size(16)));

inline constexpr std::size_t kBlockBytes = sizeof(ByteBlock);

// Reads a block from any address.
inline ByteBlock loadBlock(const char* p) noexcept {
  ByteBlock block;
  std::memcpy(&block, p, sizeof block);
  return block;
}

// A block with `byte` in every lane.
inline ByteBlock splatBlock(unsigned char byte) noexcept {
  ByteBlock block;
  std::memset(&block, byte, sizeof block);
  return block;
}

inline ByteBlock lanesEqual(ByteBlock block, unsigned char byte) noexcept {
  return reinterpret_cast<ByteBlock>(block == byte);
}

// The lanes where two blocks hold the same byte.
inline ByteBlock lanesEqualBlock(ByteBlock a, ByteBlock b) noexcept {
  return reinterpret_cast<ByteBlock>(a == b);
}

// A block whose lanes from `first` on are set.
inline ByteBlock lanesFrom(unsigned char first) noexcept {
  static constexpr unsigned char kIndex[kBlockBytes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
  return reinterpret_cast<ByteBlock>(loadBlock(reinterpret_cast<const char*>(kIndex)) >= first);
}

// The lanes of a comparison as bits: bit i is set when lane i is.
inline std::uint32_t laneBits(ByteBlock lanes) noexcept {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(lanes)));
#else
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < kBlockBytes; ++i) bits |= std::uint32_t{lanes[i] & 1u} << i;
  return bits;
#endif
}

// The sum of the lanes' values.
inline std::size_t sumLanes(ByteBlock lanes) noexcept {
#if defined(__SSE2__)
  const __m128i sums = _mm_sad_epu8(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128());
  // Each half's sum, at most 8 * 255, fits in its lowest 16 bits.
  return static_cast<std::size_t>(_mm_extract_epi16(sums, 0) + _mm_extract_epi16(sums, 4));
#else
  std::size_t sum = 0;
  for (std::size_t i = 0; i < kBlockBytes; ++i) sum += lanes[i];
  return sum;
#endif
}

// True when any lane is set.
inline bool anyLane(ByteBlock lanes) noexcept { return laneBits(lanes) != 0; }

// Returns the first position that accept(p + i) gives, for the lanes i set in `bits` in
// order; nullptr when it gives none.
template <typename Accept>
const char* firstAccepted(std::uint64_t bits, const char* p, Accept&& accept) {
  for (; bits != 0; bits &= bits - 1)
    if (const char* at = accept(p + std::countr_zero(bits))) return at;
  return nullptr;
}

// Returns p + i for the first set lane i for which accept(p + i) holds, or nullptr.
template <typename Accept>
const char* firstAcceptedLane(ByteBlock lanes, const char* p, Accept&& accept) {
  return firstAccepted(laneBits(lanes), p,
                       [&accept](const char* at) { return accept(at) ? at : nullptr; });
}

}  // namespace isci
