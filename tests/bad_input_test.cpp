// Bad input, one table of cases, each run through the search run and through isci-cli against
// the real PostgreSQL server: what is reported, what the pane holds, what the term boxes show.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "odbc/statement.h"
#include "search/error_text.h"
#include "search/report_line.h"
#include "search/search_run.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

const std::string kBegin(isci::kBeginMarker);

struct BadInput {
  const char* name;
  void (*spoil)(isci::SearchRequest&);
  bool failsAtLogin;    // before the terms are lower-cased, with a released connection
  const char* message;  // a piece of the driver's words, or the whole of the tool's own
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

const BadInput kCases[] = {
    {"wrong server", [](isci::SearchRequest& r) { r.server = "127.0.0.1;Port=9"; }, true,
     "refused"},
    {"wrong login", [](isci::SearchRequest& r) { r.user = "no_such_login"; }, true,
     "password authentication failed for user \"no_such_login\""},
    {"wrong password", [](isci::SearchRequest& r) { r.password = "not-the-password"; }, true,
     "password authentication failed for user"},
    {"wrong database", [](isci::SearchRequest& r) { r.database = "no_such_database"; }, true,
     "database \"no_such_database\" does not exist"},
    {"wrong table", [](isci::SearchRequest& r) { r.table = "NoSuchTable"; }, false,
     "relation \"nosuchtable\" does not exist"},
    {"wrong column", [](isci::SearchRequest& r) { r.memoField = "NoSuchColumn"; }, false,
     "column \"nosuchcolumn\" does not exist"},
    {"empty table", [](isci::SearchRequest& r) { r.table = ""; }, false,
     "syntax error at or near \"order\""},
    {"empty memo field", [](isci::SearchRequest& r) { r.memoField = ""; }, false,
     "syntax error at or near \"from\""},
    {"empty return field", [](isci::SearchRequest& r) { r.returnField = ""; }, false,
     "syntax error at or near \",\""},
    {"blanks-only order by", [](isci::SearchRequest& r) { r.orderBy = "   "; }, false,
     "syntax error at end of input"},
    {"colon and a name", [](isci::SearchRequest& r) { r.returnField = "Kljuc, :Poz"; }, false,
     ""},
    {"colon and a blank", [](isci::SearchRequest& r) { r.returnField = ": Poz"; }, false,
     "Invalid parameter token in SQL statement."},
};

class BadInputTest : public testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    backend().exec({"drop table if exists RunSQLPost",
                    "create table RunSQLPost (Kljuc varchar(20), Poz integer, SQLExp text)",
                    "insert into RunSQLPost values ('Q', 1, 'select a' || chr(10) || 'FROM Orders')"});
  }

  static std::vector<std::string> cliArgs(const isci::SearchRequest& r) {
    return {"-S", r.server,      "-d", r.database,    "-U", r.user,    "-t",
            r.table, "-m", r.memoField, "-r", r.returnField, "-o", r.orderBy, "--",
            r.condition1, r.condition2};
  }
};

TEST_P(BadInputTest, IsReportedWithThePaneAndTheTermsAsTheSearchLeftThem) {
  const BadInput& c = GetParam();
  isci::SearchRequest r = backend().request();
  r.condition1 = "FROM";
  r.condition2 = "Orders";
  // The fixture's request is good: the same search without the fault finds the line.
  {
    testsupport::BoxSource source(r);
    testsupport::RecordingPane pane;
    odbc::Connection db;
    odbc::Statement stmt(db);
    isci::runSearch(db, stmt, source, pane);
    ASSERT_EQ(pane.lines.size(), 3u);
  }
  c.spoil(r);

  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  pane.lines = {"left from before"};
  odbc::Connection db;
  odbc::Statement stmt(db);
  std::string message;
  try {
    isci::runSearch(db, stmt, source, pane);
    FAIL() << "the search succeeded";
  } catch (const odbc::DatabaseError& e) {
    message = e.what();
    db.discardError(e);
  }
  const std::string expected = c.message;
  if (expected == odbc::kInvalidParameterToken) {
    EXPECT_EQ(message, expected);
  } else {
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(pane.lines, Lines{kBegin});
  EXPECT_EQ(source.boxes.condition1, c.failsAtLogin ? "FROM" : "from");
  EXPECT_EQ(source.boxes.condition2, c.failsAtLogin ? "Orders" : "orders");
  if (c.failsAtLogin) {
    EXPECT_EQ(db.handle(), nullptr) << "a refused login releases the connection";
  } else {
    EXPECT_TRUE(db.connected()) << "a statement error leaves the connection to the next search";
  }

  // The command line says the same, with the error display's period rule.
  const testsupport::CliResult cli = testsupport::runCli(cliArgs(r), r.password);
  EXPECT_EQ(cli.status, 2);
  EXPECT_EQ(cli.out, kBegin + "\n");
  EXPECT_EQ(cli.err, isci::withClosingPeriod(message) + "\n");
  // The password is never part of what either front end says.
  const std::string password = backend().request().password;
  EXPECT_EQ(message.find(password), std::string::npos);
  EXPECT_EQ((cli.out + cli.err).find(password), std::string::npos);
  if (!r.password.empty()) {
    EXPECT_EQ((cli.out + cli.err).find(r.password), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
  return name;
});

}  // namespace
