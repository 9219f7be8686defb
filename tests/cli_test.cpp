/*
 * Runs the command-line program as its own process against a two-row table and compares its exit
 * status, standard output and standard error with literal expectations. SetUp stores the rows,
 * args() puts the login options before a case's own, and runCli() or CliProcess starts the
 * program; CliProcess serves the tests that choose a pipe or a terminal, or close the output
 * early. Status 0 means that something was found, 1 that nothing was, and 2 that the run failed.
 * Most tests are tables of cases, so a change to the stored texts shifts the expected lines,
 * counts and offsets in many of them.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "search/error_text.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;

const std::string& kBegin = testsupport::kBeginPrinted;
const std::string& kEnd = testsupport::kEndPrinted;

// A report line as --color shows it, with grep's colours; the places in `text` that a term was
// found in are written in brackets.
std::string coloredLine(const std::string& key, int number, const std::string& text) {
  // Each coloured piece opens with a colour code and ends with the reset "\33[m", both followed by
  // "\33[K", which clears to the end of the line. The comparison is byte for byte, so the
  // empty-looking reset and reopen pairs between key, separator and number matter too.
  std::string colored = "\33[35m\33[K" + key + "\33[m\33[K\33[36m\33[K ==== Line: \33[m\33[K" +
                        "\33[32m\33[K" + std::to_string(number) +
                        "\33[m\33[K\33[36m\33[K ====> \33[m\33[K";
  // The brackets are replaced, not copied, so this helper cannot express a line that itself holds
  // a bracket. "[FROM]  Ta[b]" gives two highlighted runs with plain text between them.
  for (char c : text) {
    if (c == '[')
      colored += "\33[01;31m\33[K";
    else if (c == ']')
      colored += "\33[m\33[K";
    else
      colored += c;
  }
  return colored + "\n";
}

class CliTest : public testing::Test {
 protected:
  // The tests count on these two rows alone: the statistics expect two rows read, and the JSON
  // test adds a third row of its own.
  void SetUp() override {
    REQUIRE_BACKEND();
    // The rows differ on purpose: Q-1 has CRLF line ends, leading and trailing blanks and two
    // blanks after FROM, while Q-2 has a bare LF and a letter outside ASCII. An "e" is in one line
    // of Q-1 and in both lines of Q-2, which the key and count cases build on.
    testsupport::createStoredTexts(
        {{"Q", 1, "select a\r\n  FROM  Tab \r\n"}, {"Q", 2, "Select b from T2\nwhere x = 'č'"}});
  }

  // The login and place of the fixture database, then `rest`.
  std::vector<std::string> args(std::vector<std::string> rest) {
    const isci::SearchRequest r = backend().request();
    // Standing before the case's own options, this key expression gives way to a later
    // --return-field, which is how one case gets the bare key "Q" instead of "Q-1".
    std::vector<std::string> a{"-S", r.server, "-d", r.database,
                               "--return-field=" + backend().keyExpression()};
    if (!r.user.empty()) a.insert(a.end(), {"--user", r.user});
    // The case's options go last also because one of them may be "--", after which a login option
    // would be read as a search term.
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
  }

  std::string password() const { return backend().request().password; }

  // One search of the fixture with `options`, and what it must print and return.
  struct OutputCase {
    std::vector<std::string> options;
    int status;
    std::string out;
  };

  // Runs each case and checks its output and status, and that nothing went to standard error.
  void expectEach(const std::vector<OutputCase>& cases) {
    for (const OutputCase& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.options));
      const testsupport::CliResult result = testsupport::runCli(args(c.options), password());
      EXPECT_EQ(result.status, c.status);
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(result.err, "");
    }
  }

  // The message the search itself raises for `request`, as the error display shows it.
  std::string shownError(isci::SearchRequest request) {
    // The search runs inside the test process, with the same backend and driver as the program, so
    // the expected message need not be written out for each backend.
    testsupport::BoxSource source(std::move(request));
    testsupport::RecordingSink sink;
    testsupport::Session session;
    const auto error = session.failingSearch(source, sink);
    // The placeholder keeps an unexpected success from dereferencing an empty result; the caller
    // has to rule it out before using the text.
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
      {{"--order-by", "Poz desc", "select"},
       0,
       "Q-2 ==== Line: 1 ====> Select b from T2\nQ-1 ==== Line: 1 ====> select a\n"},
      {{"--order-by", "", "--order-by=", "tab"}, 0, "Q-1 ==== Line: 2 ====> FROM  Tab\n"},
      {{"nowhere"}, 1, ""},
      {{"from", ""},
       0,
       "Q-1 ==== Line: 2 ====> FROM  Tab\nQ-2 ==== Line: 1 ====> Select b from T2\n"},
      {{""}, 1, ""},
  };
  // With blanks trimmed, "x='č'" finds "where x = 'č'"; with --no-trim, "from t" misses Q-1
  // because two blanks stand between its words. Two terms must both be in the line, an empty
  // second term adds no condition, and an empty first term finds nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    const testsupport::CliResult result = testsupport::runCli(args(c.options), password());
    EXPECT_EQ(result.status, c.status);
    // Both markers are printed even when nothing was found, so only the status and the empty
    // middle tell that case apart.
    EXPECT_EQ(result.out, kBegin + c.report + kEnd);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliTest, FailuresPrintTheShownMessageAndKeepWhatWasWritten) {
  isci::SearchRequest wrongTable = backend().request();
  wrongTable.table = "NoSuchTable";
  // Both fields repeat what the command line below passes, so that the two searches fail on the
  // same statement.
  wrongTable.returnField = backend().keyExpression();
  wrongTable.condition1 = "from";
  const std::string expected = shownError(wrongTable);
  // Without this stop, a search that succeeded here would leave the placeholder as the expected
  // message.
  ASSERT_NE(expected, "(no error)");

  testsupport::CliResult result =
      testsupport::runCli(args({"-t", "NoSuchTable", "from"}), password());
  EXPECT_EQ(result.status, 2);
  // The begin marker is out before the statement fails, and the end marker must not follow, so a
  // reader can tell a broken report from a complete one.
  EXPECT_EQ(result.out, kBegin);
  EXPECT_EQ(result.err, expected + "\n");

  result = testsupport::runCli(args({"--return-field", ": x", "from"}), password());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, kBegin);
  EXPECT_EQ(result.err,
            "Invalid parameter token in SQL statement.\nOutside single quotes every \":\" starts a "
            ":name parameter, and the one in \": x\" starts none; write a cast as CAST(x AS type) "
            "instead of x::type, and put any other \":\" inside single quotes.\n");
}

// The SQLite driver makes an empty database file for a name that names none, unless told
// NoCreat=1, which it reads from the connection string alone: given after the server value, as
// the manual and the demo give it, a mistyped database is a failure that leaves no file.
TEST_F(CliTest, OnSqliteNoCreatKeepsAMistypedDatabaseFromBeingMade) {
  if (backend().name() != "sqlite") GTEST_SKIP() << "only the SQLite driver makes files";
  // If the path holds no slash, rfind gives npos, adding 1 wraps to 0, and the folder is empty,
  // which means the current directory.
  const std::string folder =
      backend().request().database.substr(0, backend().request().database.rfind('/') + 1);
  // Made, the empty database then has no table: a failure too, but after the login.
  const struct {
    std::string server;
    bool made;
  } cases[] = {{"", true}, {";NoCreat=1", false}, {";StepAPI=1;NoCreat=1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server);
    // The pointer difference is the case's index, so each case has its own file name and a file
    // made by one cannot pass for the result of another.
    const std::string mistyped = folder + "msVelmra" + std::to_string(&c - cases) + ".db";
    const testsupport::CliResult result =
        testsupport::runCli({"-S", c.server, "-d", mistyped, "from"}, std::nullopt);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(access(mistyped.c_str(), F_OK) == 0, c.made);
    const std::string unreachable =
        "isci-cli: could not connect to server '" + c.server + "', database '" + mistyped + "'\n";
    // rfind with position 0 tests for a prefix. A file that was made means the login succeeded, so
    // the error must then be a later one and must not start with the connection message.
    EXPECT_EQ(result.err.rfind(unreachable, 0) == 0, !c.made) << result.err;
    // Removal has to wait until the existence test above; where no file was made, the call merely
    // fails and its result is ignored.
    unlink(mistyped.c_str());
  }
}

// What the parser says is checked in the core tests; here, what the program prints and returns.
TEST_F(CliTest, UsageErrorsSayWhatWasWrongAndExitTwo) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } bad[] = {
      {{"--bogus", "x"},
       "isci-cli: unrecognized option '--bogus'\n"
       "Try 'isci-cli --help' for more information.\n"},
      {{"-m", "SQLExp", "x"},
       "isci-cli: invalid max count\n"
       "isci-cli: -m is no longer short for --memo-field; give --memo-field=FIELD\n"
       "Try 'isci-cli --help' for more information.\n"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.args.front());
    // The arguments go in without args(), so there is no login to use: a wrong option has to be
    // reported before any connection is tried.
    const testsupport::CliResult result = testsupport::runCli(c.args, std::nullopt);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }

  const testsupport::CliResult help = testsupport::runCli({"--help"}, std::nullopt);
  EXPECT_EQ(help.status, 0);
  // Only the first line is pinned, so the option list can change without touching this test.
  EXPECT_EQ(help.out.rfind("Usage: isci-cli [OPTION]... [--] TERM1 [TERM2]\n", 0), 0u);

  const testsupport::CliResult version = testsupport::runCli({"--version"}, std::nullopt);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("isci-cli ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

TEST_F(CliTest, WriteErrorsAreNamedAndAClosedPipeEndsTheProgramQuietly) {
  // The report and the version text are both tried, since each must notice that its output could
  // not be written.
  for (const std::vector<std::string>& options : {args({"from"}), {std::string("--version")}}) {
    SCOPED_TRACE(options.back());
    // On Linux, every write to /dev/full fails for lack of space, which gives a write error
    // without filling a disk.
    const testsupport::CliResult full = testsupport::runCli(options, password(), {}, "/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "isci-cli: write error: No space left on device\n");
  }

  testsupport::CliProcess closed(args({"from"}), password(), testsupport::CliProcess::Output::Pipe);
  // The reading end must be closed before finish() waits, so that the program writes to a pipe
  // nobody reads and gets SIGPIPE.
  closed.closeOutput();
  const testsupport::CliResult result = closed.finish();
  // The shell's convention for death by a signal: SIGPIPE is 13 on Linux, so 141.
  EXPECT_EQ(result.status, 128 + SIGPIPE);
  EXPECT_EQ(result.err, "");
}

TEST_F(CliTest, WarnsOfATermWithABlankWhileBlanksAreTrimmedAndSearchesAsBefore) {
  const std::string warning =
      " holds a blank, which never matches while blanks are trimmed; use --no-trim\n";
  const struct {
    std::vector<std::string> options;
    std::string err;
    int status;
    std::string report;
  } cases[] = {
      {{"from t"}, "isci-cli: warning: TERM1 \"from t\"" + warning, 1, ""},
      {{"from", "t 2"}, "isci-cli: warning: TERM2 \"t 2\"" + warning, 1, ""},
      {{"a b", " "},
       "isci-cli: warning: TERM1 \"a b\"" + warning + "isci-cli: warning: TERM2 \" \"" + warning,
       1,
       ""},
      {{"--no-trim", "from t"}, "", 0, "Q-2 ==== Line: 1 ====> Select b from T2\n"},
      {{"from\tt"}, "", 1, ""},  // a tab is no blank: lines keep their tabs
  };
  // The warning goes to standard error alone and changes neither report nor status: "from t" still
  // ends with 1 while trimmed, though --no-trim finds it in Q-2. Each term with a blank gets its
  // own warning, in the order of the terms.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.back());
    const testsupport::CliResult result = testsupport::runCli(args(c.options), password());
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, kBegin + c.report + kEnd);
  }
}

TEST_F(CliTest, ColorHighlightsWhatTheMatchFoundWhereAsked) {
  using Output = testsupport::CliProcess::Output;
  const std::string plain =
      kBegin + "Q-1 ==== Line: 2 ====> FROM  Tab\nQ-2 ==== Line: 1 ====> Select b from T2\n" + kEnd;
  const std::string colored = kBegin + coloredLine("Q-1", 2, "[FROM]  Tab") +
                              coloredLine("Q-2", 1, "Select b [from] T2") + kEnd;
  // A terminal that honours colour, unless a case says otherwise.
  const testsupport::EnvironmentChanges terminal{"TERM=xterm", "NO_COLOR"};
  // The cases fix the precedence: "always" colours even a pipe and overrides NO_COLOR=1; a bare
  // --color acts as "auto" and needs a terminal that is not "dumb" and no NO_COLOR=1; without the
  // option even a terminal gets plain text.
  const struct {
    std::vector<std::string> options;
    Output output;
    testsupport::EnvironmentChanges environment;
    std::string out;
  } cases[] = {
      {{"--color=always", "from"}, Output::Pipe, {}, colored},
      {{"--colour=always", "from"}, Output::Pipe, {"NO_COLOR=1"}, colored},
      {{"--color", "from"}, Output::Pipe, terminal, plain},
      {{"--color", "from"}, Output::Terminal, terminal, colored},
      {{"--color=auto", "from"}, Output::Terminal, {"TERM=xterm", "NO_COLOR=1"}, plain},
      {{"--color", "from"}, Output::Terminal, {"TERM=dumb", "NO_COLOR"}, plain},
      {{"--color=never", "from"}, Output::Terminal, terminal, plain},
      {{"from"}, Output::Terminal, terminal, plain},
      // Trimmed, a term is found across blanks, and the blanks are highlighted with it.
      {{"--color=always", "FROMT"},
       Output::Pipe,
       {},
       kBegin + coloredLine("Q-1", 2, "[FROM  T]ab") + coloredLine("Q-2", 1, "Select b [from T]2") +
           kEnd},
      {{"--color=always", "from", "b"},
       Output::Pipe,
       {},
       kBegin + coloredLine("Q-1", 2, "[FROM]  Ta[b]") +
           coloredLine("Q-2", 1, "Select [b] [from] T2") + kEnd},
      {{"--color=always", "-l", "from"},
       Output::Pipe,
       {},
       "\33[35m\33[KQ-1\33[m\33[K\n\33[35m\33[KQ-2\33[m\33[K\n"},
  };
  for (const auto& c : cases) {
    // The same options recur with different outputs and environments, so the trace needs all three
    // to name the failing case.
    SCOPED_TRACE(testing::PrintToString(c.options) +
                 (c.output == Output::Terminal ? " terminal" : "") + " " +
                 testing::PrintToString(c.environment));
    testsupport::CliProcess process(args(c.options), password(), c.output, c.environment);
    const testsupport::CliResult result = process.finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliTest, KeysPrintEachMatchingRowOnceWithoutMarkers) {
  expectEach({
      {{"-l", "from"}, 0, "Q-1\nQ-2\n"},
      {{"--keys", "e"}, 0, "Q-1\nQ-2\n"},  // two found lines in Q-2, one key
      // rows apart, though their keys are the same
      {{"-l", "--return-field", "Kljuc", "e"}, 0, "Q\nQ\n"},
      {{"-l", "--order-by", "Poz desc", "select"}, 0, "Q-2\nQ-1\n"},
      {{"-l", "nowhere"}, 1, ""},
  });
}

TEST_F(CliTest, CountQuietAndMaxCountAnswerAsGrepDoes) {
  const std::string q1 = "Q-1 ==== Line: 1 ====> select a\n";
  const std::string q2 = "Q-2 ==== Line: 1 ====> Select b from T2\n";
  expectEach({
      {{"-c", "e"}, 0, "Q-1:1\nQ-2:2\n"},
      {{"--count", "nowhere"}, 1, ""},
      {{"-c", "-l", "e"}, 0, "Q-1\nQ-2\n"},  // -l wins, as in grep
      {{"-q", "from"}, 0, ""},
      {{"--quiet", "nowhere"}, 1, ""},
      // NUM found lines in all, not in each row
      {{"-m", "1", "e"}, 0, kBegin + q1 + kEnd},
      {{"-m2", "e"}, 0, kBegin + q1 + q2 + kEnd},
      {{"--max-count=2", "-c", "e"}, 0, "Q-1:1\nQ-2:1\n"},
      {{"-m", "1", "-l", "e"}, 0, "Q-1\n"},
      {{"-m", "-1", "-c", "e"}, 0, "Q-1:1\nQ-2:2\n"},  // no limit
      {{"-m", "5", "nowhere"}, 1, kBegin + kEnd},
      // No line is wanted, so nothing is searched: not even the table is looked for.
      {{"-m", "0", "-t", "NoSuchTable", "e"}, 1, ""},
  });
}

// The numbers of the whole search follow the output, whichever it is.
TEST_F(CliTest, StatsFollowTheOutput) {
  const struct {
    std::vector<std::string> options;
    std::string out;
    std::string numbers;
  } cases[] = {
      {{"--stats", "from"},
       kBegin + "Q-1 ==== Line: 2 ====> FROM  Tab\nQ-2 ==== Line: 1 ====> Select b from T2\n" +
           kEnd,
       "2 found lines\n2 rows with found lines\n2 rows read\n"},
      {{"--stats", "-c", "-m", "2", "e"},
       "Q-1:1\nQ-2:1\n",
       "2 found lines\n2 rows with found lines\n2 rows read\n"},
      {{"--stats", "-l", "nowhere"}, "", "0 found lines\n0 rows with found lines\n2 rows read\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    const testsupport::CliResult result = testsupport::runCli(args(c.options), password());
    const std::string head = c.out + "\n" + c.numbers;
    // A fatal check, because substr below throws if the output is shorter than the expected head.
    ASSERT_EQ(result.out.substr(0, head.size()), head);
    // The elapsed time varies, so only its form is tested; regex_match has to cover the whole
    // rest, so nothing may follow the seconds.
    EXPECT_TRUE(
        std::regex_match(result.out.substr(head.size()), std::regex("[0-9]+\\.[0-9]{6} seconds\n")))
        << result.out;
  }
}

// Every line of --json is a JSON message; a key that is not UTF-8 comes as ripgrep's bytes.
TEST_F(CliTest, JsonMessagesReadBackAsTheSearchFoundThem) {
  using Json = nlohmann::json;
  // Only SQLite keeps bytes as they were stored; the servers keep their texts in UTF-8.
  const bool cp1250 = backend().name() == "sqlite";
  // The byte E8 opens a three-byte sequence in UTF-8, but "-" follows it in the key, so the key is
  // not valid UTF-8 and cannot be sent as text.
  if (cp1250)
    testsupport::execWithTexts("insert into RunSQLPost (Kljuc, Poz, SQLExp) values (?, ?, ?)",
                               {"\xE8", "3", "From x"});
  const testsupport::CliResult result = testsupport::runCli(args({"--json", "from"}), password());
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<Json> messages;
  std::istringstream lines(result.out);
  // Json::parse throws on a line that is not JSON, so a report marker or a blank line in the
  // output would fail the test.
  for (std::string line; std::getline(lines, line);) messages.push_back(Json::parse(line));

  const auto text = [](const std::string& t) { return Json{{"text", t}}; };
  const auto match = [&](const std::string& key, int row, int number, const std::string& line,
                         int start, int end) {
    // Offsets count bytes from 0 and the end is exclusive: 2 to 6 in "  FROM  Tab " is "FROM". The
    // line keeps its outer blanks, unlike the report's, but not its line end. The extra braces
    // around the submatch make it an array of one object.
    return Json{
        {"type", "match"},
        {"data",
         {{"key", text(key)},
          {"row", row},
          {"lines", text(line)},
          {"line_number", number},
          {"submatches",
           {{{"match", text(line.substr(start, end - start))}, {"start", start}, {"end", end}}}}}}};
  };
  std::vector<Json> expected = {
      {{"type", "begin"}, {"data", {{"key", text("Q-1")}, {"row", 1}}}},
      match("Q-1", 1, 2, "  FROM  Tab ", 2, 6),
      {{"type", "end"},
       {"data", {{"key", text("Q-1")}, {"row", 1}, {"stats", {{"found_lines", 1}}}}}},
      {{"type", "begin"}, {"data", {{"key", text("Q-2")}, {"row", 2}}}},
      match("Q-2", 2, 1, "Select b from T2", 9, 13),
      {{"type", "end"},
       {"data", {{"key", text("Q-2")}, {"row", 2}, {"stats", {{"found_lines", 1}}}}}},
  };
  if (cp1250) {
    // The bytes E8 2D 33 split into the six-bit values 58, 2, 52 and 51, which Base64 writes as 6,
    // C, 0 and z.
    const Json key = {{"bytes", "6C0z"}};  // "\xE8-3" in Base64
    expected.push_back({{"type", "begin"}, {"data", {{"key", key}, {"row", 3}}}});
    Json found = match("", 3, 1, "From x", 0, 4);
    // match() can only build a text key, so it is given an empty one that is replaced here.
    found["data"]["key"] = key;
    expected.push_back(found);
    expected.push_back(
        {{"type", "end"}, {"data", {{"key", key}, {"row", 3}, {"stats", {{"found_lines", 1}}}}}});
  }
  // The one extra message is the summary. The check is fatal because the loop and back() below
  // rely on that many messages being there.
  ASSERT_EQ(messages.size(), expected.size() + 1) << result.out;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(messages[i], expected[i]) << i;
  const Json& summary = messages.back();
  EXPECT_EQ(summary["type"], "summary");
  // Each row has exactly one line with "from", so one number serves for rows read, rows with found
  // lines and found lines.
  const int rows = cp1250 ? 3 : 2;
  EXPECT_EQ(summary["data"]["stats"],
            (Json{{"rows_read", rows}, {"rows_with_found_lines", rows}, {"found_lines", rows}}));
  EXPECT_GE(summary["data"]["elapsed_total"]["nanos"].get<long>(), 0);
}

TEST_F(CliTest, PasswordComesFromTheEnvironmentAndIsNeverPrinted) {
  if (backend().name() == "sqlite") GTEST_SKIP() << "SQLite takes no password";
  const testsupport::CliResult withPassword = testsupport::runCli(args({"from"}), password());
  EXPECT_EQ(withPassword.status, 0);
  // Semicolons and braces have a meaning in ODBC connection strings, so this value also exercises
  // how the password is quoted there.
  const std::string secret = "s3cret;{pw}";
  const testsupport::CliResult wrong = testsupport::runCli(args({"from"}), secret);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, kBegin);
  EXPECT_FALSE(wrong.err.empty());
  // Only the part before the semicolon is looked for, so a password cut off at that point and then
  // printed would be noticed too.
  EXPECT_EQ((wrong.out + wrong.err).find("s3cret"), std::string::npos);
  const testsupport::CliResult none = testsupport::runCli(args({"from"}), std::nullopt);
  EXPECT_EQ(none.status, 2);
}

}  // namespace
