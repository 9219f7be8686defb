#pragma once

#include <string>
#include <string_view>

namespace odbc {

// The drivers whose ways this layer knows; any other is taken to follow ODBC's rules.
enum class DriverKind { FreeTDS, psqlODBC, SQLite, Other };

// The connection-string elements whose values the user types, apart from the server.
enum class LoginElement { User, Password, Database };

// How a driver reads the value of one element, as found by trying each. A value that does not
// begin with "{" runs to the next ";" for every driver and for unixODBC's driver manager, which
// reads the string first (to find DRIVER=) and hands it on unchanged.
struct ValueReading {
  bool braces;        // a value that begins with "{" runs to a closing "}", ";" included
  bool keepsBraces;   // those braces stay part of the value
  bool doubledBrace;  // "}}" inside braces is one "}"
  bool urlDecoded;    // outside braces, "+" is read as a blank and "%XX" as the byte XX
};

// How a driver of `kind` reads the value of `element`.
ValueReading valueReading(DriverKind kind, LoginElement element);

// The kind of the driver library at `path`, told by its file name.
DriverKind driverKindOfLibrary(std::string_view path);

// The kind of the driver registered as `driver` in unixODBC's odbcinst.ini, read through
// libodbcinst and so without an ODBC call; Other when none is registered under that name.
DriverKind registeredDriverKind(const std::string& driver);

// The driver's name as the tool's messages give it.
std::string_view driverKindName(DriverKind kind);

}  // namespace odbc
