#include "odbc/connection_string.h"

#include <string_view>

namespace odbc {

namespace {

// True when `value` cannot go as typed: a ";" would end it, a leading "{" would open braces,
// and where the driver decodes an unbraced value, "+" and "%" would change.
bool needsBraces(std::string_view value, const ValueReading& reading) {
  return value.find(';') != std::string_view::npos || value.starts_with('{') ||
         (reading.urlDecoded && value.find_first_of("+%") != std::string_view::npos);
}

// Returns `value` as it goes after "KEY=" to a driver that reads it as `reading` says.
std::string carried(std::string_view value, const ValueReading& reading) {
  if (!needsBraces(value, reading)) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out.push_back(c);
    if (c == '}' && reading.doubledBrace) out.push_back('}');
  }
  out.push_back('}');
  return out;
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

// Braces that the driver would keep, read in another place than the driver manager does, or
// end early, would hand the driver something other than what was typed; where the driver
// manager and the driver part ways, an element of the user's text could also be read as a
// keyword of its own (FreeTDS's DumpFile=, a second DRIVER=).
std::string valueFault(std::string_view value, DriverKind kind, LoginElement element) {
  const ValueReading reading = valueReading(kind, element);
  if (!needsBraces(value, reading)) return {};
  const std::string driver(driverKindName(kind));
  const bool semicolon = value.find(';') != std::string_view::npos;
  const std::string what = (semicolon ? R"(";")" : R"(a "{" at the start)") +
                           std::string(" cannot reach ") + driver + " whole: ";
  if (!reading.braces && semicolon) return what + R"(it ends every value at ";".)";
  if (!reading.braces)
    return what + "the driver manager would read braces there, and the driver does not.";
  if (reading.keepsBraces) return what + "it would keep the braces that carry it.";
  if (!reading.doubledBrace && value.find('}') != std::string_view::npos)
    return R"("}" cannot reach )" + driver +
           R"( whole in a value that holds ";" or begins with "{": it reads no "}}" there.)";
  return {};
}

std::string buildConnectionString(const ConnectionSettings& settings) {
  const auto value = [&](const std::string& text, LoginElement element) {
    return carried(text, valueReading(settings.driverKind, element));
  };
  std::string out;
  if (!settings.userName.empty())
    out += "UID=" + value(settings.userName, LoginElement::User) + ";";
  if (!settings.password.empty())
    out += "PWD=" + value(settings.password, LoginElement::Password) + ";";
  if (!settings.driver.empty()) out += "DRIVER=" + settings.driver + ";";
  out += "SERVER=" + settings.server + ";";
  out += "DATABASE=" + value(settings.database, LoginElement::Database) + ";";
  return out;
}

}  // namespace odbc
