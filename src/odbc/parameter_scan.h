#pragma once

#include <string>
#include <string_view>

namespace odbc {

// Replaces each ":name" outside single-quoted literals by "?", as a statement with named
// parameters is handed to the driver; throws PackError for a ":" that starts no name.
std::string scanParameters(std::string_view sql);

}  // namespace odbc
