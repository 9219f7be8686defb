#include "search/search_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "odbc/connection.h"
#include "odbc/errors.h"
#include "odbc/statement.h"
#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/recording.h"

namespace {

using testsupport::backend;
using Lines = std::vector<std::string>;

const std::string kBegin(isci::kBeginMarker);
const std::string kEnd(isci::kEndMarker);

// Five stored statements: breaks of every kind, a NULL text and a NULL key.
class SearchRunTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    backend().exec({"drop table if exists RunSQLPost",
                    "create table RunSQLPost (Kljuc varchar(20), Poz integer, SQLExp text)"});
    const char* insert = "insert into RunSQLPost (Kljuc, Poz, SQLExp) values (?, ?, ?)";
    testsupport::execWithTexts(
        insert, {"ORDERS", "1", "select *\r\n  FROM   Orders  \r\nwhere Status = 'OPEN'\r\n"});
    testsupport::execWithTexts(insert, {"ORDERS", "2", "SELECT count(*)\n\tfrom Lines\t\r\n"});
    testsupport::execWithTexts(insert, {"ZNULL", "3", std::nullopt});
    testsupport::execWithTexts(insert, {std::nullopt, "4", "from nullkey"});
    testsupport::execWithTexts(insert, {"AAA", "5", "update T set x = 1\r\n\r\nFrom x"});
  }

  isci::SearchRequest request(const std::string& term1, const std::string& term2 = "") {
    isci::SearchRequest r = backend().request();
    r.returnField = backend().keyExpression();
    r.orderBy = "Poz";
    r.condition1 = term1;
    r.condition2 = term2;
    return r;
  }

  // Runs a search that must fail; returns its message.
  std::string failingSearch(testsupport::BoxSource& source, testsupport::RecordingPane& pane) {
    try {
      isci::runSearch(db, stmt, source, pane);
    } catch (const odbc::DatabaseError& e) {
      db.discardError(e);
      return e.what();
    }
    ADD_FAILURE() << "the search succeeded";
    return {};
  }

  odbc::Connection db;
  odbc::Statement stmt{db};
};

TEST_F(SearchRunTest, ReportsEveryMatchingLineInRowOrder) {
  testsupport::BoxSource source(request("FROM"));
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines,
            (Lines{kBegin, "ORDERS-1 ==== Line: 2 ====> FROM   Orders",
                   "ORDERS-2 ==== Line: 2 ====> from Lines", " ==== Line: 1 ====> from nullkey",
                   "AAA-5 ==== Line: 3 ====> From x", kEnd}));
  EXPECT_EQ(source.boxes.condition1, "from");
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
    testsupport::RecordingPane pane;
    isci::runSearch(db, stmt, source, pane);
    Lines expected{kBegin};
    expected.insert(expected.end(), c.found.begin(), c.found.end());
    expected.push_back(kEnd);
    EXPECT_EQ(pane.lines, expected);
  }
}

TEST_F(SearchRunTest, SecondSearchShowsTheSameReportAgainNotTwice) {
  testsupport::BoxSource source(request("from"));
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  const Lines first = pane.lines;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines, first);
  EXPECT_EQ(pane.clears, 2);
  EXPECT_TRUE(db.connected());
}

TEST_F(SearchRunTest, NoRowsGiveTheMarkersAlone) {
  isci::SearchRequest r = request("from");
  r.table = "RunSQLPost where Poz > 100";
  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines, (Lines{kBegin, kEnd}));
}

TEST_F(SearchRunTest, EmptyOrderBySendsNoClauseWhileBlanksReachTheServer) {
  isci::SearchRequest r = request("nullkey");
  r.orderBy = "";
  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines, (Lines{kBegin, " ==== Line: 1 ====> from nullkey", kEnd}));

  source.boxes.orderBy = "   ";
  source.boxes.condition1 = "NULLKEY";
  EXPECT_FALSE(failingSearch(source, pane).empty());
  EXPECT_EQ(pane.lines, Lines{kBegin});
  EXPECT_EQ(source.boxes.condition1, "nullkey");
}

TEST_F(SearchRunTest, FailuresAfterConnectingKeepTheBeginMarkerAndLowerCasedTerms) {
  const struct {
    const char* name;
    const char* table;
    const char* returnField;
    const char* message;  // empty: the driver's own words
  } cases[] = {
      {"wrong table", "NoSuchTable", nullptr, ""},
      {"wrong column", "RunSQLPost", "NoSuchColumn", ""},
      {"empty return field", "RunSQLPost", "", ""},
      {"empty table", "", nullptr, ""},
      {"named parameter", "RunSQLPost", "Kljuc, :Poz", ""},
      {"colon and blank", "RunSQLPost", ": Poz", "Invalid parameter token in SQL statement."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    isci::SearchRequest r = request("FROM", "Orders");
    r.table = c.table;
    if (c.returnField) r.returnField = c.returnField;
    testsupport::BoxSource source(r);
    testsupport::RecordingPane pane;
    pane.lines = {"left over"};
    const std::string message = failingSearch(source, pane);
    if (*c.message) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(pane.lines, Lines{kBegin});
    EXPECT_EQ(source.boxes.condition1, "from");
    EXPECT_EQ(source.boxes.condition2, "orders");
  }
  // The connection survives statement errors and serves the next search.
  testsupport::BoxSource source(request("nullkey"));
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines.size(), 3u);
}

TEST_F(SearchRunTest, LongTextIsReadWholeAcrossManyPieces) {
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
  ASSERT_GT(text.size(), 5 * stmt.BlobSize);
  testsupport::execWithTexts("insert into RunSQLPost (Kljuc, Poz, SQLExp) values (?, ?, ?)",
                             {"BIG", "9", text});
  isci::SearchRequest r = request("needle");
  r.table = "RunSQLPost where Poz = 9";
  testsupport::BoxSource source(r);
  testsupport::RecordingPane pane;
  isci::runSearch(db, stmt, source, pane);
  EXPECT_EQ(pane.lines, expected);
}

TEST_F(SearchRunTest, CharacterColumnsLoseTrailingBreaksWhileLongTextKeepsThem) {
  backend().exec({"drop table if exists Texts",
                  "create table Texts (Kratko varchar(40), Dolgo text, Prazno varchar(5))"});
  testsupport::execWithTexts("insert into Texts values (?, ?, ?)",
                             {"a\r\nb \t\r\n\r\n  ", "a\r\nb \t\r\n\r\n  ", std::nullopt});
  isci::setLogin(db.settings, backend().request());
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
