/*
 * Keeps one ODBC environment for the whole process in a function-local static, filled on first
 * use.
 */
#include "odbc/environment.h"

#include <sqlext.h>

#include "odbc/check.h"
#include "odbc/handle.h"

namespace odbc {

namespace {

Handle& processEnvironment() {
  static Handle env;
  return env;
}

}  // namespace

SQLHENV environment() {
  Handle& env = processEnvironment();
  if (!env) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h), SQL_HANDLE_ENV, h, nullptr);
    // Owned before the version is set, so a throwing check frees the handle and leaves env empty
    // for a later call to retry.
    Handle owned(SQL_HANDLE_ENV, h);
    check(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, h, nullptr);
    env = std::move(owned);
  }
  return env.get();
}

void releaseEnvironment() noexcept { processEnvironment().reset(); }

}  // namespace odbc
