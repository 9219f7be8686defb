#include <gtest/gtest.h>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "support/backend.h"

namespace {

TEST(FreeTds, UnreachableServerReportsTheDriversConnectionError) {
  const isci::SearchRequest r = testsupport::backend().request();
  odbc::Connection db;
  db.settings.userName = r.user;
  db.settings.password = r.password;
  db.settings.attributes = {"SERVER=" + r.server, "DATABASE=" + r.database};
  try {
    db.open();
    FAIL() << "connected to a closed port";
  } catch (const odbc::DriverError& e) {
    EXPECT_EQ(e.returnCode(), SQL_ERROR);
    ASSERT_FALSE(e.records().empty());
    EXPECT_EQ(e.records().front().sqlState.substr(0, 2), "08") << e.what();
    // The message is the driver's first record alone, with no SQLSTATE in front.
    EXPECT_STREQ(e.what(), e.records().front().message.c_str());
    EXPECT_FALSE(std::string(e.what()).empty());
    EXPECT_TRUE(e.isCommunicationFailure());
  }
  EXPECT_FALSE(db.connected());
}

}  // namespace
