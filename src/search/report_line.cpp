#include "search/report_line.h"

#include <charconv>

namespace isci {

namespace {

bool isBlankOrControl(char c) noexcept { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string_view displayText(std::string_view line) noexcept {
  size_t first = 0;
  size_t last = line.size();
  while (first < last && isBlankOrControl(line[first])) ++first;
  while (last > first && isBlankOrControl(line[last - 1])) --last;
  return line.substr(first, last - first);
}

void appendReportLine(std::string& out, std::string_view key, std::size_t lineNumber,
                      std::string_view line) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, lineNumber);
  (void)ec;  // 24 digits hold any size_t
  out.append(key);
  out.append(kLineNumberSeparator);
  out.append(digits, end);
  out.append(kTextSeparator);
  out.append(displayText(line));
}

std::string reportLine(std::string_view key, std::size_t lineNumber, std::string_view line) {
  std::string out;
  appendReportLine(out, key, lineNumber, line);
  return out;
}

}  // namespace isci
