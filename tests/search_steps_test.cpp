// One search step by step, against a database held in memory: what it asks of the database in
// which order, what the sink and the term boxes hold when it ends, and the same when any one
// step fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "search/object_query.h"
#include "search/report_line.h"
#include "search/search_error.h"
#include "search/search_run.h"
#include "support/markers.h"
#include "support/memory_database.h"
#include "support/recording.h"

namespace {

using namespace std::string_literals;
using testsupport::MemoryDatabase;
using Lines = std::vector<std::string>;

using testsupport::kBegin;
using testsupport::kEnd;

// Three rows: two lines with "from" in the first, none in the second, one under a NULL key.
std::vector<MemoryDatabase::Row> rows() {
  return {
      {"A-1", "select x\r\n  FROM t\r\nfrom u"}, {"B-2", "nothing here"}, {std::nullopt, "From v"}};
}

isci::SearchRequest request() {
  isci::SearchRequest r;
  r.server = "srv";
  r.database = "db";
  r.user = "op";
  r.table = "T";
  r.memoField = "M";
  r.returnField = "R";
  r.condition1 = "FROM";
  return r;
}

const Lines kFound = {"A-1 ==== Line: 2 ====> FROM t", "A-1 ==== Line: 3 ====> from u",
                      " ==== Line: 1 ====> From v"};

// Keeps the parts of every found line besides the lines themselves.
class PartsSink : public testsupport::RecordingSink {
 public:
  isci::Next addFound(const isci::FoundLine& found) override {
    parts.push_back(std::to_string(found.row) + "|" + std::string(found.key) + "|" +
                    std::to_string(found.number) + "|" + std::string(found.line));
    return RecordingSink::addFound(found);
  }
  Lines parts;
};

TEST(SearchSteps, ReconnectsRunsTheQueryAndReportsEveryFoundLineInOrder) {
  MemoryDatabase database(rows());
  testsupport::BoxSource source(request());
  PartsSink sink;
  const isci::SearchSummary summary = isci::runSearch(database, source, sink);

  EXPECT_EQ(sink.lines, (Lines{kBegin, kFound[0], kFound[1], kFound[2], kEnd}));
  EXPECT_EQ(sink.parts, (Lines{"1|A-1|2|  FROM t", "1|A-1|3|from u", "3||1|From v"}));
  EXPECT_EQ(summary.foundLines, 3u);
  EXPECT_EQ(sink.starts, 1);
  EXPECT_EQ(sink.finishes, 1);
  EXPECT_EQ(source.boxes.condition1, "from");
  // The text is read once a row, the key once a found line.
  EXPECT_EQ(database.calls, (Lines{"reconnect srv/db/op", "execute select R, M from T", "next",
                                   "pieces 2", "column 1", "column 1", "next", "pieces 2", "next",
                                   "pieces 2", "column 1", "next", "close"}));
}

// The server is asked its name on the open connection, and what it reads is the objects' query
// for that name: the request's table, column, key and order play no part.
TEST(SearchSteps, StoredObjectsAreReadWithTheQueryForTheServerConnectedTo) {
  MemoryDatabase database(rows());
  database.dbms = "PostgreSQL";
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  EXPECT_EQ(isci::runSearch(database, source, sink, isci::SearchTarget::StoredObjects).foundLines,
            3u);
  EXPECT_EQ(sink.lines, (Lines{kBegin, kFound[0], kFound[1], kFound[2], kEnd}));
  ASSERT_GE(database.calls.size(), 3u);
  EXPECT_EQ(database.calls[0], "reconnect srv/db/op");
  EXPECT_EQ(database.calls[1], "dbms name");
  EXPECT_EQ(database.calls[2], "execute " + isci::objectQueryText("PostgreSQL"));
}

// A server whose objects are not known ends the search before any statement, with a message
// that names it.
TEST(SearchSteps, StoredObjectsOfAnUnknownServerAreAFailureNamingIt) {
  MemoryDatabase database(rows());
  database.dbms = "Oracle";
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  try {
    isci::runSearch(database, source, sink, isci::SearchTarget::StoredObjects);
    FAIL() << "no failure";
  } catch (const isci::DatabaseFailure& e) {
    EXPECT_STREQ(e.what(),
                 "This database calls itself \"Oracle\"; stored objects are read from SQL Server, "
                 "PostgreSQL and SQLite only");
  }
  EXPECT_EQ(sink.lines, (Lines{kBegin}));
  EXPECT_EQ(database.calls, (Lines{"reconnect srv/db/op", "dbms name"}));
}

TEST(SearchSteps, ASecondSearchReconnectsAndReplacesTheReport) {
  MemoryDatabase database(rows());
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  isci::runSearch(database, source, sink);
  const Lines first = sink.lines;
  database.calls.clear();
  isci::runSearch(database, source, sink);
  EXPECT_EQ(sink.lines, first);
  EXPECT_EQ(sink.starts, 2);
  EXPECT_EQ(database.calls.front(), "reconnect srv/db/op");
}

// A sink that, at its first found line, starts a second search on the same database.
class NestingSink : public testsupport::RecordingSink {
 public:
  explicit NestingSink(MemoryDatabase& database) : database_(database) {}
  isci::Next addFound(const isci::FoundLine& found) override {
    if (!tried_) {
      tried_ = true;
      const std::size_t callsBefore = database_.calls.size();
      testsupport::BoxSource source(request());
      EXPECT_THROW(isci::runSearch(database_, source, inner), std::runtime_error);
      EXPECT_EQ(database_.calls.size(), callsBefore) << "the refused search reached the database";
      EXPECT_EQ(source.boxes.condition1, "FROM");
    }
    return RecordingSink::addFound(found);
  }
  testsupport::RecordingSink inner;

