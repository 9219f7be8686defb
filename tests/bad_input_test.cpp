// Bad input, one table of cases run on every backend, each through the search run and through
// isci-cli: what is reported, what the pane holds, what the term boxes show, and what becomes
// of the connection.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "odbc/errors.h"
#include "cli/led_lines.h"
#include "search/error_text.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

using testsupport::kBegin;

struct BadInput {
  const char* name;
  void (*spoil)(isci::SearchRequest&);
  bool failsAtLogin;  // before the terms are lower-cased, with a released connection
  // By backend: a piece of the driver's words, or the whole of the tool's own message. A
  // backend missing here has no such fault (SQLite has no login and opens any file named).
  std::map<std::string, std::string> message;
  // By backend: a piece of a further line, the driver's or the tool's, which isci-cli shows too.
  std::map<std::string, std::string> furtherRecord = {};
  // Set for isci-cli alone: the ODBC configuration a process reads once, so that a search in
  // this process cannot meet what the setting brings about.
  testsupport::EnvironmentChanges cliEnvironment = {};
};

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

// The same message from every backend: the tool's own, or any message at all ("").
std::map<std::string, std::string> everywhere(const std::string& message) {
  return {{"sqlite", message}, {"postgres", message}, {"sqlserver", message}};
}

// clang-format off
const BadInput kCases[] = {
    {"wrong server", [](isci::SearchRequest& r) { r.server = "127.0.0.1;Port=9"; }, true,
     {{"postgres", "refused"},
      {"sqlserver", "Unable to connect"}}},
    {"wrong login", [](isci::SearchRequest& r) { r.user = "no_such_login"; }, true,
     {{"postgres", "password authentication failed for user \"no_such_login\""},
      {"sqlserver", "Login failed for user 'no_such_login'."}}},
    {"wrong password", [](isci::SearchRequest& r) { r.password = "not-the-password"; }, true,
     {{"postgres", "password authentication failed for user"},
      {"sqlserver", "Login failed for user"}},
     {{"sqlserver", "Unable to connect to data source"}}},
    {"wrong database", [](isci::SearchRequest& r) { r.database = "no_such_database"; }, true,
     {{"postgres", "database \"no_such_database\" does not exist"},
      {"sqlserver", "Login failed for user"}},
     {{"sqlserver", "Cannot open database \"no_such_database\" requested by the login"}}},
    {"wrong table", [](isci::SearchRequest& r) { r.table = "NoSuchTable"; }, false,
     {{"sqlite", "no such table: NoSuchTable"},
      {"postgres", "relation \"nosuchtable\" does not exist"},
      {"sqlserver", "Invalid object name 'NoSuchTable'."}}},
    {"wrong column", [](isci::SearchRequest& r) { r.memoField = "NoSuchColumn"; }, false,
     {{"sqlite", "no such column: NoSuchColumn"},
      {"postgres", "column \"nosuchcolumn\" does not exist"},
      {"sqlserver", "Invalid column name"}}},
    {"empty table", [](isci::SearchRequest& r) { r.table = ""; }, false,
     {{"sqlite", "near \"order\": syntax error"},
      {"postgres", "syntax error at or near \"order\""},
      {"sqlserver", "Incorrect syntax near 'order'."}}},
    {"empty memo field", [](isci::SearchRequest& r) { r.memoField = ""; }, false,
     {{"sqlite", "near \"from\": syntax error"},
      {"postgres", "syntax error at or near \"from\""},
      {"sqlserver", "Incorrect syntax near 'from'."}}},
    {"empty return field", [](isci::SearchRequest& r) { r.returnField = ""; }, false,
     {{"sqlite", "near \",\": syntax error"},
      {"postgres", "syntax error at or near \",\""},
      {"sqlserver", "Incorrect syntax near ','."}}},
    {"blanks-only order by", [](isci::SearchRequest& r) { r.orderBy = "   "; }, false,
     {{"sqlite", "incomplete input"},
      {"postgres", "syntax error at end of input"},
      {"sqlserver", "Incorrect syntax"}}},
    {"colon and a name", [](isci::SearchRequest& r) { r.returnField = "Kljuc, :Poz"; }, false,
     everywhere("")},
    {"colon and a blank", [](isci::SearchRequest& r) { r.returnField = ": Poz"; }, false,
     everywhere(odbc::kInvalidParameterToken)},
    // Would swallow the DATABASE element and search the login's default database.
    {"unclosed brace in server", [](isci::SearchRequest& r) { r.server += ";TextSize={1000"; },
     true, everywhere(R"(Server: "{1000" opens a value with "{" but has no "}" to close it.)")},
    // Would reach FreeTDS as "x}y", and psqlODBC with its braces.
    {"text after a closing brace in database", [](isci::SearchRequest& r) { r.database = "{x}y"; },
     true,
     {{"sqlite", R"(Database: a "{" at the start cannot reach SQLite ODBC whole: the driver )"
                 "manager would read braces there, and the driver does not."},
      {"postgres", R"(Database: a "{" at the start cannot reach psqlODBC whole: it would keep )"
                   "the braces that carry it."},
      {"sqlserver", R"(Database: "}" cannot reach FreeTDS whole in a value that holds ";" or )"
                    R"(begins with "{": it reads no "}}" there.)"}}},
    {"no driver registered", [](isci::SearchRequest&) {}, true,
     everywhere("[unixODBC][Driver Manager]Can't open lib 'SQL Server' : file not found"),
     everywhere(R"(No ODBC driver is registered as "SQL Server"; man isci-cli shows how to )"
                "register one."),
     {"ODBCSYSINI=" ISCI_UNREGISTERED_STACK}},
};
// clang-format on

// True for a message of the tool's own, which is compared whole: the pack's, or one that names
// the box whose value it refused.
bool toolsOwn(const std::string& message) {
  return message == odbc::kInvalidParameterToken || message.starts_with("Server: ") ||
         message.starts_with("Database: ") || message.starts_with("User: ") ||
         message.starts_with("Password: ");
}

// The cases this backend can meet.
std::vector<BadInput> casesHere() {
  std::vector<BadInput> here;
  for (const BadInput& c : kCases)
    if (c.message.count(backend().name())) here.push_back(c);
  return here;
}

class BadInputTest : public testing::TestWithParam<BadInput> {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts({{"Q", 1, "select a\nFROM Orders"}});
  }

  static std::vector<std::string> cliArgs(const isci::SearchRequest& r) {
    return {"-S",
            r.server,
            "-d",
            r.database,
            "-U",
            r.user,
            "-t",
            r.table,
            "--memo-field=" + r.memoField,
            "--return-field=" + r.returnField,
            "--order-by=" + r.orderBy,
            "--",
            r.condition1,
            r.condition2};
  }
};

