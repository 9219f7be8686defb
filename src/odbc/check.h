#pragma once

#include <sql.h>

namespace odbc {

// True for the two return codes that count as success.
inline bool succeeded(SQLRETURN rc) noexcept {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Throws DriverError for the failed `rc` with the diagnostic records of `handle`.
[[noreturn]] void throwDriverError(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                                   const void* origin);

// The single point where ODBC return codes become exceptions: returns on success and
// otherwise throws DriverError with the diagnostic records of `handle`. Inline, since every row
// passes it several times.
inline void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const void* origin) {
  if (!succeeded(rc)) throwDriverError(rc, handleType, handle, origin);
}

// As check, for the calls where SQL_NO_DATA answers rather than fails; returns `rc`.
inline SQLRETURN checkOrNoData(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                               const void* origin) {
  if (rc != SQL_NO_DATA) check(rc, handleType, handle, origin);
  return rc;
}

}  // namespace odbc
