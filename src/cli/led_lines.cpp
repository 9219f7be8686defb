/*
 * Splits records at line breaks and joins the non-empty lines into one text, each with its lead.
 */
#include "cli/led_lines.h"

namespace isci {

std::string ledLines(std::string_view lead, const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& record : records) {
    std::string_view rest = record;
    while (!rest.empty()) {
      const std::size_t end = rest.find_first_of("\r\n");
      const std::string_view line = rest.substr(0, end);
      // A "\r\n" pair leaves an empty line between its two characters, dropped here.
      if (!line.empty()) out.append(lead).append(line).push_back('\n');
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  return out;
}

}  // namespace isci
