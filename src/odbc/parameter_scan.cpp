#include "odbc/parameter_scan.h"

#include "odbc/errors.h"

namespace odbc {

namespace {

bool isNameChar(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' ||
         c == '_';
}

bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks and commas part the items of the lists the boxes fill in.
bool partsItems(char c) noexcept { return isBlank(c) || c == ','; }

// The text around the colon at `colon`, as the operator typed it: from the start of its item to
// the end of the item it starts, or of the next item after blanks, as in ": x".
std::string_view pieceAt(std::string_view sql, std::size_t colon) {
  std::size_t begin = colon;
  while (begin > 0 && !partsItems(sql[begin - 1])) --begin;
  std::size_t next = colon + 1;
  while (next < sql.size() && isBlank(sql[next])) ++next;
  std::size_t end = next;
  while (end < sql.size() && !partsItems(sql[end])) ++end;
  return sql.substr(begin, (end > next ? end : colon + 1) - begin);
}

// The refusal, and a line saying that the scan, not the server, refused the text, and how to
// write it instead: a "::" cast is the usual cause, plain SQL to the server.
[[noreturn]] void refuseToken(std::string_view sql, std::size_t colon) {
  PackError error(kInvalidParameterToken);
  error.addNote("Outside single quotes every \":\" starts a :name parameter, and the one in \"" +
                std::string(pieceAt(sql, colon)) +
                "\" starts none; write a cast as CAST(x AS type) instead of x::type, and put "
                "any other \":\" inside single quotes.");
  throw error;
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
      if (end == i + 1) refuseToken(sql, i);
      out.push_back('?');
      i = end - 1;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace odbc
