// Reading rows ahead on a thread of their own changes nothing a search shows or asks of the
// database: the same report, the same failures at the same place, the same steps in order.

#include "search/read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "search/search_run.h"
#include "support/memory_database.h"
#include "support/recording.h"

namespace {

using testsupport::MemoryDatabase;
using Lines = std::vector<std::string>;

std::vector<MemoryDatabase::Row> rows(int count) {
  std::vector<MemoryDatabase::Row> out;
  for (int n = 1; n <= count; ++n)
    out.push_back({"K-" + std::to_string(n),
                   "select " + std::to_string(n) + "\r\nFROM t" + (n % 3 ? "" : "\r\n  from u  ")});
  out.push_back({std::nullopt, std::nullopt});
  return out;
}

isci::SearchRequest request() {
  isci::SearchRequest r;
  r.table = "T";
  r.memoField = "M";
  r.returnField = "R";
  r.condition1 = "from";
  return r;
}

// What one search left behind, with the steps the database saw other than column reads.
struct Outcome {
  Lines lines;
  std::string failure;
  Lines steps;
};

Outcome search(std::optional<MemoryDatabase::Step> failAt, std::size_t row, bool readAhead) {
  MemoryDatabase database(rows(200));
  if (failAt) database.failAt(*failAt, row);
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  Outcome outcome;
  try {
    if (readAhead) {
      isci::ReadAheadDatabase ahead(database);
      isci::runSearch(ahead, source, sink);
    } else {
      isci::runSearch(database, source, sink);
    }
  } catch (const std::exception& e) {
    outcome.failure = e.what();
  }
  outcome.lines = sink.lines;
  for (const std::string& call : database.calls)
    if (call.rfind("column", 0) != 0) outcome.steps.push_back(call);
  return outcome;
}

TEST(ReadAhead, ChangesNothingASearchShowsOrAsks) {
  const struct {
    const char* name;
    std::optional<MemoryDatabase::Step> failAt;
    std::size_t row;
  } cases[] = {
      {"no failure", std::nullopt, 0},
      {"reconnect", MemoryDatabase::Step::Reconnect, 0},
      {"execute", MemoryDatabase::Step::Execute, 0},
      {"first row", MemoryDatabase::Step::NextRow, 1},
      {"row 150", MemoryDatabase::Step::NextRow, 150},
      {"end of rows", MemoryDatabase::Step::NextRow, 202},
      {"close", MemoryDatabase::Step::CloseStatement, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = search(c.failAt, c.row, false);
    const Outcome ahead = search(c.failAt, c.row, true);
    EXPECT_EQ(ahead.lines, plain.lines);
    EXPECT_EQ(ahead.failure, plain.failure);
    EXPECT_EQ(ahead.steps, plain.steps);
    EXPECT_EQ(plain.failure.empty(), c.failAt == std::nullopt);
  }
}

// Rows read ahead are held back once enough of them wait, so a slow search over a long
// result does not gather the result in memory.
TEST(ReadAhead, ReadsOnlyABoundedWayAhead) {
  MemoryDatabase database(rows(3000));
  std::size_t readWhileSlow = 0;
  class SlowSink : public testsupport::RecordingSink {
   public:
    SlowSink(MemoryDatabase& database, std::size_t& read) : database_(database), read_(read) {}
    void addFound(const isci::FoundLine& found) override {
      RecordingSink::addFound(found);
      if (found.row != 1 || read_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      read_ = database_.rowsRead();
    }

   private:
    MemoryDatabase& database_;
    std::size_t& read_;
  } sink(database, readWhileSlow);
  testsupport::BoxSource source(request());
  isci::ReadAheadDatabase ahead(database);
  const isci::SearchSummary summary = isci::runSearch(ahead, source, sink);
  EXPECT_EQ(summary.foundLines, 3000u + 1000u);
  EXPECT_GT(readWhileSlow, 1u);
  // The search's row, those waiting for it, and the one being read.
  EXPECT_LE(readWhileSlow, 1u + isci::ReadAheadDatabase::kAheadRows + 1u);
}

}  // namespace
