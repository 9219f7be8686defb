#pragma once

#include <atomic>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#define ISCI_WIDE_BLOCKS 1
#endif

namespace isci {

// The bytes one AVX2 block holds.
inline constexpr std::ptrdiff_t kWideBlockBytes = 32;

namespace detail {
extern std::atomic<bool> wideBlocksOn;
}  // namespace detail

// True while the loops that take 32 bytes at a time (AVX2) are to be used: from the start where
// the processor has them. Read once for every search of a text, so it is inline.
inline bool wideBlocks() noexcept { return detail::wideBlocksOn.load(std::memory_order_relaxed); }

// Turns the 32-byte loops of the term search and of the line counting on or off, so that the
// 16-byte ones can be tried on a processor that has both; returns false, changing nothing, where
// there are only the latter.
bool useWideBlocks(bool on) noexcept;

}  // namespace isci
