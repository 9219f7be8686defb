#include "odbc/driver_kind.h"

#include <odbcinst.h>

namespace odbc {

// Found by connecting through unixODBC 2.3.11 with values of every shape and reading what each
// server received:
//  - FreeTDS 1.3.17 ends a value that begins with "{" at the first "}" followed by ";" (or
//    ending the string) and drops the outer braces; "}}" stays two characters.
//  - psqlODBC 13.02 finds the end of a braced value as ODBC does, but keeps the braces in the
//    login name and the database; only the password loses them, with "}}" read as "}", and an
//    unbraced password is URL-decoded.
//  - SQLite ODBC 0.9998 reads no braces at all: every value ends at the next ";".
ValueReading valueReading(DriverKind kind, LoginElement element) {
  switch (kind) {
    case DriverKind::FreeTDS:
      return {.braces = true, .keepsBraces = false, .doubledBrace = false, .urlDecoded = false};
    case DriverKind::psqlODBC:
      if (element == LoginElement::Password)
        return {.braces = true, .keepsBraces = false, .doubledBrace = true, .urlDecoded = true};
      return {.braces = true, .keepsBraces = true, .doubledBrace = true, .urlDecoded = false};
    case DriverKind::SQLite:
      return {.braces = false, .keepsBraces = false, .doubledBrace = false, .urlDecoded = false};
    case DriverKind::Other:
      break;
  }
  return {.braces = true, .keepsBraces = false, .doubledBrace = true, .urlDecoded = false};
}

DriverKind driverKindOfLibrary(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (file.starts_with("libtdsodbc")) return DriverKind::FreeTDS;
  if (file.starts_with("psqlodbc")) return DriverKind::psqlODBC;
  if (file.starts_with("libsqlite3odbc")) return DriverKind::SQLite;
  return DriverKind::Other;
}

// The library is looked up as the driver manager looks it up when it connects: Driver64 first
// on a 64-bit build, then Driver.
DriverKind registeredDriverKind(const std::string& driver) {
  char library[1024] = "";
  for (const char* entry : {"Driver64", "Driver"}) {
    SQLGetPrivateProfileString(driver.c_str(), entry, "", library, sizeof library, "ODBCINST.INI");
    if (library[0] != '\0') break;
  }
  return driverKindOfLibrary(library);
}

std::string_view driverKindName(DriverKind kind) {
  switch (kind) {
    case DriverKind::FreeTDS:
      return "FreeTDS";
    case DriverKind::psqlODBC:
      return "psqlODBC";
    case DriverKind::SQLite:
      return "SQLite ODBC";
    case DriverKind::Other:
      break;
  }
  return "the driver";
}

}  // namespace odbc
