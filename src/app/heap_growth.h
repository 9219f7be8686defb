#pragma once

namespace isci {

// Has the C library's heaps, the search thread's included, grow in large steps; call first thing
// in main(), before any thread starts.
void growHeapsInLargeSteps() noexcept;

}  // namespace isci
