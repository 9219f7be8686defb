#pragma once

#include <string_view>

#include "search/search_request.h"

namespace isci {

// The ODBC driver every search asks for: the tool is built around SQL Server, and on Linux the
// operator registers whichever driver reaches it under this name.
inline constexpr std::string_view kDriverName = "SQL Server";

// The values the window opens with, which are also the command line's defaults: server,
// database, table, memo field, return field and ORDER BY, the first term box's design text
// "fPogoj1", trim line on, and no login or second term.
SearchRequest startUpRequest();

}  // namespace isci
