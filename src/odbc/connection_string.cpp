#include "odbc/connection_string.h"

#include <string_view>

namespace odbc {

namespace {

// Returns `value` as a braced connection-string value: "{" + value with "}" doubled + "}".
std::string bracedValue(std::string_view value) {
  std::string out = "{";
  for (char c : value) {
    out.push_back(c);
    if (c == '}') out.push_back('}');
  }
  out.push_back('}');
  return out;
}

// A ";" would end the element and a leading "{" would start a braced value, so either
// would hand the driver something other than what the operator typed.
std::string credential(const std::string& value) {
  const bool needsBraces = value.find(';') != std::string::npos || value.front() == '{';
  return needsBraces ? bracedValue(value) : value;
}

// Returns `piece` in double quotes, as an error names it.
std::string quoted(std::string_view piece) {
  std::string text = "\"";
  return text.append(piece).append("\"");
}

// The position of the "}" that closes the braced value opening at `open`, where "}}" stands for
// one "}", or npos when the text ends first.
std::size_t closingBrace(std::string_view text, std::size_t open) {
  std::size_t at = open + 1;
  while ((at = text.find('}', at)) != std::string_view::npos && at + 1 < text.size() &&
         text[at + 1] == '}')
    at += 2;
  return at;
}

}  // namespace

// Read as the driver manager and the drivers read a connection string: a value that begins
// with "{" runs to its closing "}", any other value to the next ";", and the next element's
// keyword to its "=". Braces anywhere else are plain characters and reach the driver as typed.
std::string braceFault(std::string_view text) {
  std::size_t value = 0;
  while (value < text.size()) {
    std::size_t end = 0;
    if (text[value] == '{') {
      const std::size_t close = closingBrace(text, value);
      if (close == std::string_view::npos)
        return quoted(text.substr(value)) +
               " opens a value with \"{\" but has no \"}\" to close it.";
      end = close + 1;
      if (end < text.size() && text[end] != ';')
        return quoted(text.substr(value, text.find(';', end) - value)) +
               " has text after the \"}\" that closes its value; inside braces, write \"}\" as "
               "\"}}\".";
    } else {
      end = text.find(';', value);
      if (end == std::string_view::npos) break;
    }
    const std::size_t equals = text.find('=', end);
    if (equals == std::string_view::npos) break;
    value = equals + 1;
  }
  return {};
}

std::string buildConnectionString(const ConnectionSettings& settings) {
  std::string out;
  if (!settings.userName.empty()) out += "UID=" + credential(settings.userName) + ";";
  if (!settings.password.empty()) out += "PWD=" + credential(settings.password) + ";";
  if (!settings.driver.empty()) out += "DRIVER=" + settings.driver + ";";
  for (const std::string& attribute : settings.attributes) out += attribute + ";";
  return out;
}

}  // namespace odbc
