#pragma once

#include <string>
#include <string_view>

namespace isci {

// Returns the SELECT that reads the definitions of the stored objects (procedures, functions,
// views, triggers) of the server that calls itself `dbmsName` (ODBC's SQL_DBMS_NAME): column 1
// is the key "schema.name (type)", column 2 the text whose lines the server's own messages
// count. Throws DatabaseFailure for a server whose objects it cannot read.
std::string objectQueryText(std::string_view dbmsName);

}  // namespace isci
