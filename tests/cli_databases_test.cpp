// isci-cli given several databases: each searched in turn with the same server and login, its
// keys led by its name, a failure in one told with its name while the others are still
// searched, and grep's exit status over them all.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/led_lines.h"
#include "search/error_text.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/raw_odbc.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;

const std::string& kBegin = testsupport::kBeginPrinted;
const std::string& kEnd = testsupport::kEndPrinted;

class CliDatabasesTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    main_ = backend().request().database;
    other_ = backend().otherDatabase();
    ASSERT_FALSE(other_.empty());
    testsupport::createStoredTexts({{"Q", 1, "select a\r\nfrom T1"}, {"Q", 2, "nothing"}});
    execIn(other_, {"drop table if exists RunSQLPost"});
  }

  // Gives the other database a stored-texts table of its own.
  void fillOther() {
    execIn(other_, {"create table RunSQLPost (Kljuc varchar(20), Poz integer, SQLExp text)",
                    "insert into RunSQLPost values ('R', 7, 'from other')"});
  }

  static void execIn(const std::string& database, const std::vector<std::string>& statements) {
    isci::SearchRequest r = backend().request();
    r.database = database;
    testsupport::rawExec(testsupport::connectionStringFor(r), statements);
  }

  // The login of the fixture server with each database in `databases`, then `rest`; the key
  // is "Kljuc-Poz" unless the search reads stored objects.
  static std::vector<std::string> args(const std::vector<std::string>& databases,
                                       std::vector<std::string> rest) {
    const isci::SearchRequest r = backend().request();
    std::vector<std::string> a{"-S", r.server};
    if (std::find(rest.begin(), rest.end(), "--objects") == rest.end())
      a.push_back("--return-field=" + backend().keyExpression());
    if (!r.user.empty()) a.insert(a.end(), {"--user", r.user});
    for (const std::string& database : databases) a.insert(a.end(), {"-d", database});
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
  }

  static std::string password() { return backend().request().password; }

  // What isci-cli says of a search of `database` that fails: the lines a single search prints,
  // each led by the program and the database.
  static std::string failureLines(const std::string& database) {
    isci::SearchRequest request = backend().request();
    request.database = database;
    request.returnField = backend().keyExpression();
    request.condition1 = "from";
    testsupport::BoxSource source(request);
    testsupport::RecordingSink sink;
    testsupport::Session session;
    const auto error = session.failingSearch(source, sink);
    std::string lines;
    if (!error) return lines;
    // A search that could not connect says where it tried first.
    if (!session.db.connected())
      lines = "isci-cli: could not connect to server '" + request.server + "', database '" +
              database + "'\n";
    return lines + isci::ledLines("isci-cli: " + database + ": ", isci::errorLines(*error));
  }

  std::string main_;
  std::string other_;
};

TEST_F(CliDatabasesTest, EachDatabaseIsSearchedInTurnWithItsNameBeforeEveryKey) {
  fillOther();
  const struct {
    std::vector<std::string> options;
    int status;
    std::string out;
  } cases[] = {
      {{"from"},
       0,
       kBegin + main_ + ":Q-1 ==== Line: 2 ====> from T1\n" + kEnd + kBegin + other_ +
           ":R-7 ==== Line: 1 ====> from other\n" + kEnd},
      {{"-l", "from"}, 0, main_ + ":Q-1\n" + other_ + ":R-7\n"},
      // each report's groups are its own: no "--" after a BEGIN
      {{"-B", "1", "from"},
       0,
       kBegin + main_ + ":Q-1 ---- Line: 1 ----> select a\n" + main_ +
           ":Q-1 ==== Line: 2 ====> from T1\n" + kEnd + kBegin + other_ +
           ":R-7 ==== Line: 1 ====> from other\n" + kEnd},
      {{"other"},
       0,
       kBegin + kEnd + kBegin + other_ + ":R-7 ==== Line: 1 ====> from other\n" + kEnd},
      {{"nowhere"}, 1, kBegin + kEnd + kBegin + kEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const testsupport::CliResult result =
        testsupport::runCli(args({main_, other_}, c.options), password());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

// As grep goes on after a file it cannot read: the failed search keeps what it printed (its
// BEGIN), the next one runs on a connection of its own, and the status says something failed.
// Every line of a driver's record is led by the name, a record of several lines (the PostgreSQL
// driver's for a missing table) and one ending in a break (its missing database) alike, and no
// line is empty.
TEST_F(CliDatabasesTest, AFailureIsToldWithTheDatabasesNameAndTheNextIsStillSearched) {
  const std::string mainReport = kBegin + main_ + ":Q-1 ==== Line: 2 ====> from T1\n" + kEnd;
  // The other database has no table yet; one that cannot be opened is refused at the login.
  const std::string unopened =
      backend().name() == "sqlite" ? "/nonexistent/isci.db" : "isci_no_such_database";
  for (const std::string& bad : {other_, unopened}) {
    SCOPED_TRACE(bad);
    const std::string expectedErr = failureLines(bad);
    ASSERT_NE(expectedErr, "");
    testsupport::CliResult result = testsupport::runCli(args({bad, main_}, {"from"}), password());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, kBegin + mainReport);
    EXPECT_EQ(result.err, expectedErr);
    std::istringstream said(result.err);
    for (std::string line; std::getline(said, line);)
      EXPECT_EQ(line.rfind("isci-cli: ", 0), 0u) << "an unled or empty line: " << result.err;
    if (backend().name() == "postgres" && bad == other_) {
      EXPECT_NE(result.err.find(";\nisci-cli: " + bad + ": Error while executing the query."),
                std::string::npos)
          << result.err;
    }

    // Searched alone, its lines are not led, and none is empty either.
    result = testsupport::runCli(args({bad}, {"from"}), password());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.find("\n\n"), std::string::npos) << result.err;

    // Nothing found where the search did run: a failure still decides the status.
    result = testsupport::runCli(args({main_, bad}, {"nowhere"}), password());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, kBegin + kEnd + kBegin);
    EXPECT_EQ(result.err, expectedErr);
  }
}

// Stored objects are keyed by database too.
TEST_F(CliDatabasesTest, StoredObjectsOfEachDatabase) {
  execIn(other_, {"drop view if exists isci_drugi",
                  "create view isci_drugi as select 1 as isci_drugi_stolpec"});
  const std::string schema = backend().name() == "sqlite" ? "main" : "public";
  const testsupport::CliResult result = testsupport::runCli(
      args({main_, other_}, {"--objects", "-l", "isci_drugi_stolpec"}), password());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, other_ + ":" + schema + ".isci_drugi (view)\n");
  EXPECT_EQ(result.err, "");
}

}  // namespace
