#include "cli/colors.h"

#include <cstring>

namespace isci {

void appendPainted(std::string& out, std::string_view sgr, std::string_view text) {
  if (text.empty()) return;
  // Each piece ends with the colour off and then the rest of the screen line erased, so that
  // a line the terminal wraps shows no colour past the text.
  out.append("\33[").append(sgr).append("m\33[K").append(text).append("\33[m\33[K");
}

bool colorWanted(ColorWhen when, bool outputIsTerminal, const char* term, const char* noColor) {
  switch (when) {
    case ColorWhen::Always:
      return true;
    case ColorWhen::Never:
      return false;
    case ColorWhen::Auto:
      break;
  }
  if (noColor && *noColor) return false;
  return outputIsTerminal && term && std::strcmp(term, "dumb") != 0;
}

}  // namespace isci
