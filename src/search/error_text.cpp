/*
 * Turns an exception into display lines, taking several from a DatabaseFailure and otherwise just
 * what().
 */
#include "search/error_text.h"

#include "search/search_error.h"

namespace isci {

std::string withClosingPeriod(std::string_view message) {
  std::string text(message);
  // Compared unsigned, so a message ending in a byte from 0x80 up, such as a UTF-8 letter, gets
  // its period too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
    text.push_back('.');
  return text;
}

std::vector<std::string> errorLines(const std::exception& error) {
  const auto* failure = dynamic_cast<const DatabaseFailure*>(&error);
  std::vector<std::string> lines =
      failure ? failure->messages() : std::vector{std::string(error.what())};
  for (std::string& line : lines) line = withClosingPeriod(line);
  return lines;
}

}  // namespace isci
