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

}  // namespace

std::string buildConnectionString(const ConnectionSettings& settings) {
  std::string out;
  if (!settings.userName.empty()) out += "UID=" + credential(settings.userName) + ";";
  if (!settings.password.empty()) out += "PWD=" + credential(settings.password) + ";";
  if (!settings.driver.empty()) out += "DRIVER=" + settings.driver + ";";
  for (const std::string& attribute : settings.attributes) out += attribute + ";";
  return out;
}

}  // namespace odbc
