#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/error_text.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;

const std::string kBegin = "---------------------BEGIN---------------------\n";
const std::string kEnd = "----------------------END----------------------\n";

class CliTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts(
        {{"Q", 1, "select a\r\n  FROM  Tab \r\n"}, {"Q", 2, "Select b from T2\nwhere x = 'č'"}});
  }

  // The login and place of the fixture database, then `rest`.
  std::vector<std::string> args(std::vector<std::string> rest) {
    const isci::SearchRequest r = backend().request();
    std::vector<std::string> a{"-S", r.server, "-d", r.database, "-r", backend().keyExpression()};
    if (!r.user.empty()) a.insert(a.end(), {"--user", r.user});
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
  }

  std::string password() const { return backend().request().password; }

  // The message the search itself raises for `request`, as the error display shows it.
  std::string shownError(isci::SearchRequest request) {
    testsupport::BoxSource source(std::move(request));
    testsupport::RecordingSink sink;
    testsupport::Session session;
    const auto error = session.failingSearch(source, sink);
    return error ? isci::withClosingPeriod(error->what()) : "(no error)";
  }
};

TEST_F(CliTest, PrintsTheReportAndTellsWhetherAnythingWasFound) {
  const struct {
    std::vector<std::string> options;
    int status;
    std::string report;
  } cases[] = {
      {{"from"}, 0, "Q-1 ==== Line: 2 ====> FROM  Tab\nQ-2 ==== Line: 1 ====> Select b from T2\n"},
      {{"--no-trim", "from t"}, 0, "Q-2 ==== Line: 1 ====> Select b from T2\n"},
      {{"FROM", "T2"}, 0, "Q-2 ==== Line: 1 ====> Select b from T2\n"},
      {{"--", "x='č'"}, 0, "Q-2 ==== Line: 2 ====> where x = 'č'\n"},
      {{"-o", "Poz desc", "select"},
       0,
       "Q-2 ==== Line: 1 ====> Select b from T2\nQ-1 ==== Line: 1 ====> select a\n"},
      {{"-o", "", "--order-by=", "tab"}, 0, "Q-1 ==== Line: 2 ====> FROM  Tab\n"},
      {{"nowhere"}, 1, ""},
      {{"from", ""},
       0,
       "Q-1 ==== Line: 2 ====> FROM  Tab\nQ-2 ==== Line: 1 ====> Select b from T2\n"},
      {{""}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    const testsupport::CliResult result = testsupport::runCli(args(c.options), password());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, kBegin + c.report + kEnd);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliTest, FailuresPrintTheShownMessageAndKeepWhatWasWritten) {
  isci::SearchRequest wrongTable = backend().request();
  wrongTable.table = "NoSuchTable";
  wrongTable.returnField = backend().keyExpression();
  wrongTable.condition1 = "from";
  const std::string expected = shownError(wrongTable);
  ASSERT_NE(expected, "(no error)");

  testsupport::CliResult result =
      testsupport::runCli(args({"-t", "NoSuchTable", "from"}), password());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, kBegin);
  EXPECT_EQ(result.err, expected + "\n");

  result = testsupport::runCli(args({"--return-field", ": x", "from"}), password());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, kBegin);
  EXPECT_EQ(result.err, "Invalid parameter token in SQL statement.\n");
}

// What the parser says is checked in the core tests; here, what the program prints and returns.
TEST_F(CliTest, UsageErrorsSayWhatWasWrongInOneLineAndExitTwo) {
  const testsupport::CliResult bad = testsupport::runCli({"--bogus", "x"}, std::nullopt);
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "isci-cli: unrecognized option '--bogus'\n"
            "Try 'isci-cli --help' for more information.\n");

  const testsupport::CliResult help = testsupport::runCli({"--help"}, std::nullopt);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: isci-cli [OPTION]... [--] TERM1 [TERM2]\n", 0), 0u);

  const testsupport::CliResult version = testsupport::runCli({"--version"}, std::nullopt);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("isci-cli ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

TEST_F(CliTest, PasswordComesFromTheEnvironmentAndIsNeverPrinted) {
  if (backend().name() != "postgres") GTEST_SKIP() << "SQLite takes no password";
  const testsupport::CliResult withPassword = testsupport::runCli(args({"from"}), password());
  EXPECT_EQ(withPassword.status, 0);
  const std::string secret = "s3cret;{pw}";
  const testsupport::CliResult wrong = testsupport::runCli(args({"from"}), secret);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, kBegin);
  EXPECT_FALSE(wrong.err.empty());
  EXPECT_EQ((wrong.out + wrong.err).find("s3cret"), std::string::npos);
  const testsupport::CliResult none = testsupport::runCli(args({"from"}), std::nullopt);
  EXPECT_EQ(none.status, 2);
}

}  // namespace
