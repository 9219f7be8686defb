// isci-cli while the PostgreSQL server holds a search up: the signals that stop it, and the
// lines that reach a terminal before it ends.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/postgres_faults.h"
#include "support/process_pause.h"
#include "support/raw_odbc.h"
#include "support/run_cli.h"
#include "support/silent_listener.h"

namespace {

using namespace std::chrono_literals;
using testsupport::backend;
using testsupport::CliProcess;

const std::string& kBegin = testsupport::kBeginPrinted;
const std::string kInterrupted = "isci-cli: search interrupted\n";
const std::vector<std::string> kNohup = {"/usr/bin/nohup"};
constexpr int kRows = 100;

// Row n's report line as isci-cli prints it.
std::string reportOf(int n) { return testsupport::numberedReportLine("Slow", n) + "\n"; }

// True once `condition` holds, tried every 20 ms for at most `limit`.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class CliSignalTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createNumberedTexts("Slow", kRows);
  }

  // A failed test may leave a session asleep, which would hold up the next test's search.
  void TearDown() override {
    if (!HasFailure()) return;
    try {
      testsupport::endSleepingSessions();
    } catch (const std::exception&) {  // no server: nothing is asleep
    }
  }

  // Runs `select <what> from` the other sessions in the fixture database that meet `where`.
  std::optional<std::string> sessions(const std::string& what, const std::string& where) const {
    return testsupport::rawScalar(
        testsupport::connectionStringFor(backend().request()),
        "select " + what + " from pg_stat_activity where datname = current_database() and " +
            "pid <> pg_backend_pid()" + where);
  }

  // The number of other sessions that run a statement now.
  std::string running() const { return sessions("count(*)", " and state = 'active'").value(); }

  // isci-cli's arguments for a search of the fixture with `memoField`; `server` goes after the
  // server's own value.
  std::vector<std::string> args(const std::string& memoField, const std::string& server = "") {
    const isci::SearchRequest r = backend().request();
    return {"-S",
            r.server + server,
            "-d",
            r.database,
            "-U",
            r.user,
            "-t",
            "Slow",
            "--order-by=Poz",
            "--memo-field=" + memoField,
            "from"};
  }
};

TEST_F(CliSignalTest, EachSignalCancelsTheQueryTheServerIsRunningAndEndsWithItsStatus) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The driver reads the whole result while the statement runs, so the server holds the search
    // in SQLExecDirect, asleep on the first row, after BEGIN has been written to the buffer.
    CliProcess cli(args(testsupport::sleepingMemoField("SQLExp", "Poz", 1)),
                   backend().request().password, CliProcess::Output::Pipe);
    ASSERT_TRUE(eventually([] { return testsupport::sleepingSessions() > 0; }, 30s))
        << "the query never started";
    cli.signal(c.signal);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([this] { return running() == "0"; }, 2s))
        << "the server still runs the query";
    const testsupport::CliResult result = cli.finish();
    std::printf(
        "signal %d: the query stopped and isci-cli ended within %.0f ms\n", c.signal,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled)
            .count());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, kBegin);
    EXPECT_EQ(result.err, kInterrupted) << "the driver's message for the cancel is not shown";
  }
}

TEST_F(CliSignalTest, OnATerminalLinesArriveAsFoundAndAnInterruptKeepsThem) {
  // Rows come in blocks of ten through a cursor, each row after the tenth a twentieth of a
  // second late, so the search takes about five seconds.
  CliProcess cli(
      args(testsupport::slowMemoField("SQLExp", "Poz", 10, 0.05), ";UseDeclareFetch=1;Fetch=10"),
      backend().request().password, CliProcess::Output::Terminal);
  // Block-buffered, the report (5 KB) would only arrive at the end.
  ASSERT_TRUE(cli.readUntil(reportOf(12), 30s)) << cli.out();
  EXPECT_TRUE(cli.running());
  cli.signal(SIGINT);
  EXPECT_TRUE(eventually([this] { return running() == "0"; }, 2s))
      << "the server still runs the query";
  const testsupport::CliResult result = cli.finish();
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.err, kInterrupted);
  // Every line up to where it stopped, whole; the rest of the report never came.
  std::string soFar = kBegin;
  int n = 1;
  while (result.out.size() > soFar.size()) soFar += reportOf(n++);
  EXPECT_EQ(result.out, soFar);
  EXPECT_GT(n, 12);
  EXPECT_LT(n, kRows);
}

