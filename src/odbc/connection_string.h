#pragma once

#include <string>
#include <string_view>

#include "odbc/driver_kind.h"

namespace odbc {

// What goes into a driver connection string. A search never names a data source: the driver,
// the server and the database say everything.
struct ConnectionSettings {
  std::string userName;
  std::string password;
  std::string driver;
  DriverKind driverKind = DriverKind::Other;  // how the driver reads the values below
  std::string server;    // sent as typed, so that it can carry further elements
  std::string database;  // sent after the server
};

// Builds the string for SQLDriverConnect. An empty login or password is left out. The login,
// the password and the database go as typed where the driver reads them so, and otherwise in
// braces as the driver reads them; a value that valueFault refuses would not arrive whole, and
// is the caller's to refuse first.
std::string buildConnectionString(const ConnectionSettings& settings);

// Empty when `value`, given for `element`, reaches a driver of `kind` whole; otherwise what
// stands in the way, naming the character but never the value (it may be a password).
std::string valueFault(std::string_view value, DriverKind kind, LoginElement element);

// Empty when `text`, sent as typed after "KEY=", leaves every value it opens with "{" closed by
// a "}" that ends the element; otherwise what is wrong, naming the piece of `text` concerned.
std::string braceFault(std::string_view text);

}  // namespace odbc
