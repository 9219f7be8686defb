#include "odbc/connect_hints.h"

#include <algorithm>
#include <optional>

namespace odbc {

namespace {

// A message of FreeTDS's client library, by its number (the native code) and the SQLSTATE its
// ODBC driver gives it. FreeTDS's words name "Adaptive Server" whatever the server, and say
// nothing of the value that caused them.
struct FreeTdsCode {
  std::string_view sqlState;
  SQLINTEGER native;
};

// No server was reached: nothing answered at the host and port, or there was no port to try.
constexpr FreeTdsCode kNotReached{"08S01", 20009};
// The host is no name the resolver knows.
constexpr FreeTdsCode kUnknownHost{"01000", 20013};
// A server answered, and the connection ended before the login was accepted.
constexpr FreeTdsCode kConnectionFailed{"01000", 20002};

bool gave(const std::vector<DiagRecord>& records, FreeTdsCode code) {
  return std::any_of(records.begin(), records.end(), [code](const DiagRecord& r) {
    return r.sqlState == code.sqlState && r.nativeError == code.native &&
           r.message.starts_with("[FreeTDS]");
  });
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Compared as FreeTDS compares keywords and the values it knows: without regard to case.
bool sameWord(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + ('a' - 'A') : x) ==
           (y >= 'A' && y <= 'Z' ? y + ('a' - 'A') : y);
  });
}

// The host as FreeTDS reads it from the server value: up to the first ";", after which the
// elements typed with it follow.
std::string_view hostOf(std::string_view server) {
  return trimmed(server.substr(0, server.find(';')));
}

// The value of the element `key` among those typed after the host, if one is there.
std::optional<std::string_view> elementOf(std::string_view server, std::string_view key) {
  for (std::size_t at = server.find(';'); at != std::string_view::npos;) {
    const std::size_t next = server.find(';', at + 1);
    const std::string_view element =
        server.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
    const std::size_t equals = element.find('=');
    if (equals != std::string_view::npos && sameWord(trimmed(element.substr(0, equals)), key))
      return trimmed(element.substr(equals + 1));
    at = next;
  }
  return std::nullopt;
}

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

std::string needsHostPort(std::string_view example) {
  return "FreeTDS needs host,port, e.g. " + std::string(example) + ".";
}

// Windows clients take these for the local server's shared memory; FreeTDS looks them up as
// host names.
bool namesLocalServer(std::string_view host) { return sameWord(host, "(local)") || host == "."; }

}  // namespace

// Each mistake is told by FreeTDS's codes and then by what was typed: the same codes come from
// a closed port or an unknown host, which no line here would help.
std::string connectHint(const std::vector<DiagRecord>& records, std::string_view server,
                        std::string_view user) {
  const std::string_view host = hostOf(server);
  if (gave(records, kUnknownHost)) {
    // The name without the port or instance that FreeTDS takes off it.
    if (const std::string_view name = host.substr(0, host.find_first_of(",\\"));
        namesLocalServer(name))
      return "FreeTDS does not know " + quoted(name) + " as this machine; " +
             needsHostPort("localhost,1433");
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
      std::string example(host);
      example[colon] = ',';
      return "FreeTDS takes " + quoted(host) + " for a host name; " + needsHostPort(example);
    }
  }
  // Without a port FreeTDS's ODBC driver tries none, unless an instance name is there to ask the
  // server's browser service for one.
  if (gave(records, kNotReached) && !host.empty() &&
      host.find_first_of(",\\") == std::string_view::npos && !elementOf(server, "Port"))
    return quoted(host) + " gives no port, and FreeTDS has no default one; " +
           needsHostPort(std::string(host) + ",1433");
  if (gave(records, kConnectionFailed)) {
    // FreeTDS then tries Kerberos, which a machine without a ticket for the server refuses.
    if (user.empty())
      return "No user name was given, so FreeTDS tried a Kerberos login; give a SQL Server login "
             "name and its password.";
    if (const auto encryption = elementOf(server, "Encryption");
        encryption && sameWord(*encryption, "off"))
      return "The server requires encryption, which Encryption=off refuses; leave that out, or "
             "write Encryption=require.";
  }
  return {};
}

}  // namespace odbc
