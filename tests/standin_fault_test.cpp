// Faults of a SQL Server connection, played by the stand-in: the server ending the connection in
// the middle of the rows, and a server that stops sending, which an interrupt then cancels.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "odbc/errors.h"
#include "search/error_text.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/process_pause.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;
using testsupport::backend;
using Lines = std::vector<std::string>;

using testsupport::kBegin;
using testsupport::kEnd;
constexpr int kRows = 100;

std::string reportOf(int n) { return testsupport::numberedReportLine("Faults", n); }

// The report's lines from BEGIN through row `last`.
Lines reportThrough(int last) { return testsupport::numberedReport("Faults", last); }

// Each line followed by a break, as isci-cli prints them.
std::string printed(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class StandInFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts({}, "Faults");
    backend().exec(
        {"insert into Faults select 'F', g, 'select x' || chr(13) || chr(10) || "
         "'from Faults where Poz = ' || g from generate_series(1, " +
         std::to_string(kRows) + ") g"});
  }

  // A search of the fixture with the stand-in's fault switch `faults` in its FROM text; the
  // switch has no colon, which the parameter scan would take for a named parameter.
  static isci::SearchRequest request(const std::string& faults) {
    isci::SearchRequest r = backend().request();
    r.table = "Faults /* standin " + faults + " */";
    r.orderBy = "Poz";
    r.condition1 = "FROM";
    r.condition2 = "Faults";
    return r;
  }

  static std::vector<std::string> cliArgs(const isci::SearchRequest& r) {
    return {"-S", r.server, "-d",         r.database, "-U",         r.user,
            "-t", r.table,  "--order-by", r.orderBy,  r.condition1, r.condition2};
  }
};

TEST_F(StandInFaultTest, ConnectionEndedMidReadKeepsTheLinesSoFarAndTheNextSearchSucceeds) {
  testsupport::Session session;
  testsupport::BoxSource source(request("close-after-rows=30"));
  testsupport::RecordingSink pane;
  const auto error = session.failingSearch<odbc::DriverError>(source, pane);
  ASSERT_TRUE(error);
  EXPECT_STRNE(error->what(), "");
  EXPECT_EQ(error->what(), error->records().front().message) << "the driver's own words";
  EXPECT_EQ(pane.lines, reportThrough(30));

  source.boxes.table = "Faults";
  session.search(source, pane);
  Lines full = reportThrough(kRows);
  full.push_back(kEnd);
  EXPECT_EQ(pane.lines, full);

  const isci::SearchRequest r = request("close-after-rows=30");
  const testsupport::CliResult cli = testsupport::runCli(cliArgs(r), r.password);
  EXPECT_EQ(cli.status, 2);
  EXPECT_EQ(cli.out, printed(reportThrough(30)));
  const std::string first = isci::withClosingPeriod(error->what()) + "\n";
  EXPECT_EQ(cli.err.substr(0, first.size()), first);
}

// The rows before the stall arrive and are printed; an interrupt then cancels the statement on
// the server (the driver sends SQL Server's attention), at once rather than after the stall.
TEST_F(StandInFaultTest, AnInterruptCancelsAStalledSearchAndKeepsTheLinesSoFar) {
  const isci::SearchRequest r = request("stall-before-row=41 seconds=60");
  testsupport::CliProcess cli(cliArgs(r), r.password, testsupport::CliProcess::Output::Terminal);
  ASSERT_TRUE(cli.readUntil(reportOf(40), 30s)) << cli.out();
  EXPECT_TRUE(cli.running());
  const auto signalled = std::chrono::steady_clock::now();
  cli.signal(SIGINT);
  const testsupport::CliResult result = cli.finish(30s);
  const auto ended = std::chrono::steady_clock::now() - signalled;
  EXPECT_LT(ended, 5s) << "the stall was waited out";
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.err, "isci-cli: search interrupted\n");
  std::string out = result.out;  // a terminal ends lines with CR LF
  for (std::size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
  EXPECT_EQ(out, printed(reportThrough(40)));

  // The stand-in goes on serving.
  testsupport::Session session;
  testsupport::BoxSource source(request("close-after-rows=1000"));
  testsupport::RecordingSink pane;
  EXPECT_EQ(session.search(source, pane).foundLines, static_cast<std::size_t>(kRows));
}

// FreeTDS's cancel sends SQL Server's attention and waits for the server to acknowledge it. A
// stand-in that has stopped altogether never does, and the program ends all the same, with the
// lines so far: once the grace has passed, or at once at a second signal.
TEST_F(StandInFaultTest, AnInterruptEndsTheProgramWhenTheServerAnswersNothing) {
  const char* standIn = std::getenv("ISCI_MSSQL_PID");
  ASSERT_TRUE(standIn) << "scripts/test starts the stand-in";
  for (const testsupport::InterruptCase& c : testsupport::kUnansweredInterrupts) {
    SCOPED_TRACE(c.name);
    const isci::SearchRequest r = request("stall-before-row=41 seconds=60");
    testsupport::CliProcess cli(cliArgs(r), r.password, testsupport::CliProcess::Output::Terminal);
    ASSERT_TRUE(cli.readUntil(reportOf(40), 30s)) << cli.out();
    testsupport::Interrupted ended;
    {
      testsupport::ProcessPause pause(std::atoi(standIn));
      ended = testsupport::interrupt(cli, c, "the stand-in stopped");
    }
    const testsupport::CliResult& result = ended.result;
    EXPECT_LT(ended.took, c.within);
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.err, "isci-cli: search interrupted\n");
    std::string out = result.out;  // a terminal ends lines with CR LF
    for (std::size_t at; (at = out.find("\r\n")) != std::string::npos;) out.erase(at, 1);
    EXPECT_EQ(out, printed(reportThrough(40)));
  }
}

}  // namespace
