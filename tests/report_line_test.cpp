/*
 * Pins down the exact text of a report: how a found or context line is laid out and trimmed, what
 * the begin and end markers look like, and when a message gains a closing period. The line and
 * period checks are table-driven, each case pairing an input with its expected text, so a further
 * rule is covered by adding a case.
 */
#include "search/report_line.h"

#include <gtest/gtest.h>

#include <string>

#include "search/error_text.h"

namespace {

using namespace std::string_literals;

struct ReportCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string key;
  std::size_t lineNumber;
  std::string line;
  std::string report;
  // Defaulted, so that only a context case has to give its kind.
  isci::LineKind kind = isci::LineKind::Found;
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

class ReportLineTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportLineTest, Formats) {
  const ReportCase& c = GetParam();
  std::string report = "kept ";
  isci::appendReportLine(report, c.key, c.lineNumber, c.line, nullptr, {}, c.kind);
  EXPECT_EQ(report, "kept " + c.report) << "appended to what was there";
}

// Control bytes below 0x20 and blanks are trimmed at both ends, while 0x7F and 0xA0 stay. The s
// suffix keeps the full length of a literal holding NUL; as a plain C string, "\0x\0" would arrive
// empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReportLineTest,
    testing::Values(
        ReportCase{"Plain", "A-1", 3, "select 1", "A-1 ==== Line: 3 ====> select 1"},
        ReportCase{"BlanksAndTabsTrimmedAtEnds", "k", 1, " \t  select *   FROM T \t ",
                   "k ==== Line: 1 ====> select *   FROM T"},
        ReportCase{"ControlBytesTrimmed", "k", 2,
                   "\x01\x1f"
                   "x\x7f\x02"s,
                   "k ==== Line: 2 ====> x\x7f"},
        ReportCase{"NulIsAControlByte", "k", 2, "\0x\0"s, "k ==== Line: 2 ====> x"},
        ReportCase{"HighBytesNeverTrimmed", "k", 1, "\xA0x\xA0", "k ==== Line: 1 ====> \xA0x\xA0"},
        ReportCase{"BlankLineShowsEmpty", "k", 7, " \t ", "k ==== Line: 7 ====> "},
        ReportCase{"EmptyKey", "", 12, "x", " ==== Line: 12 ====> x"},
        ReportCase{"LargeLineNumberUnpadded", "k", 1234567, "x", "k ==== Line: 1234567 ====> x"},
        ReportCase{"ContextLine", "A-1", 4, "\t from T ", "A-1 ---- Line: 4 ----> from T",
                   isci::LineKind::Context}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Markers, AreFortySevenCharactersAround) {
  EXPECT_EQ(isci::kBeginMarker, std::string(21, '-') + "BEGIN" + std::string(21, '-'));
  EXPECT_EQ(isci::kEndMarker, std::string(22, '-') + "END" + std::string(22, '-'));
  EXPECT_EQ(isci::kBeginMarker.size(), 47u);
  EXPECT_EQ(isci::kEndMarker.size(), 47u);
}

struct PeriodCase {
  std::string message;
  std::string shown;
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.message; }

class PeriodRuleTest : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodRuleTest, AppendsAPeriodOnlyAfterCharactersSortingAfterIt) {
  EXPECT_EQ(isci::withClosingPeriod(GetParam().message), GetParam().shown);
}

// The last byte decides by its order against '.', which is 0x2E: ',' (0x2C) and '-' (0x2D) gain
// nothing, '/' (0x2F) and '?' (0x3F) gain a period. The last byte of 'č' in UTF-8 is above 0x7F,
// so a signed comparison would wrongly sort it below '.'. An empty message has no last byte to
// look at and stays empty.
INSTANTIATE_TEST_SUITE_P(
    Endings, PeriodRuleTest,
    testing::Values(PeriodCase{"", ""}, PeriodCase{"Done.", "Done."},
                    PeriodCase{"Bad name 'x'", "Bad name 'x'"}, PeriodCase{"(x)", "(x)"},
                    PeriodCase{"Stop!", "Stop!"}, PeriodCase{"a,", "a,"}, PeriodCase{"a-", "a-"},
                    PeriodCase{"trailing ", "trailing "},
                    PeriodCase{"Login failed", "Login failed."}, PeriodCase{"Code 42", "Code 42."},
                    PeriodCase{"Why?", "Why?."}, PeriodCase{"Note:", "Note:."},
                    PeriodCase{"a/", "a/."}, PeriodCase{"Napaka č", "Napaka č."}));

}  // namespace
