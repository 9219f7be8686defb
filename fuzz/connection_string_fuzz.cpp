// The connection-string builder over arbitrary logins, passwords, servers and databases. The
// string is parsed back with ODBC's rules (elements split at ";", the keyword up to the first
// "=", a value in braces running to a single "}" with "}}" standing for one "}", the first of
// repeated keywords counting), and must give back every value that the string can carry:
//  - the login, the password and the database always, since for a driver that follows ODBC's
//    rules the builder braces them where needed;
//  - the server when it holds no ";" and does not begin with "{": the server box is sent as
//    typed so that it can carry further elements, and such a value does;
//  - a grammatical string whenever the brace check lets the server through.
// No value holding a NUL byte can be carried: the string goes to the driver NUL-terminated.

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "odbc/connection_string.h"

namespace {

using Elements = std::map<std::string, std::string>;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Nothing when the string breaks the grammar (an unclosed brace, text after a closing brace).
std::optional<Elements> parse(const std::string& s) {
  Elements out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t end = s.find(';', i);
    const std::size_t eq = s.find('=', i);
    if (eq == std::string::npos || (end != std::string::npos && end < eq)) {
      // An element without "=": nothing to read, skip it.
      i = end == std::string::npos ? s.size() : end + 1;
      continue;
    }
    const std::string key = upper(s.substr(i, eq - i));
    std::string value;
    i = eq + 1;
    if (i < s.size() && s[i] == '{') {
      for (++i;; ++i) {
        if (i >= s.size()) return std::nullopt;
        if (s[i] != '}') {
          value += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == '}') {
          value += '}';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      if (i < s.size() && s[i] != ';') return std::nullopt;
      if (i < s.size()) ++i;
    } else {
      const std::size_t stop = s.find(';', i);
      value = s.substr(i, stop == std::string::npos ? std::string::npos : stop - i);
      i = stop == std::string::npos ? s.size() : stop + 1;
    }
    out.emplace(key, value);  // keeps the first of repeated keywords
  }
  return out;
}

bool carriedAsTyped(const std::string& value) {
  return value.find(';') == std::string::npos && (value.empty() || value.front() != '{');
}

void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "connection_string_fuzz: %s in [%s]\n", what, text.c_str());
  std::abort();
}

std::string valueOf(const Elements& elements, const char* key) {
  const auto it = elements.find(key);
  return it == elements.end() ? std::string() : it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  odbc::ConnectionSettings settings;
  settings.driver = "SQL Server";
  settings.userName = in.ConsumeRandomLengthString(24);
  settings.password = in.ConsumeRandomLengthString(24);
  const std::string server = in.ConsumeRandomLengthString(24);
  const std::string database = in.ConsumeRemainingBytesAsString();
  settings.server = server;
  settings.database = database;
  const std::string text = odbc::buildConnectionString(settings);

  for (const std::string* value : std::initializer_list<const std::string*>{
           &settings.userName, &settings.password, &server, &database})
    if (value->find('\0') != std::string::npos) return 0;

  const bool placeCarried = carriedAsTyped(server);
  const bool bracesPass = odbc::braceFault(server).empty();
  const std::optional<Elements> elements = parse(text);
  if (!elements) {
    if (placeCarried) fail("the string breaks the grammar", text);
    if (bracesPass) fail("a server the brace check lets through breaks the grammar", text);
    return 0;
  }
  using odbc::LoginElement;
  using Value = std::pair<const std::string*, LoginElement>;
  for (const auto& [value, element] : {Value{&settings.userName, LoginElement::User},
                                       Value{&settings.password, LoginElement::Password},
                                       Value{&settings.database, LoginElement::Database}})
    if (!odbc::valueFault(*value, odbc::DriverKind::Other, element).empty())
      fail("a value is refused for a driver that follows ODBC's rules", text);
  // The login and password come first, so a later element named alike never overrides them.
  if (!settings.userName.empty() && valueOf(*elements, "UID") != settings.userName)
    fail("the login comes back changed", text);
  if (!settings.password.empty() && valueOf(*elements, "PWD") != settings.password)
    fail("the password comes back changed", text);
  if (valueOf(*elements, "DRIVER") != "SQL Server") fail("the driver comes back changed", text);
  if (!placeCarried) return 0;
  if (settings.userName.empty() && elements->count("UID")) fail("a login appears", text);
  if (settings.password.empty() && elements->count("PWD")) fail("a password appears", text);
  if (!elements->count("SERVER") || valueOf(*elements, "SERVER") != server)
    fail("the server comes back changed", text);
  if (!elements->count("DATABASE") || valueOf(*elements, "DATABASE") != database)
    fail("the database comes back changed", text);
  return 0;
}
