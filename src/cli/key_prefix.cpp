/*
 * Rebuilds found and context lines with a prefixed key and forwards them, handing the inner sink's
 * answer back unchanged.
 */
#include "cli/key_prefix.h"

namespace isci {

Next KeyPrefixSink::addFound(const FoundLine& found) {
  return inner_.addFound({found.row, prefixed(found.key), found.number, found.line, found.matcher});
}

void KeyPrefixSink::addContext(const ContextLine& context) {
  inner_.addContext({context.row, prefixed(context.key), context.number, context.line});
}

std::string_view KeyPrefixSink::prefixed(std::string_view key) {
  // Reuses one buffer, so each call overwrites the previous key.
  key_.assign(prefix_);
  key_ += key;
  return key_;
}

}  // namespace isci
