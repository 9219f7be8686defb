// The search run over a real driver: the report, the terms, the connection kept between
// searches, and the column texts the driver hands over.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "odbc/statement.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/recording.h"
#include "support/session.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

using testsupport::kBegin;
using testsupport::kEnd;

// Five stored statements: breaks of every kind, a NULL text and a NULL key.
class SearchRunTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    testsupport::createStoredTexts(
        {{"ORDERS", 1, "select *\r\n  FROM   Orders  \r\nwhere Status = 'OPEN'\r\n"},
         {"ORDERS", 2, "SELECT count(*)\n\tfrom Lines\t\r\n"},
         {"ZNULL", 3, std::nullopt},
         {std::nullopt, 4, "from nullkey"},
         {"AAA", 5, "update T set x = 1\r\n\r\nFrom x"}});
  }

  isci::SearchRequest request(const std::string& term1, const std::string& term2 = "") {
    isci::SearchRequest r = backend().request();
    r.returnField = backend().keyExpression();
    r.orderBy = "Poz";
    r.condition1 = term1;
    r.condition2 = term2;
    return r;
  }

  testsupport::Session session;
};

TEST_F(SearchRunTest, ReportsEveryMatchingLineInRowOrder) {
  testsupport::BoxSource source(request("FROM"));
  testsupport::RecordingSink pane;
  session.search(source, pane);
  EXPECT_EQ(pane.lines,
            (Lines{kBegin, "ORDERS-1 ==== Line: 2 ====> FROM   Orders",
                   "ORDERS-2 ==== Line: 2 ====> from Lines", " ==== Line: 1 ====> from nullkey",
                   "AAA-5 ==== Line: 3 ====> From x", kEnd}));
  EXPECT_EQ(source.boxes.condition1, "from");
}

// A connection whose disconnect the driver refuses (SQLite's, while a transaction is open) ends
// the next search at its reconnection, with the driver's word and the terms as typed; once the
// transaction is over, the search after it runs on the same connection.
TEST_F(SearchRunTest, ADisconnectTheDriverRefusesEndsTheSearchThere) {
  if (backend().name() != "sqlite") GTEST_SKIP() << "only SQLite refuses to disconnect";
  testsupport::BoxSource source(request("FROM"));
  testsupport::RecordingSink pane;
  session.search(source, pane);
  const SQLHDBC dbc = session.db.handle();
  ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
      dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
  session.stmt.setSql("update RunSQLPost set Poz = Poz");
  session.stmt.execute();

  source.boxes.condition1 = "FROM";
  const auto error = session.failingSearch<odbc::DriverError>(source, pane);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->records().at(0).sqlState, "25000") << error->what();
  EXPECT_EQ(pane.lines, Lines{kBegin});
  EXPECT_EQ(source.boxes.condition1, "FROM");

  ASSERT_TRUE(SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK)));
  session.search(source, pane);
  EXPECT_EQ(pane.lines.size(), 6u);
  EXPECT_EQ(session.db.handle(), dbc);
}

TEST_F(SearchRunTest, TermsAndTrimDecideTheLines) {
  const struct {
    const char* term1;
    const char* term2;
    bool trim;
    Lines found;
  } cases[] = {
      {"from", "ORDERS", true, {"ORDERS-1 ==== Line: 2 ====> FROM   Orders"}},
      {"ORDERS", "from", false, {"ORDERS-1 ==== Line: 2 ====> FROM   Orders"}},
      {"status='open'", "", true, {"ORDERS-1 ==== Line: 3 ====> where Status = 'OPEN'"}},
      {"status='open'", "", false, {}},
      {"from ", "", true, {}},
      {"from ",
       "",
       false,
       {"ORDERS-1 ==== Line: 2 ====> FROM   Orders", "ORDERS-2 ==== Line: 2 ====> from Lines",
        " ==== Line: 1 ====> from nullkey", "AAA-5 ==== Line: 3 ====> From x"}},
      {"", "from", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term1) + "|" + c.term2 + (c.trim ? "|trim" : "|no trim"));
    isci::SearchRequest r = request(c.term1, c.term2);
    r.trimLine = c.trim;
    testsupport::BoxSource source(r);
    testsupport::RecordingSink pane;
    session.search(source, pane);
    Lines expected{kBegin};
    expected.insert(expected.end(), c.found.begin(), c.found.end());
    expected.push_back(kEnd);
    EXPECT_EQ(pane.lines, expected);
  }
}

