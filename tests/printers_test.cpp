// The command line's other printers: counts per row, JSON messages, the line limit, and what the
// whole search came to.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "cli/json_printer.h"
#include "cli/json_text.h"
#include "cli/line_limit.h"
#include "cli/print_sinks.h"
#include "cli/search_stats.h"
#include "search/line_matcher.h"
#include "search/report_line.h"
#include "support/markers.h"
#include "support/printed_text.h"
#include "support/recording.h"

namespace {

using Json = nlohmann::json;
using isci::Next;

// Hands `found` to `sink` between the markers and ends the report, as a search does.
void report(isci::ReportSink& sink, const std::vector<isci::FoundLine>& found) {
  sink.startReport();
  sink.addMarker(isci::kBeginMarker);
  for (const isci::FoundLine& line : found) sink.addFound(line);
  sink.addMarker(isci::kEndMarker);
  sink.finish();
}

// A found or a context line.
using Shown = std::variant<isci::FoundLine, isci::ContextLine>;

// Hands `shown` to `sink` between the markers and ends the report, as a search with context
// does.
void reportShown(isci::ReportSink& sink, const std::vector<Shown>& shown) {
  sink.startReport();
  sink.addMarker(isci::kBeginMarker);
  for (const Shown& line : shown) {
    if (const auto* found = std::get_if<isci::FoundLine>(&line))
      sink.addFound(*found);
    else
      sink.addContext(std::get<isci::ContextLine>(line));
  }
  sink.addMarker(isci::kEndMarker);
  sink.finish();
}

// Lines that do not follow the one before in the same row begin a new group, set apart by
// "--" as grep sets its groups apart, also between rows (two rows with the same key included)
// but never before a report's first line; without context no separator is printed.
TEST(ReportPrinter, SetsApartGroupsOfLinesThatDoNotFollowEachOther) {
  const isci::LineMatcher matcher("b", "", true);
  const std::vector<Shown> shown = {
      isci::ContextLine{1, "K", 1, " a "},      isci::FoundLine{1, "K", 2, "b", matcher},
      isci::ContextLine{1, "K", 3, "c"},        isci::ContextLine{1, "K", 6, "d"},
      isci::FoundLine{1, "K", 7, "b", matcher}, isci::FoundLine{2, "K", 8, "b", matcher},
      isci::FoundLine{3, "M", 1, "b", matcher}, isci::ContextLine{3, "M", 2, ""},
  };
  const std::string lines =
      "K ---- Line: 1 ----> a\n"
      "K ==== Line: 2 ====> b\n"
      "K ---- Line: 3 ----> c\n"
      "--\n"
      "K ---- Line: 6 ----> d\n"
      "K ==== Line: 7 ====> b\n"
      "--\n"
      "K ==== Line: 8 ====> b\n"
      "--\n"
      "M ==== Line: 1 ====> b\n"
      "M ---- Line: 2 ----> \n";
  testsupport::PrintedText printed;
  isci::ReportPrinter printer(printed.output, false, false, true);
  reportShown(printer, shown);
  reportShown(printer, shown);
  const std::string once = testsupport::kBeginPrinted + lines + testsupport::kEndPrinted;
  EXPECT_EQ(printed.text(), once + once) << "a new report starts without a separator";

  testsupport::PrintedText plain;
  isci::ReportPrinter noContext(plain.output, false);
  report(noContext, {std::get<isci::FoundLine>(shown[1]), std::get<isci::FoundLine>(shown[4])});
  EXPECT_EQ(plain.text(), testsupport::kBeginPrinted + "K ==== Line: 2 ====> b\n" +
                              "K ==== Line: 7 ====> b\n" + testsupport::kEndPrinted);

  testsupport::PrintedText colored;
  isci::ReportPrinter coloredReport(colored.output, true, false, true);
  reportShown(coloredReport, {shown[2], shown[3]});
  EXPECT_EQ(colored.text(),
            testsupport::kBeginPrinted +
                "\33[35m\33[KK\33[m\33[K\33[36m\33[K ---- Line: \33[m\33[K\33[32m\33[K3\33[m\33[K"
                "\33[36m\33[K ----> \33[m\33[Kc\n"
                "\33[36m\33[K--\33[m\33[K\n"
                "\33[35m\33[KK\33[m\33[K\33[36m\33[K ---- Line: \33[m\33[K\33[32m\33[K6\33[m\33[K"
                "\33[36m\33[K ----> \33[m\33[Kd\n" +
                testsupport::kEndPrinted);
}

TEST(CountPrinter, PrintsEachRowWithFoundLinesAsGrepCountsAFile) {
  const isci::LineMatcher matcher("a", "", true);
  // Rows 1 and 2 share a key and are counted apart; rows without found lines never come.
  const std::vector<isci::FoundLine> found = {{1, "Q", 1, "a", matcher},
                                              {1, "Q", 3, "a", matcher},
                                              {2, "Q", 2, "a", matcher},
                                              {5, "R-1", 1, "a", matcher}};
  testsupport::PrintedText plain;
  isci::CountPrinter counts(plain.output, false);
  report(counts, found);
  EXPECT_EQ(plain.text(), "Q:2\nQ:1\nR-1:1\n");

  testsupport::PrintedText colored;
  isci::CountPrinter coloredCounts(colored.output, true);
  report(coloredCounts, {found[0]});
  EXPECT_EQ(colored.text(), "\33[35m\33[KQ\33[m\33[K\33[36m\33[K:\33[m\33[K1\n");
}

// A search that fails after a row leaves its count, as it leaves the report's lines.
TEST(CountPrinter, TheLastRowIsCountedWhenTheSearchEndsWithoutTheEndMarker) {
  const isci::LineMatcher matcher("a", "", true);
  testsupport::PrintedText printed;
  isci::CountPrinter counts(printed.output, false);
  counts.startReport();
  counts.addFound({1, "Q", 1, "a", matcher});
  counts.addFound({1, "Q", 2, "a", matcher});
  EXPECT_EQ(printed.text(), "") << "a row is printed once it is done";
  counts.finish();
  EXPECT_EQ(printed.text(), "Q:2\n");
}

// A sink that answers every found line with the same wish.
class WishingSink : public testsupport::RecordingSink {
 public:
  explicit WishingSink(Next wish) : wish_(wish) {}
  Next addFound(const isci::FoundLine& found) override {
    RecordingSink::addFound(found);
    return wish_;
  }

