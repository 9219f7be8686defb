/*
 * Checks what a refused connection leaves behind, from a direct connect and from a search: a
 * driver error that counts as a communication failure, and a session holding no connection.
 */
#include <gtest/gtest.h>

#include "odbc/errors.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/recording.h"
#include "support/session.h"

namespace {

TEST(FreeTds, UnreachableServerReportsTheDriversConnectionError) {
  testsupport::Session session;
  const auto error = testsupport::thrown<odbc::DriverError>(
      [&] { session.connect(testsupport::backend().request()); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->returnCode(), SQL_ERROR);
  ASSERT_FALSE(error->records().empty());
  // The first two characters of a SQLSTATE are its class, and 08 is connection exceptions, so
  // 08001 and 08S01 both pass.
  EXPECT_EQ(error->records().front().sqlState.substr(0, 2), "08") << error->what();
  // The message is the driver's first record alone, with no SQLSTATE in front.
  EXPECT_STREQ(error->what(), error->records().front().message.c_str());
  EXPECT_FALSE(std::string(error->what()).empty());
  EXPECT_TRUE(error->isCommunicationFailure());
  EXPECT_FALSE(session.db.connected());
}

TEST(FreeTds, SearchAgainstAWrongServerLeavesTheBeginMarkerAndTheTerms) {
  isci::SearchRequest r = testsupport::backend().request();
  r.condition1 = "SELECT";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  testsupport::Session session;
  EXPECT_TRUE(session.failingSearch<odbc::DriverError>(source, pane));
  // The begin marker reaches the pane before the connection fails, and no end marker follows it.
  EXPECT_EQ(pane.lines, std::vector<std::string>{std::string(isci::kBeginMarker)});
  EXPECT_EQ(source.boxes.condition1, "SELECT");
  EXPECT_EQ(session.db.handle(), nullptr) << "a connection error releases the handle";
}

}  // namespace