 private:
  MemoryDatabase& database_;
  bool tried_ = false;
};

// While a search holds the database a second one is refused before it shows or asks anything,
// and the first goes on to its end; the database is free again afterwards.
TEST(SearchSteps, ASearchStartedWhileAnotherRunsIsRefusedAndTheFirstGoesOn) {
  MemoryDatabase database(rows());
  testsupport::BoxSource source(request());
  NestingSink sink(database);
  EXPECT_EQ(isci::runSearch(database, source, sink).foundLines, 3u);
  EXPECT_EQ(sink.lines, (Lines{kBegin, kFound[0], kFound[1], kFound[2], kEnd}));
  EXPECT_TRUE(sink.inner.lines.empty());
  EXPECT_EQ(sink.inner.starts + sink.inner.finishes, 0);
  EXPECT_FALSE(database.busy);
  EXPECT_EQ(isci::runSearch(database, source, sink.inner).foundLines, 3u);
}

// A sink that answers every found line with the same wish.
class WishingSink : public testsupport::RecordingSink {
 public:
  explicit WishingSink(isci::Next wish) : wish_(wish) {}
  isci::Next addFound(const isci::FoundLine& found) override {
    RecordingSink::addFound(found);
    return wish_;
  }

 private:
  isci::Next wish_;
};

// A sink that wants no more of a row is handed the next row's lines; one that wants nothing
// more ends the search as if the rows had run out: the END marker, and the statement closed
// without another row read.
TEST(SearchSteps, TheSinkSaysWhetherTheRowAndTheSearchGoOn) {
  const struct {
    isci::Next wish;
    Lines lines;
    std::size_t nextCalls;
    std::size_t rowsRead;
    std::size_t rowsWithFound;
    bool stoppedEarly;
  } cases[] = {
      {isci::Next::Line, {kBegin, kFound[0], kFound[1], kFound[2], kEnd}, 4, 3, 2, false},
      {isci::Next::Row, {kBegin, kFound[0], kFound[2], kEnd}, 4, 3, 2, false},
      {isci::Next::Stop, {kBegin, kFound[0], kEnd}, 1, 1, 1, true},
      {isci::Next::StopAfterContext, {kBegin, kFound[0], kEnd}, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wish));
    MemoryDatabase database(rows());
    testsupport::BoxSource source(request());
    WishingSink sink(c.wish);
    const isci::SearchSummary summary = isci::runSearch(database, source, sink);
    EXPECT_EQ(sink.lines, c.lines);
    EXPECT_EQ(summary.foundLines, c.lines.size() - 2);
    EXPECT_EQ(summary.stoppedEarly, c.stoppedEarly);
    EXPECT_EQ(summary.rowsRead, c.rowsRead);
    EXPECT_EQ(summary.rowsWithFound, c.rowsWithFound);
    EXPECT_EQ(std::count(database.calls.begin(), database.calls.end(), "next"),
              static_cast<std::ptrdiff_t>(c.nextCalls));
    EXPECT_EQ(database.calls.back(), "close");
    EXPECT_EQ(sink.finishes, 1);
  }
}

// Context lines come from the found line's own row, handed over in pieces, with its key; a
// sink that wants nothing more but the context after a found line gets those lines, found or
// not, and the search then ends.
TEST(SearchSteps, ContextLinesComeFromTheFoundLinesOwnRow) {
  const struct {
    isci::Next wish;
    isci::ContextSize context;
    Lines lines;
    bool stoppedEarly;
  } cases[] = {
      {isci::Next::Line,
       {1, 1},
       {kBegin, "A-1 ---- Line: 1 ----> select x", kFound[0], kFound[1], kFound[2], kEnd},
       false},
      {isci::Next::StopAfterContext,
       {0, 5},
       {kBegin, kFound[0], "A-1 ---- Line: 3 ----> from u", kEnd},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wish));
    MemoryDatabase database(rows());
    database.pieceLengths = {4};
    testsupport::BoxSource source(request());
    WishingSink sink(c.wish);
    const isci::SearchSummary summary =
        isci::runSearch(database, source, sink, isci::SearchTarget::Table, c.context);
    EXPECT_EQ(sink.lines, c.lines);
    EXPECT_EQ(summary.stoppedEarly, c.stoppedEarly);
    EXPECT_EQ(database.calls.back(), "close");
  }
}

