// fetch_floor: the least a search can cost. Takes isci-cli's arguments, connects the same
// way, runs the same SELECT and reads both columns of every row with SQLGetData in pieces of
// the same size, discarding them; nothing is split, matched or written.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/cli_request.h"
#include "odbc/check.h"
#include "odbc/connection.h"
#include "odbc/environment.h"
#include "odbc/handle.h"
#include "odbc/odbc_database.h"
#include "odbc/statement.h"
#include "search/search_request.h"
#include "search/start_up.h"

namespace {

// Reads one column of the current row whole, piece by piece, into the same buffer.
void drainColumn(SQLHSTMT h, SQLUSMALLINT column, std::vector<char>& buffer, const void* origin) {
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(h, column, SQL_C_CHAR, buffer.data(),
                                    static_cast<SQLLEN>(buffer.size()), &indicator);
    if (rc == SQL_NO_DATA) return;
    odbc::check(rc, SQL_HANDLE_STMT, h, origin);
    if (indicator == SQL_NULL_DATA) return;
    const std::size_t room = buffer.size() - 1;
    const bool truncated =
        rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
    if (!truncated) return;
  }
}

int run(const isci::SearchRequest& request) {
  odbc::Connection database{std::string(isci::kDriverName)};
  odbc::setLogin(database.settings, isci::loginOf(request));
  database.open();

  SQLHDBC dbc = database.handle();
  SQLHANDLE raw = SQL_NULL_HANDLE;
  odbc::check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &raw), SQL_HANDLE_DBC, dbc, &database);
  const odbc::Handle stmt(SQL_HANDLE_STMT, raw);
  std::string sql = isci::queryText(request);
  odbc::check(SQLExecDirect(raw, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT,
              raw, &database);

  std::vector<char> buffer(odbc::kDefaultBlobSize + 1);
  for (;;) {
    const SQLRETURN rc = SQLFetch(raw);
    if (rc == SQL_NO_DATA) break;
    odbc::check(rc, SQL_HANDLE_STMT, raw, &database);
    drainColumn(raw, 1, buffer, &database);
    drainColumn(raw, 2, buffer, &database);
  }
  odbc::check(SQLFreeStmt(raw, SQL_CLOSE), SQL_HANDLE_STMT, raw, &database);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<isci::SearchRequest> request =
      bench::cliRequest(argc, argv, 1, "fetch_floor");
  if (!request) return 2;
  int status = 2;
  try {
    status = run(*request);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fetch_floor: %s\n", e.what());
  }
  odbc::releaseEnvironment();
  return status;
}
