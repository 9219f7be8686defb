/*
 * Runs SQL straight through the ODBC driver manager, on a new connection for each call.
 * withConnection owns the environment and connection handles and lends the connection to a
 * callable, which does the statement work and returns an error text, empty for success. That text
 * becomes a std::runtime_error only after the handles are freed, so the callable should return its
 * failures and not throw them.
 */
#include "support/raw_odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Reads the first diagnostic record only. The buffers start zeroed, so they are valid strings even
// when there is no record to read.
std::string diag(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[6] = {}, text[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &length);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(text);
}

}  // namespace

namespace {

// Connects, runs `work` on the connection and always disconnects; throws what work reported.
template <typename Work>
void withConnection(const std::string& connectionString, Work work) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The version has to be set before a connection handle is allocated on the environment, or the
  // driver manager refuses the allocation.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string error;
  SQLCHAR out[1024];
  SQLSMALLINT outLength = 0;
  SQLRETURN rc = SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectionString.c_str(), SQL_NTS, out,
                                  sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    error = "connect: " + diag(SQL_HANDLE_DBC, dbc);
  } else {
    error = work(dbc);
    SQLDisconnect(dbc);
  }
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  if (!error.empty()) throw std::runtime_error(error);
}

}  // namespace

void rawExec(const std::string& connectionString, const std::vector<std::string>& statements) {
  withConnection(connectionString, [&](SQLHDBC dbc) {
    std::string error;
    for (const std::string& sql : statements) {
      SQLHSTMT stmt = SQL_NULL_HSTMT;
      SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
      SQLRETURN rc =
          SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), static_cast<SQLINTEGER>(sql.size()));
      // SQL_NO_DATA is how ODBC 3 reports an update or delete that touched no rows, so it is no
      // failure.
      if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        error = sql.substr(0, 200) + ": " + diag(SQL_HANDLE_STMT, stmt);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt);
      // The first failure ends the run; under ODBC's default autocommit the statements before it
      // stay done.
      if (!error.empty()) break;
    }
    return error;
  });
}

void rawExecWithTexts(const std::string& connectionString, const std::string& sql,
                      const std::vector<std::optional<std::string>>& texts) {
  withConnection(connectionString, [&](SQLHDBC dbc) {
    std::string error;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    // The driver reads the bound lengths at execution, not at binding, so the vector gets its full
    // size first: growing it later could move the elements.
    std::vector<SQLLEN> lengths(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      lengths[i] = texts[i] ? static_cast<SQLLEN>(texts[i]->size()) : SQL_NULL_DATA;
      // The column size is one above the byte count, so it is never 0: "abc" gives 4, an empty
      // text or NULL gives 1.
      SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                       SQL_LONGVARCHAR, texts[i] ? texts[i]->size() + 1 : 1, 0,
                       texts[i] ? const_cast<char*>(texts[i]->data()) : nullptr, 0, &lengths[i]);
    }
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
      error = sql.substr(0, 200) + ": " + diag(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return error;
  });
}

std::optional<std::string> rawScalar(const std::string& connectionString, const std::string& sql) {
  std::optional<std::string> value;
  withConnection(connectionString, [&](SQLHDBC dbc) {
    std::string error;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS);
    // rc passes from step to step, so an empty result ends as SQL_NO_DATA, which skips the read
    // and leaves the value unset without an error.
    if (SQL_SUCCEEDED(rc)) rc = SQLFetch(stmt);
    if (SQL_SUCCEEDED(rc)) {
      // Holds 1023 bytes and the terminator; a longer value comes back cut, with
      // SQL_SUCCESS_WITH_INFO, which counts as success here.
      char text[1024] = {};
      SQLLEN length = 0;
      rc = SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof text, &length);
      if (SQL_SUCCEEDED(rc) && length != SQL_NULL_DATA) value = text;
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
      error = sql.substr(0, 200) + ": " + diag(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return error;
  });
  return value;
}

}  // namespace testsupport
