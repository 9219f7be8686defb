#pragma once

#include "odbc/connection.h"
#include "odbc/statement.h"
#include "search/search_io.h"

namespace isci {

// Runs one search: reconnects with the request's login, runs its query and appends the
// report to `pane`. A failure throws where it happens and leaves the pane as written so far.
void runSearch(odbc::Connection& database, odbc::Statement& hstmt, RequestSource& source,
               ResultPane& pane);

}  // namespace isci
