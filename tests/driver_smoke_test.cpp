#include <gtest/gtest.h>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "odbc/statement.h"
#include "search/search_run.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/raw_odbc.h"

namespace {

using testsupport::backend;

void connect(odbc::Connection& db) {
  isci::setLogin(db.settings, backend().request());
  db.open();
}

TEST(DriverSmoke, ConnectsAsSqlServerAndReadsARow) {
  REQUIRE_BACKEND();
  const std::string t = backend().table("smoke");
  backend().exec({"drop table if exists " + t, "create table " + t + " (Kljuc varchar(10))",
                  "insert into " + t + " values ('ABC')"});
  odbc::Connection db;
  odbc::Statement stmt(db);
  connect(db);
  stmt.setSql("select Kljuc from " + t);
  stmt.execute();
  ASSERT_TRUE(stmt.fetchNext());
  EXPECT_EQ(stmt.columnText(1), "ABC");
  EXPECT_FALSE(stmt.fetchNext());
  stmt.close();
  backend().exec({"drop table " + t});
}

}  // namespace
