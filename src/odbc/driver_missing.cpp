#include "odbc/driver_missing.h"

namespace odbc {

// unixODBC, finding no section of that name in odbcinst.ini (or one without a library), takes
// the driver's name for the library itself and fails to load it, under SQLSTATE 01000. A
// registered driver whose library is missing is named by its path instead, which the message
// already tells the user plainly.
bool driverNotRegistered(const DriverError& error, std::string_view driver) {
  const std::string words =
      "[unixODBC][Driver Manager]Can't open lib '" + std::string(driver) + "'";
  for (const DiagRecord& r : error.records())
    if (r.sqlState == "01000" && r.message.compare(0, words.size(), words) == 0) return true;
  return false;
}

std::string driverNotRegisteredNote(std::string_view driver) {
  return "No ODBC driver is registered as \"" + std::string(driver) +
         "\"; man isci-cli shows how to register one.";
}

}  // namespace odbc