// A sink that wants to hear of texts a NUL ended early, and keeps them as "row|key|offset".
class NulCutSink : public WishingSink {
 public:
  using WishingSink::WishingSink;
  bool wantsNulCuts() const override { return true; }
  void addNulCut(const isci::NulCut& cut) override {
    cuts.push_back(std::to_string(cut.row) + "|" + std::string(cut.key) + "|" +
                   std::to_string(cut.offset));
  }
  Lines cuts;
};

// A NUL ends a row's text; a sink that asks is told of each row where more of the value
// followed it, once, while the row's lines were still wanted, whichever piece the NUL came in
// or when the database cut the text there itself. The report is the same as for a sink that
// does not ask.
TEST(SearchSteps, ASinkThatAsksIsToldOfEachRowWhoseTextANulEndedEarly) {
  const struct {
    const char* name;
    std::string text;                       // row 1's, keyed "K"; row 2 is "from z" keyed "L"
    std::vector<std::size_t> pieceLengths;  // none: whole
    Lines cuts;
    isci::Next wish = isci::Next::Line;
    std::map<std::size_t, std::size_t> cutByDatabase = {};
  } cases[] = {
      {"in the middle", "from a\0from b"s, {}, {"1|K|6"}},
      {"at the end", "from a\0"s, {}, {}},
      {"NULs alone after it", "from a\0\0\0"s, {}, {}},
      {"in a later piece", "from a\r\nfrom b\0from c"s, {5}, {"1|K|14"}},
      {"ending a piece, with more in the next", "from a\0b"s, {7}, {"1|K|6"}},
      {"ending a piece, with NULs alone in the next", "from a\0\0"s, {7}, {}},
      {"several in one row", "x\0from\0b\0"s, {3}, {"1|K|1"}},
      {"after a found line that wanted no more of the row",
       "from a\0from b"s,
       {},
       {},
       isci::Next::Row},
      {"before a found line that wanted no more of the row",
       "x\0from"s,
       {},
       {"1|K|1"},
       isci::Next::Row},
      {"cut by the database", "from a", {}, {"1|K|9"}, isci::Next::Line, {{1, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<MemoryDatabase::Row> rows = {{"K", c.text}, {"L", "from z"}};
    WishingSink plain(c.wish);
    NulCutSink asking(c.wish);
    for (WishingSink* sink : {&plain, static_cast<WishingSink*>(&asking)}) {
      MemoryDatabase database(rows);
      database.pieceLengths = c.pieceLengths;
      database.cutsAtNul = c.cutByDatabase;
      testsupport::BoxSource source(request());
      isci::runSearch(database, source, *sink);
    }
    EXPECT_EQ(asking.cuts, c.cuts);
    EXPECT_EQ(asking.lines, plain.lines);
    EXPECT_EQ(plain.lines.back(), kEnd);
  }
}

TEST(SearchSteps, NoRowsGiveTheMarkersAlone) {
  MemoryDatabase database({});
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  EXPECT_EQ(isci::runSearch(database, source, sink).foundLines, 0u);
  EXPECT_EQ(sink.lines, (Lines{kBegin, kEnd}));
}

struct FailureCase {
  const char* name;
  MemoryDatabase::Step step;
  std::size_t row;  // for NextRow: the row the move to fails
  Lines lines;      // what the sink holds afterwards
  bool termsWrittenBack;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SearchStepFailure : public testing::TestWithParam<FailureCase> {};

// A failure ends the search where it happens: the report as far as it got is shown, nothing
// after the failing step runs, and the terms are written back only once connected.
TEST_P(SearchStepFailure, EndsTheSearchThereWithTheReportShownSoFar) {
  const FailureCase& c = GetParam();
  MemoryDatabase database(rows());
  database.failAt(c.step, c.row);
  testsupport::BoxSource source(request());
  testsupport::RecordingSink sink;
  sink.lines = {"left from an earlier search"};
  EXPECT_THROW(isci::runSearch(database, source, sink), std::runtime_error);
  EXPECT_EQ(sink.lines, c.lines);
  EXPECT_EQ(sink.finishes, 1);
  EXPECT_EQ(source.boxes.condition1, c.termsWrittenBack ? "from" : "FROM");
  const bool closed = !database.calls.empty() && database.calls.back() == "close";
  EXPECT_EQ(closed, c.step == MemoryDatabase::Step::CloseStatement);
  EXPECT_FALSE(database.busy) << "a failed search still gives the database back";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SearchStepFailure,
    testing::Values(
        FailureCase{"Reconnect", MemoryDatabase::Step::Reconnect, 0, {kBegin}, false},
        FailureCase{"Execute", MemoryDatabase::Step::Execute, 0, {kBegin}, true},
        FailureCase{"FirstRow", MemoryDatabase::Step::NextRow, 1, {kBegin}, true},
        FailureCase{
            "ThirdRow", MemoryDatabase::Step::NextRow, 3, {kBegin, kFound[0], kFound[1]}, true},
        FailureCase{"EndOfRows",
                    MemoryDatabase::Step::NextRow,
                    4,
                    {kBegin, kFound[0], kFound[1], kFound[2]},
                    true},
        FailureCase{"CloseStatement",
                    MemoryDatabase::Step::CloseStatement,
                    0,
                    {kBegin, kFound[0], kFound[1], kFound[2], kEnd},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
