#include "search/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/wide_blocks.h"

namespace {

// Runs `check` with every width of blocks that the processor counts in: 16, 32 and 64 bytes.
template <typename Check>
void withEveryBlockWidth(Check check) {
  for (const std::ptrdiff_t bytes :
       {isci::kNarrowBlockBytes, isci::kWideBlockBytes, isci::kWidestBlockBytes}) {
    if (!isci::useBlockBytes(bytes)) break;
    SCOPED_TRACE(std::to_string(bytes) + "-byte blocks");
    check();
  }
  isci::useBlockBytes(isci::processorBlockBytes());
}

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

// Runs of breaks far longer than a block's lane can count alone, with a CR LF split by every
// block boundary, counted up to places at every distance from the blocks' ends.
TEST(LineReader, SkipToCountsTheLinesOfALongText) {
  withEveryBlockWidth([] {
    const std::string text = "select\r\n" + std::string(10'000, '\n') + "x\r" +
                             std::string(4099, '\r') +
                             [] {
                               std::string pairs;
                               for (int i = 0; i < 700; ++i) pairs += i % 3 ? "\r\n" : "a\r\n";
                               return pairs;
                             }() +
                             "end";
    for (std::size_t at = 0; at <= text.size(); at += text.size() - at > 40 ? 997 : 1) {
      if (at > 0 && text[at - 1] == '\r' && text[at] == '\n') continue;  // inside a CR LF: no place
      isci::LineReader reader(text);
      std::size_t passed = 0;
      ASSERT_TRUE(reader.skipTo(text.data() + at, passed));
      // The reference: the breaks before the line that holds `at`.
      std::size_t breaks = 0;
      for (std::size_t i = 0; i < at; ++i)
        breaks += text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n');
      EXPECT_EQ(passed, breaks) << "at " << at;
    }
  });
}

// A NUL ends the text: a place after it is never reached and nothing is passed, wherever the
// NUL lies (blocks before the place's line, its own line, or the line's first byte).
TEST(LineReader, SkipToStopsAtANulBeforeThePlace) {
  withEveryBlockWidth([] {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    for (const std::size_t nul : {std::size_t{0}, std::size_t{3}, std::size_t{7}, std::size_t{100},
                                  text.size() - 9, text.size() - 1}) {
      std::string withNul = text;
      withNul[nul] = '\0';
      for (std::size_t at = 0; at < withNul.size(); ++at) {
        if (at > 0 && withNul[at - 1] == '\r' && withNul[at] == '\n') continue;
        isci::LineReader reader(withNul);
        std::size_t passed = 0;
        EXPECT_EQ(reader.skipTo(withNul.data() + at, passed), at <= nul) << nul << " " << at;
        if (at > nul) {
          EXPECT_EQ(passed, 0u);
        }
      }
    }
  });
}

}  // namespace