TEST_F(SearchRunTest, SecondSearchShowsTheSameReportAgainNotTwice) {
  testsupport::BoxSource source(request("from"));
  testsupport::RecordingSink pane;
  session.search(source, pane);
  const Lines first = pane.lines;
  session.search(source, pane);
  EXPECT_EQ(pane.lines, first);
  EXPECT_EQ(pane.starts, 2);
  EXPECT_TRUE(session.db.connected());
}

// A sink that, at its first found line, starts a second search on the connection in use.
class NestingSink : public testsupport::RecordingSink {
 public:
  NestingSink(testsupport::Session& session, isci::SearchRequest request)
      : session_(session), request_(std::move(request)) {}
  isci::Next addFound(const isci::FoundLine& found) override {
    if (!refusal) {
      testsupport::BoxSource source(request_);
      refusal = testsupport::thrown<odbc::PackError>([&] { session_.search(source, inner); });
    }
    return RecordingSink::addFound(found);
  }
  std::optional<odbc::PackError> refusal;
  testsupport::RecordingSink inner;

 private:
  testsupport::Session& session_;
  isci::SearchRequest request_;
};

// The second search is refused with a message of its own before it touches the connection, so
// the first reads its rows to the end on the statement it started with.
TEST_F(SearchRunTest, ASecondSearchOnAConnectionInUseIsRefused) {
  testsupport::BoxSource source(request("from"));
  NestingSink pane(session, request("from"));
  session.search(source, pane);
  ASSERT_TRUE(pane.refusal);
  EXPECT_STREQ(pane.refusal->what(), odbc::kSearchRunning);
  EXPECT_TRUE(pane.inner.lines.empty());
  EXPECT_EQ(pane.lines.size(), 6u);
  EXPECT_EQ(pane.lines.back(), kEnd);
  session.search(source, pane.inner);
  EXPECT_EQ(pane.inner.lines.size(), 6u) << "the connection is free once the first has ended";
}

TEST_F(SearchRunTest, NoRowsGiveTheMarkersAlone) {
  isci::SearchRequest r = request("from");
  r.table = "RunSQLPost where Poz > 100";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  session.search(source, pane);
  EXPECT_EQ(pane.lines, (Lines{kBegin, kEnd}));
}

TEST_F(SearchRunTest, EmptyOrderBySendsNoClauseWhileBlanksReachTheServer) {
  isci::SearchRequest r = request("nullkey");
  r.orderBy = "";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  session.search(source, pane);
  EXPECT_EQ(pane.lines, (Lines{kBegin, " ==== Line: 1 ====> from nullkey", kEnd}));

  source.boxes.orderBy = "   ";
  source.boxes.condition1 = "NULLKEY";
  const auto error = session.failingSearch(source, pane);
  ASSERT_TRUE(error);
  EXPECT_STRNE(error->what(), "");
  EXPECT_EQ(pane.lines, Lines{kBegin});
  EXPECT_EQ(source.boxes.condition1, "nullkey");
}

// The text is searched piece by piece as the driver hands it over, and a column after it in the
// select list is read after its last piece, as drivers that read columns in order require.
TEST_F(SearchRunTest, LongTextIsSearchedAcrossManyPiecesBeforeTheColumnsAfterIt) {
  std::string text;
  Lines expected{kBegin};
  for (int n = 1; n <= 12000; ++n) {
    const bool hit = n % 997 == 0 || n == 12000;
    const std::string line = "  line " + std::to_string(n) + (hit ? " NEEDLE" : " hay") + "  ";
    text += line + (n % 2 ? "\r\n" : "\n");
    if (hit)
      expected.push_back("BIG-9 ==== Line: " + std::to_string(n) + " ====> line " +
                         std::to_string(n) + " NEEDLE");
  }
  expected.push_back(kEnd);
  ASSERT_GT(text.size(), 5 * session.stmt.BlobSize);
  testsupport::execWithTexts("insert into RunSQLPost (Kljuc, Poz, SQLExp) values (?, ?, ?)",
                             {"BIG", "9", text});
  isci::SearchRequest r = request("needle");
  r.table = "RunSQLPost where Poz = 9";
  r.memoField = "SQLExp, Poz";
  testsupport::BoxSource source(r);
  testsupport::RecordingSink pane;
  session.search(source, pane);
  EXPECT_EQ(pane.lines, expected);
}

