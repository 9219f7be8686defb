#include "odbc/connection.h"

#include <algorithm>
#include <utility>

#include "odbc/check.h"
#include "odbc/driver_missing.h"
#include "odbc/environment.h"
#include "odbc/errors.h"
#include "odbc/statement.h"

namespace odbc {

namespace {

// The cursor library and isolation level every connection works with.
constexpr SQLULEN kCursorLibrary = SQL_CUR_USE_DRIVER;
constexpr SQLUINTEGER kIsolationLevel = SQL_TXN_READ_COMMITTED;

}  // namespace

Connection::Connection(std::string driver) { settings.driver = std::move(driver); }

Connection::~Connection() { release(); }

void Connection::detach(Statement* statement) noexcept {
  statements_.erase(std::remove(statements_.begin(), statements_.end(), statement),
                    statements_.end());
}

void Connection::open() {
  if (connected_) return;
  SQLHENV env = environment();
  if (!dbc_) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &h), SQL_HANDLE_ENV, env, this);
    dbc_ = Handle(SQL_HANDLE_DBC, h);
  }
  SQLHDBC dbc = dbc_.get();
  // Read first and set only where it differs: the calls a driver sees, and their order, are
  // part of what the tool promises, and the trace tests pin them.
  SQLULEN cursors = 0;
  check(SQLGetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, &cursors, 0, nullptr), SQL_HANDLE_DBC, dbc,
        this);
  if (cursors != kCursorLibrary)
    check(SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS,
                            reinterpret_cast<SQLPOINTER>(kCursorLibrary), 0),
          SQL_HANDLE_DBC, dbc, this);

  if (loginTimeout)
    check(SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(*loginTimeout)), 0),
          SQL_HANDLE_DBC, dbc, this);

  std::string text = buildConnectionString(settings);
  SQLCHAR completed[256];  // the driver's completed string is not used
  SQLSMALLINT completedLength = 0;
  try {
    if (onLogin) onLogin(true);
    const SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, completed,
                         sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    if (onLogin) onLogin(false);
    check(rc, SQL_HANDLE_DBC, dbc, this);
  } catch (DriverError& error) {
    // The driver manager's words name a library, not the registration that is missing.
    if (driverNotRegistered(error, settings.driver))
      error.addNote(driverNotRegisteredNote(settings.driver));
    throw;
  }
  connected_ = true;

  // As above; a driver that cannot tell its level is left at it.
  SQLUINTEGER isolation = 0;
  if (succeeded(SQLGetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION, &isolation, 0, nullptr)) &&
      isolation != kIsolationLevel)
    check(SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kIsolationLevel)), 0),
          SQL_HANDLE_DBC, dbc, this);
}

std::string Connection::dbmsName() {
  SQLHDBC dbc = dbc_.get();
  // Server names are a few words; a longer one would come cut, which is enough to tell it.
  SQLCHAR name[256];
  SQLSMALLINT length = 0;
  check(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length), SQL_HANDLE_DBC, dbc, this);
  const auto size = std::clamp<SQLSMALLINT>(length, 0, sizeof name - 1);
  return std::string(reinterpret_cast<const char*>(name), static_cast<std::size_t>(size));
}

void Connection::close() {
  if (!connected_) return;
  for (Statement* statement : statements_) statement->freeHandle();
  check(SQLDisconnect(dbc_.get()), SQL_HANDLE_DBC, dbc_.get(), this);
  connected_ = false;
}

void Connection::release() noexcept {
  for (Statement* statement : statements_) statement->freeHandle();
  if (connected_) SQLDisconnect(dbc_.get());
  connected_ = false;
  dbc_.reset();
}

void Connection::discardError(const std::exception& error) noexcept {
  const auto* driverError = dynamic_cast<const DriverError*>(&error);
  if (driverError && driverError->origin() == this && driverError->isCommunicationFailure())
    release();
}

}  // namespace odbc
