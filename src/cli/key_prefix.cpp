#include "cli/key_prefix.h"

namespace isci {

Next KeyPrefixSink::addFound(const FoundLine& found) {
  key_.assign(prefix_);
  key_ += found.key;
  return inner_.addFound({found.row, key_, found.number, found.line, found.matcher});
}

}  // namespace isci
