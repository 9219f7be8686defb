#include "search/wide_blocks.h"

namespace isci {

namespace {

bool processorHasAvx2() noexcept {
#if ISCI_WIDE_BLOCKS
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

std::atomic<bool> detail::wideBlocksOn{processorHasAvx2()};

bool useWideBlocks(bool on) noexcept {
  if (!processorHasAvx2()) return false;
  detail::wideBlocksOn.store(on, std::memory_order_relaxed);
  return true;
}

}  // namespace isci
