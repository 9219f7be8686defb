#include "app/heap_growth.h"

#include <malloc.h>

namespace isci {

namespace {

// As large as a thread's heap can be, so that a new one is usable whole at once.
constexpr int kHeapPadding = 64 << 20;

}  // namespace

void growHeapsInLargeSteps() noexcept {
#ifdef M_TOP_PAD
  // A thread's heap is otherwise made usable a page or so at a time, a system call each time. A
  // driver that loads the whole result before it hands over the first row (SQLite's without
  // StepAPI) then took a fifth longer to run the statement on the search's thread than with the
  // main heap. One heap for every thread would do as well there, but the search's thread and the
  // pane then wait on each other's allocations.
  mallopt(M_TOP_PAD, kHeapPadding);
#endif
}

}  // namespace isci
