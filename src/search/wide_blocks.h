#pragma once

#include <atomic>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#define ISCI_WIDE_BLOCKS 1
#endif

namespace isci {

// The bytes that the loops of the term search and of the line counting take at once: 16 with
// SSE2 (or the compiler's vectors elsewhere), 32 with AVX2, 64 with AVX-512.
inline constexpr std::ptrdiff_t kNarrowBlockBytes = 16;
inline constexpr std::ptrdiff_t kWideBlockBytes = 32;
inline constexpr std::ptrdiff_t kWidestBlockBytes = 64;

namespace detail {
extern std::atomic<std::ptrdiff_t> blockBytesOn;
}  // namespace detail

// The widest blocks the loops are to take: from the start, the widest the processor has. Read
// once for every search of a text, so it is inline.
inline std::ptrdiff_t blockBytes() noexcept {
  return detail::blockBytesOn.load(std::memory_order_relaxed);
}

// The widest blocks this processor has.
std::ptrdiff_t processorBlockBytes() noexcept;

// Makes the loops take blocks of at most `bytes` (16, 32 or 64), so that the narrower loops can
// be tried on a processor that has wider ones; returns false, changing nothing, where the
// processor has no blocks that wide.
bool useBlockBytes(std::ptrdiff_t bytes) noexcept;

}  // namespace isci
