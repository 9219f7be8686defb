#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "odbc/environment.h"
#include "odbc/errors.h"
#include "search/start_up.h"
#include "support/backend.h"
#include "support/odbc_trace.h"
#include "support/recording.h"
#include "support/session.h"

namespace {

using Calls = std::vector<std::string>;

// The calls of one search from "close the connection" to "close the statement", with the
// driver's answers fixed by the SQLite fixture (its isolation level and statement defaults).
Calls connectAndSearch() {
  return {"SQLGetConnectAttr SQL_ATTR_ODBC_CURSORS",
          "SQLDriverConnect",
          "SQLGetConnectAttr SQL_ATTR_TXN_ISOLATION",
          "SQLSetConnectAttr SQL_ATTR_TXN_ISOLATION",
          "SQLAllocHandle 3",
          "SQLGetStmtAttr SQL_ATTR_CONCURRENCY",
          "SQLSetStmtAttr SQL_ATTR_CONCURRENCY",
          "SQLGetStmtAttr SQL_ATTR_CURSOR_TYPE",
          "SQLSetStmtAttr SQL_ATTR_CURSOR_TYPE",
          "SQLGetStmtAttr SQL_ATTR_ROW_ARRAY_SIZE",
          "SQLExecDirect",
          "SQLNumResultCols",
          "SQLDescribeCol 1",
          "SQLDescribeCol 2",
          "SQLFetch",
          "SQLGetData 1",
          "SQLGetData 2",
          "SQLFetch",
          "SQLFreeStmt 0",
          "SQLFreeStmt 3",
          "SQLFreeStmt 2"};
}

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(OdbcTrace, TwoSearchesAndShutDownMakeTheCallsInOrder) {
  testsupport::createStoredTexts({{"A", 1, "select 1"}});
  const std::string trace = testsupport::freshTraceFile();
  isci::SearchRequest r = testsupport::backend().request();
  r.returnField = testsupport::backend().keyExpression();
  r.condition1 = "select";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  {
    // Destroyed as the window destroys its objects: the statement, then the connection.
    auto session = std::make_unique<testsupport::Session>();
    EXPECT_TRUE(testsupport::tracedCalls(trace).empty()) << "no ODBC call before the search";
    session->search(source, pane);
    session->search(source, pane);
  }
  odbc::releaseEnvironment();
  EXPECT_EQ(pane.lines.size(), 3u);

  // The first search allocates environment and connection; the second reconnects on the
  // same connection handle after freeing the statement; shut-down frees in reverse order.
  const Calls expected =
      Calls{"SQLSetEnvAttr SQL_ATTR_ODBC_VERSION", "SQLAllocHandle 2"} + connectAndSearch() +
      Calls{"SQLFreeStmt 0", "SQLFreeStmt 3", "SQLFreeStmt 2", "SQLFreeHandle 3", "SQLDisconnect"} +
      connectAndSearch() +
      Calls{"SQLFreeStmt 0", "SQLFreeStmt 3",   "SQLFreeStmt 2",  "SQLFreeHandle 3",
            "SQLDisconnect", "SQLFreeHandle 2", "SQLFreeHandle 1"};
  EXPECT_EQ(testsupport::tracedCalls(trace), expected);
}

TEST(OdbcTrace, StartUpConnectionStringIsSentAsTyped) {
  // SQLite opens DATABASE= as a file relative to the working folder: use an empty one.
  char dir[] = "/tmp/isci-startup-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string trace = testsupport::freshTraceFile();
  testsupport::BoxSource source(isci::startUpRequest());
  testsupport::RecordingSink pane;
  {
    testsupport::Session session;
    EXPECT_THROW(session.search(source, pane), odbc::DriverError);  // no such table
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  std::ifstream in(trace);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[DRIVER=SQL Server;SERVER=(local);DATABASE=msVelmora;]"), std::string::npos);
  EXPECT_EQ(source.boxes.condition1, "fpogoj1");
}

}  // namespace
