#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "odbc/errors.h"

namespace odbc {

// The line that says how to fix a connect refused through FreeTDS, when its `records` and the
// `server` and `user` typed show one of the mistakes a new user makes; empty otherwise.
std::string connectHint(const std::vector<DiagRecord>& records, std::string_view server,
                        std::string_view user);

}  // namespace odbc
