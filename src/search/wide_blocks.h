#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define ISCI_WIDE_BLOCKS 1
#endif

namespace isci {

// True while the loops that take 32 bytes at a time (AVX2) are to be used: from the start where
// the processor has them.
bool wideBlocks() noexcept;

// Turns the 32-byte loops of the term search and of the line counting on or off, so that the
// 16-byte ones can be tried on a processor that has both; returns false, changing nothing, where
// there are only the latter.
bool useWideScreen(bool on) noexcept;

}  // namespace isci
