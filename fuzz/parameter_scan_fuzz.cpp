// The parameter scan over arbitrary statement texts, checked against a reference that follows
// the rule character by character. Any difference stops the run as a crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "odbc/errors.h"
#include "odbc/parameter_scan.h"

namespace {

bool nameChar(char c) {
  return std::strchr("0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_", c) &&
         c != '\0';
}

// Nothing when the scan must refuse the text, otherwise what reaches the driver.
std::optional<std::string> reference(const std::string& sql) {
  std::string out;
  bool literal = false;
  std::size_t i = 0;
  while (i < sql.size()) {
    if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
      out += "''";  // two quotes side by side: copied, the state stays
      i += 2;
    } else if (sql[i] == '\'') {
      literal = !literal;
      out += '\'';
      ++i;
    } else if (sql[i] == ':' && !literal) {
      std::size_t j = i + 1;
      while (j < sql.size() && nameChar(sql[j])) ++j;
      if (j == i + 1) return std::nullopt;
      out += '?';
      i = j;
    } else {
      out += sql[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string sql(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> sent;
  try {
    sent = odbc::scanParameters(sql);
  } catch (const odbc::PackError& e) {
    if (std::strcmp(e.what(), odbc::kInvalidParameterToken) != 0) {
      std::fprintf(stderr, "parameter_scan_fuzz: unexpected message %s\n", e.what());
      std::abort();
    }
  }
  if (sent != reference(sql)) {
    std::fprintf(stderr, "parameter_scan_fuzz: the scan and the reference differ\n");
    std::abort();
  }
  return 0;
}
