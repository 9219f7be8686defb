// What only a database server has: a login to refuse, an address to miss, and the start-up
// values, written for SQL Server, running as they stand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/errors.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"
#include "support/session.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

TEST(Server, StartUpValuesRunUnchanged) {
  REQUIRE_BACKEND();
  testsupport::createStoredTexts({{"ORDERS", 10, "select fPogoj1\r\n  from x"},
                                  {"ORDERS", 1, "-- no term here"},
                                  {"ARCH", 2, "update t\r\n\r\n  set c = FPOGOJ1 \r\n"}});
  // Everything as the window opens but the login to the fixture server.
  testsupport::BoxSource source(backend().request());
  testsupport::RecordingSink pane;
  testsupport::Session session;
  session.search(source, pane);
  EXPECT_EQ(pane.lines,
            (Lines{std::string(isci::kBeginMarker), "ARCH-2 ==== Line: 3 ====> set c = FPOGOJ1",
                   "ORDERS-10 ==== Line: 1 ====> select fPogoj1", std::string(isci::kEndMarker)}));
  EXPECT_EQ(source.boxes.condition1, "fpogoj1");
}

TEST(Server, WrongLoginKeepsTheTermsAndReleasesTheConnection) {
  REQUIRE_BACKEND();
  isci::SearchRequest r = backend().request();
  r.password = "not-the-password";
  r.condition1 = "SELECT";
  r.condition2 = "From";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  testsupport::Session session;
  const auto error = session.failingSearch<odbc::DriverError>(source, pane);
  ASSERT_TRUE(error);
  EXPECT_FALSE(std::string(error->what()).empty());
  EXPECT_EQ(std::string(error->what()).find("not-the-password"), std::string::npos);
  EXPECT_TRUE(error->isCommunicationFailure()) << error->records().front().sqlState;
  EXPECT_EQ(pane.lines, Lines{std::string(isci::kBeginMarker)});
  EXPECT_EQ(source.boxes.condition1, "SELECT");
  EXPECT_EQ(source.boxes.condition2, "From");
  EXPECT_EQ(session.db.handle(), nullptr);

  // The next search, with the right password, allocates a new handle and succeeds.
  source.boxes.password = backend().request().password;
  source.boxes.table = "(select cast('K' as text) as Kljuc, 2 as Poz, 'x' as SQLExp) as t";
  session.search(source, pane);
  EXPECT_EQ(pane.lines.back(), isci::kEndMarker);
}

TEST(Server, UnreachableServerReportsTheDriversConnectionError) {
  REQUIRE_BACKEND();
  isci::SearchRequest r = backend().request();
  r.server = backend().unreachableServer();
  testsupport::Session session;
  const auto error = testsupport::thrown<odbc::DriverError>([&] { session.connect(r); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->returnCode(), SQL_ERROR);
  ASSERT_FALSE(error->records().empty());
  EXPECT_TRUE(error->isCommunicationFailure()) << error->what();
  // The message is the driver's first record alone, with no SQLSTATE in front.
  EXPECT_STREQ(error->what(), error->records().front().message.c_str());
  EXPECT_FALSE(std::string(error->what()).empty());
  EXPECT_FALSE(session.db.connected());
}

}  // namespace
