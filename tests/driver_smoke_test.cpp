/*
 * Creates a one-row table through the test backend, then reads it back through a separate session
 * until no row is left.
 */
#include <gtest/gtest.h>

#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/session.h"

namespace {

using testsupport::backend;

TEST(DriverSmoke, ConnectsAsSqlServerAndReadsARow) {
  REQUIRE_BACKEND();
  const std::string t = backend().table("smoke");
  // A failed ASSERT below returns before the final drop, so a table from an earlier run may still
  // exist.
  backend().exec({"drop table if exists " + t, "create table " + t + " (Kljuc varchar(10))",
                  "insert into " + t + " values ('ABC')"});
  testsupport::Session session;
  session.connect(backend().request());
  odbc::Statement& stmt = session.stmt;
  stmt.setSql("select Kljuc from " + t);
  stmt.execute();
  ASSERT_TRUE(stmt.fetchNext());
  EXPECT_EQ(stmt.columnText(1), "ABC");
  EXPECT_FALSE(stmt.fetchNext());
  stmt.close();
  backend().exec({"drop table " + t});
}

}  // namespace
