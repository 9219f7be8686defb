#include <gtest/gtest.h>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "odbc/statement.h"
#include "search/report_line.h"
#include "search/search_run.h"
#include "support/backend.h"
#include "support/recording.h"

namespace {

TEST(FreeTds, UnreachableServerReportsTheDriversConnectionError) {
  const isci::SearchRequest r = testsupport::backend().request();
  odbc::Connection db;
  isci::setLogin(db.settings, r);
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

TEST(FreeTds, SearchAgainstAWrongServerLeavesTheBeginMarkerAndTheTerms) {
  isci::SearchRequest r = testsupport::backend().request();
  r.condition1 = "SELECT";
  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  odbc::Connection db;
  odbc::Statement stmt(db);
  try {
    isci::runSearch(db, stmt, source, pane);
    FAIL() << "connected to a closed port";
  } catch (const odbc::DriverError& e) {
    db.discardError(e);
  }
  EXPECT_EQ(pane.lines, std::vector<std::string>{std::string(isci::kBeginMarker)});
  EXPECT_EQ(source.boxes.condition1, "SELECT");
  EXPECT_EQ(db.handle(), nullptr) << "a connection error releases the handle";
}

}  // namespace
