#include "odbc/parameter_scan.h"

#include "odbc/errors.h"

namespace odbc {

namespace {

bool isNameChar(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' ||
         c == '_';
}

}  // namespace

std::string scanParameters(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  bool inLiteral = false;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '\'') {
      // A doubled quote is an escaped quote and leaves the literal state as it was.
      if (i + 1 < sql.size() && sql[i + 1] == '\'') {
        out += "''";
        ++i;
      } else {
        inLiteral = !inLiteral;
        out.push_back(c);
      }
    } else if (c == ':' && !inLiteral) {
      size_t end = i + 1;
      while (end < sql.size() && isNameChar(sql[end])) ++end;
      if (end == i + 1) throw PackError(kInvalidParameterToken);
      out.push_back('?');
      i = end - 1;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace odbc
