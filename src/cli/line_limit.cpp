#include "cli/line_limit.h"

namespace isci {

Next LineLimit::addFound(const FoundLine& found) {
  if (found_ >= max_) return Next::Stop;
  const Next next = sink_.addFound(found);
  return ++found_ >= max_ ? Next::Stop : next;
}

}  // namespace isci
