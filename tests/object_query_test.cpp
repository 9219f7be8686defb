// The fixed statements that read stored objects: each server is known by the name its driver
// reports, whatever the case, and each statement reaches the driver as written.

#include "search/object_query.h"

#include <gtest/gtest.h>

#include <string>

#include "odbc/parameter_scan.h"

namespace {

// A ":" outside quotes (a PostgreSQL "::" cast, say) would be taken for a named parameter and
// the statement refused or changed before it reached the server.
TEST(ObjectQuery, EachKnownServerHasAStatementThatTheParameterScanLeavesAlone) {
  for (const char* name : {"Microsoft SQL Server", "PostgreSQL", "SQLite", "postgresql", "SQLITE",
                           "microsoft sql server"}) {
    SCOPED_TRACE(name);
    const std::string sql = isci::objectQueryText(name);
    EXPECT_EQ(sql.rfind("select ", 0), 0u);
    EXPECT_EQ(odbc::scanParameters(sql), sql);
  }
  EXPECT_EQ(isci::objectQueryText("postgresql"), isci::objectQueryText("PostgreSQL"));
  EXPECT_NE(isci::objectQueryText("SQLite"), isci::objectQueryText("PostgreSQL"));
}

}  // namespace
