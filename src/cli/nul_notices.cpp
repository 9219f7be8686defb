/*
 * Turns each cut into one line on `err_`, led by `lead_`; the cut itself is not passed on to the
 * inner sink.
 */
#include "cli/nul_notices.h"

namespace isci {

std::string nulCutText(std::string_view key, std::size_t offset) {
  std::string text(key);
  text += ": the text ends at a NUL byte at offset ";
  text += std::to_string(offset);
  text += "; the rest of the value was not searched";
  return text;
}

void NulNotices::addNulCut(const NulCut& cut) {
  std::fprintf(err_, "%s%s\n", lead_.c_str(), nulCutText(cut.key, cut.offset).c_str());
}

}  // namespace isci