TEST_P(BadInputTest, IsReportedWithThePaneAndTheTermsAsTheSearchLeftThem) {
  const BadInput& c = GetParam();
  isci::SearchRequest good = backend().request();
  good.returnField = backend().keyExpression();
  good.condition1 = "FROM";
  good.condition2 = "Orders";
  isci::SearchRequest r = good;
  c.spoil(r);
  const std::string& expected = c.message.at(backend().name());

  std::string message;  // what the search in this process threw
  std::string first;    // the error's first line as both front ends say it
  if (c.cliEnvironment.empty()) {
    testsupport::Session session;
    testsupport::BoxSource source(r);
    testsupport::RecordingSink pane;
    pane.lines = {"left from before"};
    const auto error = session.failingSearch(source, pane);
    ASSERT_TRUE(error);
    message = error->what();
    if (toolsOwn(expected)) {
      EXPECT_EQ(message, expected);
    } else {
      EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(pane.lines, Lines{kBegin});
    EXPECT_EQ(source.boxes.condition1, c.failsAtLogin ? "FROM" : "from");
    EXPECT_EQ(source.boxes.condition2, c.failsAtLogin ? "Orders" : "orders");
    if (c.failsAtLogin) {
      EXPECT_EQ(session.db.handle(), nullptr) << "a refused login releases the connection";
    } else {
      EXPECT_TRUE(session.db.connected()) << "a statement error leaves the connection as it was";
    }

    // The window goes on: the same session runs the good search next, which finds the line.
    testsupport::BoxSource next(good);
    session.search(next, pane);
    EXPECT_EQ(pane.lines.size(), 3u);
    first = isci::withClosingPeriod(message);
  } else {
    first = isci::withClosingPeriod(expected);
  }

  // The command line says the same, with the error display's period rule, and then what the
  // driver's further records add, each on a line of its own: the SQL Server driver's refused
  // login names the database it could not open only there. A failed connection is headed by
  // where the search tried to connect. A record's line breaks, one at its end too, make no
  // empty line.
  const testsupport::CliResult cli = testsupport::runCli(cliArgs(r), r.password, c.cliEnvironment);
  EXPECT_EQ(cli.status, 2);
  EXPECT_EQ(cli.out, kBegin + "\n");
  const std::string said = (c.failsAtLogin ? "isci-cli: could not connect to server '" + r.server +
                                                 "', database '" + r.database + "'\n"
                                           : "") +
                           isci::ledLines("", {first});
  EXPECT_EQ(cli.err.substr(0, said.size()), said);
  if (const auto further = c.furtherRecord.find(backend().name());
      further != c.furtherRecord.end()) {
    EXPECT_NE(cli.err.find(further->second, said.size()), std::string::npos) << cli.err;
  }
  // The password is never part of what either front end says.
  for (const std::string& password : {good.password, r.password}) {
    if (password.empty()) continue;
    EXPECT_EQ(message.find(password), std::string::npos);
    EXPECT_EQ((cli.out + cli.err).find(password), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, testing::ValuesIn(casesHere()), [](const auto& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
  return name;
});

}  // namespace
