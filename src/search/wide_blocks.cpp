#include "search/wide_blocks.h"

namespace isci {

std::ptrdiff_t processorBlockBytes() noexcept {
#if ISCI_WIDE_BLOCKS
  // Checks the operating system's support for the registers too, not only the instructions.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return kWidestBlockBytes;
  if (__builtin_cpu_supports("avx2")) return kWideBlockBytes;
#endif
  return kNarrowBlockBytes;
}

std::atomic<std::ptrdiff_t> detail::blockBytesOn{processorBlockBytes()};

bool useBlockBytes(std::ptrdiff_t bytes) noexcept {
  const bool known =
      bytes == kNarrowBlockBytes || bytes == kWideBlockBytes || bytes == kWidestBlockBytes;
  if (!known || bytes > processorBlockBytes()) return false;
  detail::blockBytesOn.store(bytes, std::memory_order_relaxed);
  return true;
}

}  // namespace isci
