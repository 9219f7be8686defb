#include "search/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> lines;
  isci::LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class LineReaderTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineReaderTest, SplitsAsTheBreakRulesSay) {
  EXPECT_EQ(split(GetParam().text), GetParam().lines);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineReaderTest,
    testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "select 1", {"select 1"}},
                    SplitCase{"CrLfIsOneBreak", "a\r\n\r\nb", {"a", "", "b"}},
                    SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                    SplitCase{"CrCrIsTwoBreaks", "a\r\rb", {"a", "", "b"}},
                    SplitCase{"LfLfIsTwoBreaks", "a\n\nb", {"a", "", "b"}},
                    SplitCase{"LoneCrAndLoneLf", "a\rb\nc", {"a", "b", "c"}},
                    SplitCase{"TrailingBreakStartsNoLine", "a\r\n", {"a"}},
                    SplitCase{"TrailingDoubleBreakKeepsEmptyLine", "a\n\n", {"a", ""}},
                    SplitCase{"LeadingBreakGivesEmptyFirstLine", "\r\nb", {"", "b"}},
                    SplitCase{"OnlyABreak", "\n", {""}},
                    SplitCase{"NulEndsTheText", "a\r\nb\0c\r\nd"s, {"a", "b"}},
                    SplitCase{"NulAfterBreakEndsBeforeAnEmptyLine", "a\n\0b"s, {"a"}},
                    SplitCase{"NulFirst", "\0abc"s, {}},
                    SplitCase{"TabsAndHighBytesStay", "\tž\xC5\xA0 \x01x", {"\tž\xC5\xA0 \x01x"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