 private:
  Next wish_;
};

// Past its last found line the limit still wants that line's after-context, as grep -m prints
// it, unless the sink wanted no more of the row.
TEST(LineLimit, PassesOnNoMoreThanItsFoundLinesAndThenWantsNothingMore) {
  const isci::LineMatcher matcher("a", "", true);
  const isci::FoundLine line{1, "Q", 1, "a", matcher};
  const struct {
    std::size_t max;
    Next wish;
    std::vector<Next> answers;  // to four lines in a row
  } cases[] = {
      {2, Next::Line, {Next::Line, Next::StopAfterContext, Next::Stop, Next::Stop}},
      {1, Next::Row, {Next::Stop, Next::Stop, Next::Stop, Next::Stop}},
      {3, Next::Row, {Next::Row, Next::Row, Next::Stop, Next::Stop}},
      {isci::LineLimit::kNone, Next::Line, {Next::Line, Next::Line, Next::Line, Next::Line}},
      {0, Next::Line, {Next::Stop, Next::Stop, Next::Stop, Next::Stop}},
      {1, Next::Stop, {Next::Stop, Next::Stop, Next::Stop, Next::Stop}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    WishingSink sink(c.wish);
    isci::LineLimit limit(sink, c.max);
    std::vector<Next> answers;
    for (int i = 0; i < 4; ++i) answers.push_back(limit.addFound(line));
    EXPECT_EQ(answers, c.answers);
    const std::size_t passed = std::min<std::size_t>(c.max, 4);
    EXPECT_EQ(limit.found(), passed);
    EXPECT_EQ(sink.lines.size(), passed);
  }
}

TEST(JsonText, Utf8IsToldApartFromOtherBytes) {
  const struct {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"select", true},
      {"\xC4\x8D", true},           // č
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xE8", false},              // č in code page 1250
      {"\xC4", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xC4\x41", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(isci::isUtf8(c.bytes), c.utf8);
  }
  // RFC 4648's examples.
  const char* const encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (std::size_t n = 0; n <= 6; ++n)
    EXPECT_EQ(isci::base64(std::string_view("foobar", n)), encoded[n]);
}

// Every printed line, read back as JSON.
std::vector<Json> messages(const std::string& printed) {
  std::vector<Json> out;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) out.push_back(Json::parse(line));
  return out;
}

// A row begins at its first line of either kind, and its "end" counts the found lines alone.
TEST(JsonPrinter, PrintsRipgrepsMessagesForRowsWithTextOrBytes) {
  // Trimmed, "fromt" is found across blanks; the ranges count bytes of the raw line.
  const isci::LineMatcher matcher("fromt", "", true);
  testsupport::PrintedText printed;
  isci::JsonPrinter json(printed.output);
  reportShown(json, {isci::ContextLine{1, "Q-1", 1, "select *"},
                     isci::FoundLine{1, "Q-1", 2, "  FROM  Tab ", matcher},
                     isci::FoundLine{4, "\xE8-4", 1, "from t \xE8 fromt", matcher},
                     isci::ContextLine{4, "\xE8-4", 2, "\xE8"},
                     isci::FoundLine{4, "\xE8-4", 3, "fromt", matcher}});
  json.endSearch({.rowsRead = 7, .rowsWithFound = 2, .foundLines = 3},
                 std::chrono::milliseconds(1500));

  const std::vector<Json> got = messages(printed.text());
  const Json cp1250Key = {{"bytes", isci::base64("\xE8-4")}};
  const std::vector<Json> expected = {
      {{"type", "begin"}, {"data", {{"key", {{"text", "Q-1"}}}, {"row", 1}}}},
      {{"type", "context"},
       {"data",
        {{"key", {{"text", "Q-1"}}},
         {"row", 1},
         {"lines", {{"text", "select *"}}},
         {"line_number", 1},
         {"submatches", Json::array()}}}},
      {{"type", "match"},
       {"data",
        {{"key", {{"text", "Q-1"}}},
         {"row", 1},
         {"lines", {{"text", "  FROM  Tab "}}},
         {"line_number", 2},
         {"submatches", {{{"match", {{"text", "FROM  T"}}}, {"start", 2}, {"end", 9}}}}}}},
      {{"type", "end"},
       {"data", {{"key", {{"text", "Q-1"}}}, {"row", 1}, {"stats", {{"found_lines", 1}}}}}},
      {{"type", "begin"}, {"data", {{"key", cp1250Key}, {"row", 4}}}},
      {{"type", "match"},
       {"data",
        {{"key", cp1250Key},
         {"row", 4},
         {"lines", {{"bytes", isci::base64("from t \xE8 fromt")}}},
         {"line_number", 1},
         {"submatches",
          {{{"match", {{"text", "from t"}}}, {"start", 0}, {"end", 6}},
           {{"match", {{"text", "fromt"}}}, {"start", 9}, {"end", 14}}}}}}},
      {{"type", "context"},
       {"data",
        {{"key", cp1250Key},
         {"row", 4},
         {"lines", {{"bytes", isci::base64("\xE8")}}},
         {"line_number", 2},
         {"submatches", Json::array()}}}},
      {{"type", "match"},
       {"data",
        {{"key", cp1250Key},
         {"row", 4},
         {"lines", {{"text", "fromt"}}},
         {"line_number", 3},
         {"submatches", {{{"match", {{"text", "fromt"}}}, {"start", 0}, {"end", 5}}}}}}},
      {{"type", "end"},
       {"data", {{"key", cp1250Key}, {"row", 4}, {"stats", {{"found_lines", 2}}}}}},
      {{"type", "summary"},
       {"data",
        {{"elapsed_total", {{"secs", 1}, {"nanos", 500000000}, {"human", "1.500000s"}}},
         {"stats", {{"rows_read", 7}, {"rows_with_found_lines", 2}, {"found_lines", 3}}}}}},
  };
  ASSERT_EQ(got.size(), expected.size()) << printed.text();
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
  // "type" leads each message, as in ripgrep's.
  EXPECT_EQ(printed.text().rfind("{\"type\":\"begin\",\"data\":{\"key\":", 0), 0u);
}

TEST(SearchStats, OneLineForEachNumberAfterABlankLine) {
  EXPECT_EQ(isci::statsText({.rowsRead = 100000, .rowsWithFound = 2, .foundLines = 3},
                            std::chrono::microseconds(2516)),
            "\n3 found lines\n2 rows with found lines\n100000 rows read\n0.002516 seconds\n");
}

}  // namespace
