#include "search/wide_blocks.h"

#include <atomic>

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

std::atomic<bool> wide{processorHasAvx2()};

}  // namespace

bool wideBlocks() noexcept { return wide.load(std::memory_order_relaxed); }

bool useWideScreen(bool on) noexcept {
  if (!processorHasAvx2()) return false;
  wide.store(on, std::memory_order_relaxed);
  return true;
}

}  // namespace isci
