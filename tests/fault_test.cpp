// Faults of the real PostgreSQL server during a search: the session ended by the server while
// rows are being read, the server down when a search starts, and one very long value.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "odbc/errors.h"
#include "cli/led_lines.h"
#include "search/error_text.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/postgres_faults.h"
#include "support/raw_odbc.h"
#include "support/recording.h"
#include "support/run_cli.h"
#include "support/session.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

using testsupport::kBegin;
using testsupport::kEnd;
constexpr int kRows = 100;

// False where the build or the run adds memory of its own to every process: under
// AddressSanitizer, and under valgrind (whose preloaded library the child inherits).
bool memoryMeasurable() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  const char* preload = std::getenv("LD_PRELOAD");
  return !(preload && std::strstr(preload, "vgpreload"));
#endif
}

// The SQLSTATEs of the error's records, printed with its message for the test's log.
std::string sqlStates(const odbc::DriverError& e) {
  std::string states;
  for (const odbc::DiagRecord& record : e.records()) states += record.sqlState + " ";
  std::printf("message: %s\nSQLSTATEs: %s\n", e.what(), states.c_str());
  return states;
}

class FaultTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createNumberedTexts("Faults", kRows);
  }

  isci::SearchRequest request() const {
    isci::SearchRequest r = backend().request();
    r.table = "Faults";
    r.orderBy = "Poz";
    r.condition1 = "FROM";
    r.condition2 = "Faults";
    return r;
  }

  static Lines fullReport() {
    Lines lines = testsupport::numberedReport("Faults", kRows);
    lines.push_back(kEnd);
    return lines;
  }

  testsupport::Session session;
};

TEST_F(FaultTest, SessionEndedByTheServerMidSearchIsReportedAndTheNextSearchSucceeds) {
  isci::SearchRequest r = request();
  // The driver reads the rows ten at a time through a cursor, so rows arrive while the search
  // runs; the fifty-fifth holds the session asleep until a second connection ends it.
  r.server += ";UseDeclareFetch=1;Fetch=10";
  r.memoField = testsupport::sleepingMemoField("SQLExp", "Poz", 55);
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  std::optional<odbc::DriverError> error;
  {
    testsupport::SessionKiller killer;
    error = session.failingSearch<odbc::DriverError>(source, pane);
    EXPECT_TRUE(killer.join()) << "no session was found asleep";
  }
  ASSERT_TRUE(error);
  EXPECT_FALSE(std::string(error->what()).empty());
  EXPECT_EQ(error->what(), error->records().front().message) << "the driver's own words";
  RecordProperty("sqlstates", sqlStates(*error));
  // BEGIN and the fifty rows read before the session ended; no END.
  EXPECT_EQ(pane.lines, testsupport::numberedReport("Faults", 50));
  // A lost link (SQLSTATE class 08) lets the connection go; anything else leaves it for the
  // next search to close.
  EXPECT_EQ(session.db.handle() == nullptr, error->isCommunicationFailure());

  source.boxes.memoField = "SQLExp";
  session.search(source, pane);
  EXPECT_EQ(pane.lines, fullReport());
}

// Kills the search's server process, found from a second connection, once the pane has taken
// `lines` lines, while the search waits between two blocks of rows.
class KillingPane : public testsupport::RecordingSink {
 public:
  explicit KillingPane(std::size_t lines) : lines_(lines) {}
  isci::Next addFound(const isci::FoundLine& found) override {
    const isci::Next next = RecordingSink::addFound(found);
    if (lines.size() == lines_) killed = testsupport::killIdleSession();
    return next;
  }
  bool killed = false;

 private:
  std::size_t lines_;
};

TEST_F(FaultTest, ServerProcessKilledBetweenBlocksOfRowsIsALostLinkThatReleasesTheConnection) {
  isci::SearchRequest r = request();
  r.server += ";UseDeclareFetch=1;Fetch=10";
  testsupport::BoxSource source(r);
  KillingPane pane(1 + 15);  // BEGIN and fifteen rows: the second block is being read
  const auto error = session.failingSearch<odbc::DriverError>(source, pane);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isCommunicationFailure()) << sqlStates(*error);
  EXPECT_TRUE(pane.killed);
  EXPECT_STRNE(error->what(), "");
  EXPECT_EQ(pane.lines, testsupport::numberedReport("Faults", 20))
      << "the rows of the blocks read before the link went";
  EXPECT_EQ(session.db.handle(), nullptr);

  // The server resets after losing a process; once it is back, the next search succeeds.
  testsupport::waitForServer();
  testsupport::RecordingSink next;
  session.search(source, next);
  EXPECT_EQ(next.lines, fullReport());
}

