#pragma once

#include "odbc/connection.h"
#include "odbc/statement.h"
#include "search/search_io.h"

namespace isci {

// Sets what a search connects with from the request: no DSN, its user and password, and
// the server and database as the two attributes; the driver is left as it is.
void setLogin(odbc::ConnectionSettings& settings, const SearchRequest& request);

// Runs one search: reconnects with the request's login, runs its query and appends the
// report to `pane`. A failure throws where it happens and leaves the pane as written so far.
void runSearch(odbc::Connection& database, odbc::Statement& hstmt, RequestSource& source,
               ResultPane& pane);

}  // namespace isci
