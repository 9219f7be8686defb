/*
 * Runs whole searches against a live PostgreSQL server through ODBC and checks the pane, the
 * request boxes and the connection afterwards. One test searches a small table with the start-up
 * values; the other fails the login, then searches again with the same connection, statement and
 * boxes. runSearch does the connecting, so a login failure surfaces there and not when the objects
 * are built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "odbc/statement.h"
#include "search/report_line.h"
#include "search/search_run.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

TEST(Postgres, StartUpValuesRunAsOnSqlServer) {
  REQUIRE_BACKEND();
  backend().exec({"drop table if exists RunSQLPost",
                  "create table RunSQLPost (Kljuc varchar(20), Poz integer, SQLExp text)"});
  const char* insert = "insert into RunSQLPost values (?, ?, ?)";
  testsupport::execWithTexts(insert, {"ORDERS", "10", "select fPogoj1\r\n  from x"});
  testsupport::execWithTexts(insert, {"ORDERS", "1", "-- no term here"});
  testsupport::execWithTexts(insert, {"ARCH", "2", "update t\r\n\r\n  set c = FPOGOJ1 \r\n"});
  // Everything as the window opens but the login to the fixture server.
  testsupport::BoxSource source(backend().request());
  testsupport::RecordingPane pane;
  odbc::Connection db;
  odbc::Statement stmt(db);
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(stmt.sql(),
            "select Kljuc + '-' + Cast(Poz as VarChar(4)) as Polje, SQLExp from RunSQLPost order "
            "by Kljuc, Poz");
  // ARCH comes first although inserted last, because the query orders by Kljuc; ORDERS-1 has no
  // matching line and leaves nothing.
  EXPECT_EQ(pane.lines, (Lines{std::string(isci::kBeginMarker),
                               "ARCH-2 ==== Line: 3 ====> set c = FPOGOJ1",
                               "ORDERS-10 ==== Line: 1 ====> select fPogoj1",
                               std::string(isci::kEndMarker)}));
  // The search writes the term back to its box in lower case, while reported lines keep their own
  // case.
  EXPECT_EQ(source.boxes.condition1, "fpogoj1");
}

TEST(Postgres, WrongLoginKeepsTheTermsAndReleasesTheConnection) {
  REQUIRE_BACKEND();
  isci::SearchRequest r = backend().request();
  r.password = "not-the-password";
  r.condition1 = "SELECT";
  r.condition2 = "From";
  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  odbc::Connection db;
  odbc::Statement stmt(db);
  try {
    isci::runSearch(db, stmt, source, pane);
    FAIL() << "logged in with a wrong password";
  } catch (const odbc::DriverError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
    EXPECT_EQ(std::string(e.what()).find("not-the-password"), std::string::npos);
    EXPECT_TRUE(e.isCommunicationFailure()) << e.records().front().sqlState;
    db.discardError(e);
  }
  // The begin marker goes out before the login, but the terms are lower-cased only after it, so a
  // failed login leaves them as typed.
  EXPECT_EQ(pane.lines, Lines{std::string(isci::kBeginMarker)});
  EXPECT_EQ(source.boxes.condition1, "SELECT");
  EXPECT_EQ(source.boxes.condition2, "From");
  EXPECT_EQ(db.handle(), nullptr);

  // The next search, with the right password, allocates a new handle and succeeds.
  source.boxes.password = backend().request().password;
  // A derived table can stand where a table name goes, as long as it supplies the three columns
  // the query reads.
  source.boxes.table = "(select cast('K' as text) as Kljuc, 2 as Poz, 'x' as SQLExp) as t";
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines.back(), isci::kEndMarker);
}

}  // namespace
