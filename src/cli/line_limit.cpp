/*
 * Counts found lines across rows and turns the sink's answer into a stop at the limit.
 */
#include "cli/line_limit.h"

namespace isci {

Next LineLimit::addFound(const FoundLine& found) {
  if (found_ >= max_) return Next::Stop;
  const Next next = sink_.addFound(found);
  if (++found_ < max_) return next;
  return next == Next::Line ? Next::StopAfterContext : Next::Stop;
}

}  // namespace isci
