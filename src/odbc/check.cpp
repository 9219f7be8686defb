/*
 * Gathers the diagnostic records that a failed call left on its handle and throws them as one
 * DriverError. It has to run before another ODBC call on that handle, which would replace them.
 */
#include "odbc/check.h"

#include <cstring>
#include <vector>

#include "odbc/errors.h"

namespace odbc {

namespace {

std::vector<DiagRecord> readDiagRecords(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<DiagRecord> records;
  SQLRETURN rc = SQL_NO_DATA;
  for (SQLSMALLINT n = 1;; ++n) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR text[256] = {};  // a record's text is read up to 255 bytes
    SQLSMALLINT textLength = 0;
    rc = SQLGetDiagRec(handleType, handle, n, state, &native, text, sizeof text, &textLength);
    if (!succeeded(rc)) break;
    records.push_back({reinterpret_cast<const char*>(state), native,
                       std::string(reinterpret_cast<const char*>(text),
                                   strnlen(reinterpret_cast<const char*>(text), 255))});
  }
  // SQL_NO_DATA means the records simply ran out. Any other code means the reading itself failed,
  // so a placeholder follows whatever was read, and the list is never empty.
  if (records.empty() || rc != SQL_NO_DATA)
    records.push_back({std::string(), 0, "Unable to Retrieve ODBC Error"});
  return records;
}

}  // namespace

void throwDriverError(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const void* origin) {
  throw DriverError(rc, readDiagRecords(handleType, handle), origin);
}

}  // namespace odbc
