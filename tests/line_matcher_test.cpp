#include "search/line_matcher.h"

#include <gtest/gtest.h>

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

}  // namespace
