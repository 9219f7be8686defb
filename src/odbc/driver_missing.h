#pragma once

#include <string>
#include <string_view>

#include "odbc/errors.h"

namespace odbc {

// True when a failed connect means that no driver is registered as `driver`.
bool driverNotRegistered(const DriverError& error, std::string_view driver);

// The line that tells the user so, and where to read how to register one.
std::string driverNotRegisteredNote(std::string_view driver);

}  // namespace odbc
