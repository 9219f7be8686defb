#include "search/line_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/term_finder.h"
#include "search/wide_blocks.h"
#include "support/reference_search.h"

namespace {

struct MatchCase {
  const char* name;
  const char* line;
  const char* condition1;  // already lower-cased, as the search hands them over
  const char* condition2;
  bool trim;
  bool matches;
};

// Printed by name: GoogleTest would otherwise dump the bytes, padding included.
void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class LineMatcherTest : public testing::TestWithParam<MatchCase> {};

TEST_P(LineMatcherTest, Matches) {
  const MatchCase& c = GetParam();
  isci::LineMatcher matcher(c.condition1, c.condition2, c.trim);
  EXPECT_EQ(matcher.matches(c.line), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LineMatcherTest,
    testing::Values(
        MatchCase{"TrimFindsTermAcrossBlanks", "  select *   FROM T  ", "from", "", true, true},
        MatchCase{"TrimJoinsWordsAcrossBlanks", "  select *   FROM T  ", "fromt", "", true, true},
        MatchCase{"NoTrimKeepsBlanks", "  select *   FROM T  ", "fromt", "", false, false},
        MatchCase{"TermWithBlankNeverFoundWhenTrimmed", "select * from t", "select ", "", true,
                  false},
        MatchCase{"TermWithBlankFoundUntrimmed", "  select *   FROM T  ", "select ", "", false,
                  true},
        MatchCase{"SingleLetterLine", "X", "x", "", true, true},
        MatchCase{"LineIsLowerCased", "SELECT", "select", "", false, true},
        MatchCase{"TermIsNotLowerCasedAgain", "select", "SELECT", "", false, false},
        MatchCase{"EmptyCondition1MatchesNothing", "anything", "", "any", false, false},
        MatchCase{"EmptyCondition1EvenOnEmptyLine", "", "", "", false, false},
        MatchCase{"NothingInEmptyLine", "", "a", "", false, false},
        MatchCase{"BothTermsEitherOrder", "from t where x", "where", "from", false, true},
        MatchCase{"BothTermsMayOverlap", "abcd", "abc", "bcd", false, true},
        MatchCase{"SameTermTwice", "abc", "b", "b", false, true},
        MatchCase{"OnlyOneOfTwoTerms", "from t", "from", "where", false, false},
        MatchCase{"BlankCondition2WithTrimNeverFound", "from t", "from", " ", true, false},
        MatchCase{"BlankCondition2WithoutTrimNeedsABlank", "from t", "from", " ", false, true},
        MatchCase{"BlankCondition2WithoutTrimNoBlank", "from", "from", " ", false, false},
        MatchCase{"TabsStayInCompareText", "\tfrom\t", "\tfrom", "", true, true},
        MatchCase{"TermMayNotSpanATab", "fr\tom", "from", "", true, false},
        MatchCase{"AccentedCapitalKeepsCase", "ŠOLA", "šola", "", false, false},
        MatchCase{"AccentedCapitalFoundAsTyped", "ŠOLA", "Šola", "", false, true},
        MatchCase{"AccentedSmallFoundAsTyped", "šola", "šola", "", false, true},
        MatchCase{"TermLongerThanLine", "ab", "abc", "", false, false},
        MatchCase{"BytesAfterTermMatter", "ab\x80", "b\x80", "", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineMatcher, ReusedMatcherForgetsThePreviousLine) {
  isci::LineMatcher matcher("ab", "", true);
  EXPECT_TRUE(matcher.matches("a b c"));
  EXPECT_FALSE(matcher.matches("a"));
  EXPECT_TRUE(matcher.matches("AB"));
}

// Texts whose lengths and term positions fall at every distance from the finder's blocks of 16
// and of 32 places, two of them screened at once, and
// terms whose rarest byte lies at either end or in the middle, with blanks between any of
// their bytes, bytes from 0x80 up, and NULs beside a term's bytes where blanks could stand.
std::vector<std::string> finderTexts() {
  const std::vector<std::string> pieces = {"StornoDatum",
                                           "s t o r n o d a t u m",
                                           "stor   nodatum q",
                                           "qa  QA q a",
                                           "aq aQ a  q",
                                           "datum atum um m",
                                           "\xC5\xA0OLA \xC5\xA1ola \xC5\xA1 o l a",
                                           "s s s ss  sss",
                                           std::string("d\0atum da\0tum \0datum", 20),
                                           "E p O ch epoch ep och"};
  std::vector<std::string> texts;
  for (const std::string& piece : pieces)
    for (std::size_t before : {0, 1, 7, 15, 16, 17, 31, 33, 63, 64, 65, 100, 129, 250})
      for (std::size_t after : {0, 1, 5, 16})
        texts.push_back(std::string(before, 'x') + piece + std::string(after, ' '));
  return texts;
}

// The finder is asked from every position, as highlighting asks it one past each place found,
// so no place may start before the position asked from even when its blanks reach back past it.
// Every screen that the processor has is tried: 16, 32 and 64 places at once.
class TermFinderScreens : public ::testing::TestWithParam<std::ptrdiff_t> {
 protected:
  void SetUp() override {
    if (!isci::useBlockBytes(GetParam()))
      GTEST_SKIP() << "this processor has no " << GetParam() << "-place screen";
  }
  void TearDown() override { isci::useBlockBytes(isci::processorBlockBytes()); }
};

INSTANTIATE_TEST_SUITE_P(TermFinder, TermFinderScreens,
                         ::testing::Values(isci::kNarrowBlockBytes, isci::kWideBlockBytes,
                                           isci::kWidestBlockBytes),
                         [](const auto& info) { return "Places" + std::to_string(info.param); });

TEST_P(TermFinderScreens, FindsEveryPlaceTheReferenceFindsFromEveryPosition) {
  const std::vector<std::string> terms = {
      "stornodatum", "datum", "m",           "q",     "qa",  "aq",      "s",     "ss", "sss",
      "um",          "xs",    "\xC5\xA1ola", "\xA1o", "la ", "ola\xC5", "epoch", "po"};
  for (const std::string& text : finderTexts()) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const std::string& term : terms) {
      for (const auto& mode :
           {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
        const bool trim = mode.first, learned = mode.second;
        // A finder that has learned from the text screens for other bytes of the term.
        isci::TermFinder finder(term, trim);
        if (learned) finder.learnFrom(text);
        const auto places = reference::occurrences(text, term, trim);
        for (std::size_t from = 0; from <= text.size(); ++from) {
          auto next = places.begin();
          while (next != places.end() && next->first < from) ++next;
          const char* at = finder.find(begin + from, end);
          // Built only when an assertion fails: the loop runs some 600,000 times.
          const auto context = [&] {
            return "text \"" + text + "\" term \"" + term + "\" trim " + std::to_string(trim) +
                   " learned " + std::to_string(learned) + " from " + std::to_string(from);
          };
          if (next == places.end()) {
            ASSERT_EQ(at, end) << context();
          } else {
            ASSERT_EQ(at - begin, static_cast<std::ptrdiff_t>(next->first)) << context();
            ASSERT_EQ(finder.matchEnd(at, end) - begin, static_cast<std::ptrdiff_t>(next->second))
                << context();
          }
        }
      }
    }
  }
}

}  // namespace
