#pragma once

#include <sql.h>

namespace odbc {

// Returns the process's ODBC 3 environment, allocating it on the first call; it is kept
// until releaseEnvironment() or the end of the program.
SQLHENV environment();

// Frees the process's environment if it was ever allocated; errors are ignored because
// nothing can be done about them at shut-down.
void releaseEnvironment() noexcept;

}  // namespace odbc