// psqlODBC's cancel goes through the postmaster and waits for its answer. With the postmaster
// stopped the cancel never comes back, and the program ends all the same: once the grace has
// passed, or at once at a second signal.
TEST_F(CliSignalTest, ACancelThatNeverComesBackHoldsUpNeitherTheGraceNorASecondSignal) {
  for (const testsupport::InterruptCase& c : testsupport::kUnansweredInterrupts) {
    SCOPED_TRACE(c.name);
    CliProcess cli(args(testsupport::sleepingMemoField("SQLExp", "Poz", 1)),
                   backend().request().password, CliProcess::Output::Pipe);
    ASSERT_TRUE(eventually([] { return testsupport::sleepingSessions() > 0; }, 30s))
        << "the query never started";
    testsupport::Interrupted ended;
    {
      testsupport::ProcessPause postmaster(testsupport::postmasterPid());
      ended = testsupport::interrupt(cli, c, "the postmaster stopped");
    }
    // The search's session sleeps on; the cancel may or may not reach it once the postmaster
    // goes on.
    testsupport::endSleepingSessions();
    const testsupport::CliResult& result = ended.result;
    EXPECT_LT(ended.took, c.within);
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.out, kBegin);
    EXPECT_EQ(result.err, kInterrupted);
  }
}

// A signal that was ignored when the program started stays ignored, as with any POSIX tool:
// under nohup a SIGHUP, and in a background job of a script a SIGINT, let the search run to
// its end.
TEST_F(CliSignalTest, ASignalIgnoredAtStartLetsTheSearchRunToItsEnd) {
  const struct {
    const char* name;
    std::vector<std::string> launcher;
    int signal;
  } cases[] = {
      {"nohup, SIGHUP", kNohup, SIGHUP},
      {"background job of a script, SIGINT",
       {"/bin/sh", "-c", "trap '' INT; exec \"$0\" \"$@\""},
       SIGINT},
  };
  std::string full = kBegin;
  for (int n = 1; n <= kRows; ++n) full += reportOf(n);
  full += testsupport::kEndPrinted;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CliProcess cli(args(testsupport::sleepingMemoField("SQLExp", "Poz", 5, 1)),
                   backend().request().password, CliProcess::Output::Pipe, {}, c.launcher);
    ASSERT_TRUE(eventually([] { return testsupport::sleepingSessions() > 0; }, 30s))
        << "the query never started";
    cli.signal(c.signal);
    const testsupport::CliResult result = cli.finish(30s);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, full);
    EXPECT_EQ(result.err.find("interrupted"), std::string::npos) << result.err;
  }
}

// The driver waits for the server's answer to a login without a time limit, which no cancel can
// stop; the program ends by itself once the cancel has had its chance, with what it had printed.
TEST_F(CliSignalTest, ASignalWhileTheLoginWaitsEndsTheProgramAnyway) {
  const testsupport::SilentListener listener;
  const isci::SearchRequest r = backend().request();
  CliProcess cli({"-S", backend().serverAt(listener.port()), "-d", r.database, "-U", r.user,
                  "--login-timeout=0", "from"},
                 r.password, CliProcess::Output::Pipe);
  // A connection waits in the backlog, never accepted: the driver is in its login.
  ASSERT_TRUE(listener.connectionWaits(30000)) << "isci-cli never connected";
  cli.signal(SIGINT);
  const testsupport::CliResult result = cli.finish(30s);
  EXPECT_EQ(result.status, 130);
  EXPECT_EQ(result.out, kBegin);
  EXPECT_EQ(result.err, kInterrupted);
}

}  // namespace