TEST_F(FaultTest, ServerDownWhenASearchStartsGivesAClearErrorUntilItIsBack) {
  testsupport::BoxSource source(request());
  testsupport::RecordingSink pane;
  session.search(source, pane);  // leaves the connection open, as the window does
  ASSERT_TRUE(session.db.connected());
  const isci::SearchRequest r = request();
  std::vector<std::string> cli{"-S", r.server, "-d",         r.database, "-U",  r.user,
                               "-t", r.table,  "--order-by", r.orderBy,  "FROM"};
  {
    testsupport::ServerOutage outage;
    // What isci-cli says when it cannot connect: where it tried, then every record of the last
    // refused search, a line each.
    std::string said;
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      source.boxes.condition1 = "FROM";
      const auto error = session.failingSearch<odbc::DriverError>(source, pane);
      ASSERT_TRUE(error);
      said = "isci-cli: could not connect to server '" + r.server + "', database '" + r.database +
             "'\n";
      said += isci::ledLines("", isci::errorLines(*error));
      EXPECT_STRNE(error->what(), "");
      EXPECT_TRUE(error->isCommunicationFailure()) << sqlStates(*error);
      EXPECT_EQ(pane.lines, Lines{kBegin});
      EXPECT_EQ(source.boxes.condition1, "FROM") << "the login failed before the terms were read";
      EXPECT_EQ(session.db.handle(), nullptr);
    }
    const testsupport::CliResult down = testsupport::runCli(cli, r.password);
    EXPECT_EQ(down.status, 2);
    EXPECT_EQ(down.out, kBegin + "\n");
    EXPECT_EQ(down.err, said) << "the driver's every record, as the window's box words the first";
    outage.end();
  }
  session.search(source, pane);
  EXPECT_EQ(pane.lines, fullReport());
  EXPECT_EQ(testsupport::runCli(cli, r.password).status, 0);
}

TEST_F(FaultTest, A64MegabyteValueIsSearchedPieceByPieceInNoMoreMemoryThanTheDriverTakes) {
  // 2^21 lines of 30 bytes and a CR LF each, less the last break: 64 MiB less two bytes.
  constexpr long kLines = 1L << 21;
  constexpr long kBytes = kLines * 32 - 2;
  testsupport::createStoredTexts({}, "Big");
  backend().exec(
      {"insert into Big select 'BIG', 1, string_agg(rpad('line ' || lpad(g::text, 9, '0') || "
       "case when g % 524288 = 0 then ' NEEDLE' else ' hay' end, 30, '.'), chr(13) || chr(10) "
       "order by g) from generate_series(1, " +
       std::to_string(kLines) + ") g"});
  ASSERT_EQ(testsupport::rawScalar(testsupport::connectionStringFor(backend().request()),
                                   "select octet_length(SQLExp) from Big"),
            std::to_string(kBytes));
  const isci::SearchRequest r = backend().request();
  const testsupport::CliResult result = testsupport::runCli(
      {"-S", r.server, "-d", r.database, "-U", r.user, "-t", "Big", "--order-by", "", "needle"},
      r.password);
  std::string expected = kBegin + "\n";
  for (long n = 524288; n <= kLines; n += 524288) {
    std::string line =
        "line " + std::string(9 - std::to_string(n).size(), '0') + std::to_string(n) + " NEEDLE";
    line.resize(30, '.');
    expected += "BIG-1 ==== Line: " + std::to_string(n) + " ====> " + line + "\n";
  }
  expected += kEnd + "\n";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, expected);
  const double multiple = result.peakMemoryKb * 1024.0 / kBytes;
  RecordProperty("peak_memory_kb", std::to_string(result.peakMemoryKb));
  std::printf("peak memory of isci-cli: %ld KiB, %.2f times the value\n", result.peakMemoryKb,
              multiple);
  // Three copies at the peak, all the driver's (libpq's input buffer, its result, and the
  // driver's own rows): the tool holds a piece and a line at a time, where a value assembled
  // whole would add a fourth. A sanitizer's or valgrind's own bookkeeping would be measured
  // too, so there the figure is only printed.
  if (memoryMeasurable()) {
    EXPECT_LT(multiple, 3.7);
  }
  backend().exec({"drop table Big"});
}

}  // namespace
