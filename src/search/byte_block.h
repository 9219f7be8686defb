#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A block whose lanes from `first` on are set.
inline ByteBlock lanesFrom(unsigned char first) noexcept {
  static constexpr unsigned char kIndex[kBlockBytes] = {0, 1, 2,  3,  4,  5,  6,  7,
                                                        8, 9, 10, 11, 12, 13, 14, 15};
  return reinterpret_cast<ByteBlock>(loadBlock(reinterpret_cast<const char*>(kIndex)) >= first);
}

// True when any lane is set.
inline bool anyLane(ByteBlock lanes) noexcept {
  std::uint64_t words[kBlockBytes / 8];
  std::memcpy(words, &lanes, sizeof words);
  return (words[0] | words[1]) != 0;
}

// Returns p + i for the first set lane i for which accept(p + i) holds, or nullptr.
template <typename Accept>
const char* firstAcceptedLane(ByteBlock lanes, const char* p, Accept&& accept) {
  if constexpr (std::endian::native == std::endian::little) {
    // Lane i is byte i of the words, so the set lanes are found by counting zero bits.
    std::uint64_t words[kBlockBytes / 8];
    std::memcpy(words, &lanes, sizeof words);
    for (std::size_t w = 0; w < kBlockBytes / 8; ++w) {
      for (std::uint64_t word = words[w]; word != 0;) {
        const int bit = std::countr_zero(word);  // a multiple of 8: lanes are 0 or 0xFF
        const char* at = p + w * 8 + static_cast<std::size_t>(bit / 8);
        if (accept(at)) return at;
        word &= ~(std::uint64_t{0xFF} << bit);
      }
    }
  } else {
    for (std::size_t i = 0; i < kBlockBytes; ++i)
      if (lanes[i] && accept(p + i)) return p + i;
  }
  return nullptr;
}

}  // namespace isci
