#pragma once

#include <sql.h>
#include <sqlext.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "odbc/connection_string.h"
#include "odbc/handle.h"

namespace odbc {

class Statement;

// One ODBC connection whose handle is kept from one open to the next. Settings may be
// changed at any time; they take effect at the next open.
class Connection {
 public:
  // A connection that asks for the ODBC driver registered as `driver`.
  explicit Connection(std::string driver);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Closes and frees every bound statement, disconnects and frees the connection handle.
  ~Connection();

  ConnectionSettings settings;

  // The seconds a login may wait for the server (SQL_ATTR_LOGIN_TIMEOUT; 0: no limit), set at
  // every open when given; none leaves the driver's own.
  std::optional<SQLUINTEGER> loginTimeout;

  // Called with true just before the driver is asked to log in, and with false once it has
  // answered, either way; for a watch that ends a login which a driver lets wait on.
  std::function<void(bool started)> onLogin;

  // Connects with the current settings unless already connected; throws DriverError.
  void open();

  // Frees every bound statement's handle and disconnects; does nothing when not connected.
  void close();

  bool connected() const noexcept { return connected_; }

  // The name the connected server gives itself (SQLGetInfo with SQL_DBMS_NAME); throws
  // DriverError.
  std::string dbmsName();

  // Called once a reported error is discarded: releases the connection when the error is a
  // driver error of this connection with an SQLSTATE of class 08.
  void discardError(const std::exception& error) noexcept;

  SQLHDBC handle() const noexcept { return dbc_.get(); }

 private:
  friend class Statement;
  void attach(Statement* statement) { statements_.push_back(statement); }
  void detach(Statement* statement) noexcept;
  // Drops statements, connection and handle after a lost link; reports nothing.
  void release() noexcept;

  Handle dbc_;
  bool connected_ = false;
  std::vector<Statement*> statements_;
};

}  // namespace odbc