// The loop that reads all the rows at once reads each as fetching it and asking for its columns
// one by one does, with a key or a text longer than a piece, NULL or empty, and a column after
// the text.
TEST_F(SearchRunTest, RowsReadInOneLoopAreReadAsOneByOne) {
  backend().exec({"drop table if exists Pairs",
                  "create table Pairs (Kljuc varchar(200), Besedilo text, Poz int)"});
  const std::vector<std::vector<std::optional<std::string>>> rows = {
      {"k1", "short\nlines", "1"},
      {std::string(40, 'k'), "a\r\nb", "2"},
      {std::nullopt, std::string(50, 'x') + "\nend", "3"},
      {"k4", std::nullopt, "4"},
      {"", "", "5"}};
  for (const auto& row : rows)
    testsupport::execWithTexts("insert into Pairs values (?, ?, ?)", row);
  odbc::Statement& stmt = session.stmt;
  session.connect(backend().request());
  stmt.BlobSize = 7;
  // `stopAt` rows in, the stop flag is set, as another thread would set it.
  const auto read = [&stmt](bool oneLoop, std::size_t stopAt = 0) {
    stmt.setSql("select Kljuc, Besedilo, Poz from Pairs order by Poz");
    stmt.execute();
    Lines got;
    std::atomic<bool> stopped{false};
    std::string text;
    const auto piece = [&text](std::string_view p, bool last) {
      text.append(p);
      if (last) text += '|';
    };
    const auto rowEnd = [&] {
      got.push_back(std::string(stmt.columnText(1)) + "/" + text + "/" +
                    std::string(stmt.columnText(3)));
      text.clear();
      if (got.size() == stopAt) stopped = true;
      return got.size() < 4;
    };
    if (oneLoop) {
      stmt.readRows(2, piece, rowEnd, stopped);
    } else {
      while (stmt.fetchNext()) {
        stmt.columnPieces(2, piece);
        if (!rowEnd()) break;
      }
    }
    stmt.close();
    return got;
  };
  const Lines oneByOne = read(false);
  EXPECT_EQ(read(true), oneByOne);
  ASSERT_EQ(oneByOne.size(), 4u) << "no row after the one that wanted no more";
  EXPECT_EQ(oneByOne[0], "k1/short\nlines|/1");
  EXPECT_EQ(oneByOne[1], std::string(40, 'k') + "/a\r\nb|/2");
  EXPECT_EQ(oneByOne[2], "/" + std::string(50, 'x') + "\nend|/3");
  EXPECT_EQ(read(true, 2), Lines(oneByOne.begin(), oneByOne.begin() + 2))
      << "no fetch once the stop is set";
}

TEST_F(SearchRunTest, CharacterColumnsLoseTrailingBreaksWhileLongTextKeepsThem) {
  backend().exec({"drop table if exists Texts",
                  "create table Texts (Kratko varchar(40), Dolgo text, Prazno varchar(5))"});
  testsupport::execWithTexts("insert into Texts values (?, ?, ?)",
                             {"a\r\nb \t\r\n\r\n  ", "a\r\nb \t\r\n\r\n  ", std::nullopt});
  odbc::Statement& stmt = session.stmt;
  session.connect(backend().request());
  stmt.setSql("select Kratko, Dolgo, Prazno from Texts");
  stmt.execute();
  ASSERT_TRUE(stmt.fetchNext());
  EXPECT_EQ(stmt.columnText(1), "a\r\nb");
  EXPECT_EQ(stmt.columnText(2), "a\r\nb \t\r\n\r\n  ");
  EXPECT_EQ(stmt.columnText(3), "");
  EXPECT_EQ(stmt.columnText(0), "");
  EXPECT_EQ(stmt.columnText(4), "");
  EXPECT_EQ(stmt.columnText(1), "a\r\nb");  // asked again, same text
  EXPECT_FALSE(stmt.fetchNext());
  stmt.close();
}

}  // namespace
