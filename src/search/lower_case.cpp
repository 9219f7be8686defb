/*
 * Folds a copy through the one-character overload, so byte offsets still match the input.
 */
#include "search/lower_case.h"

namespace isci {

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

}  // namespace isci
