// Whole words (-w) and patterns (-E): which lines match, where the terms were found, which
// patterns are refused, and that the row search's screen never passes over a matching line.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/ere_pattern.h"
#include "search/line_matcher.h"
#include "search/row_search.h"
#include "support/reference_search.h"

namespace {

using namespace std::string_literals;

// One line and one term with the answer expected of the matcher. The name becomes part of the
// test's name, so it must be unique within its suite and made of characters that GoogleTest
// accepts there.
struct RuleCase {
  const char* name;
  const char* line;
  const char* term;
  bool trim;
  bool words;
  bool patterns;
  bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class TermRulesTest : public testing::TestWithParam<RuleCase> {};

// The second term is left empty and so asks nothing of the line; the first alone decides.
TEST_P(TermRulesTest, Matches) {
  const RuleCase& c = GetParam();
  const isci::LineMatcher matcher(c.term, "", c.trim, {c.words, c.patterns});
  EXPECT_EQ(matcher.matches(c.line), c.matches);
}

// A place counts only when no word character touches it: letters, digits and the underscore, UTF-8
// letters, and a stray byte such as \x8A, but not UTF-8 quotes or dashes. Every place is tried: in
// "statusx, status" the one at 0 runs into the x, and the one at 9 counts. Places may overlap, so
// "aa" is tried at 0 and 1 in "aaa", and each has another a beside it. Trimming takes the blanks
// out first, so "WHERE Status = 1" is compared as "WHEREStatus=1" and the E spoils the match.
INSTANTIATE_TEST_SUITE_P(
    Words, TermRulesTest,
    testing::Values(
        RuleCase{"AfterAPeriod", "a.Status = 1", "status", false, true, false, true},
        RuleCase{"WholeLine", "Status", "status", false, true, false, true},
        RuleCase{"InsideAWord", "OrderStatus", "status", false, true, false, false},
        RuleCase{"BeforeAnUnderscore", "status_old", "status", false, true, false, false},
        RuleCase{"AfterAnUnderscore", "x_status", "status", false, true, false, false},
        RuleCase{"BeforeADigit", "status1", "status", false, true, false, false},
        RuleCase{"SecondPlaceIsTheWord", "statusx, status", "status", false, true, false, true},
        RuleCase{"AfterAUtf8Letter", "\xC5\xA1status", "status", false, true, false, false},
        RuleCase{"BeforeAUtf8Letter", "status\xC5\xA1", "status", false, true, false, false},
        RuleCase{"BetweenUtf8Quotes", "\xC2\xABstatus\xC2\xBB", "status", false, true, false, true},
        RuleCase{"AfterAUtf8Dash", "\xE2\x80\x94status", "status", false, true, false, true},
        RuleCase{"AfterACodePageLetter", "\x8Astatus", "status", false, true, false, false},
        RuleCase{"OverlappingPlacesNoWord", "aaa", "aa", false, true, false, false},
        RuleCase{"OverlappingWords", "a-a-a", "a-a", false, true, false, true},
        RuleCase{"TrimJoinsTheNeighbour", "WHERE Status = 1", "status", true, true, false, false},
        RuleCase{"TrimKeepsPunctuation", "n.Status = 1", "status", true, true, false, true},
        RuleCase{"TrimJoinsTheTerm", "a b", "ab", true, true, false, true},
        RuleCase{"TrimJoinsTheLetterBefore", "x a b", "ab", true, true, false, false},
        RuleCase{"UntrimmedBlankIsABoundary", "x a b", "a", false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ASCII letters fold even in ranges, and before a negation applies, so "[^A]" refuses "a";
// accented letters and the letters of escapes keep their case. In brackets a backslash is an
// ordinary member. "+?" is a repetition of a repetition, not a lazy one: "^a+?b" finds "b" because
// the a's may be absent altogether. With whole words a shorter match can count where the longest
// fails: in "a-bc", "a-b" runs into the c, but "a" is followed by a dash.
INSTANTIATE_TEST_SUITE_P(
    Patterns, TermRulesTest,
    testing::Values(
        RuleCase{"AsciiCapitalsFold", "x FROM t", "SELECT|From", false, false, true, true},
        RuleCase{"CapitalRangeFolds", "abc", "^[A-Z]+$", false, false, true, true},
        RuleCase{"NegatedRangeFolds", "ABC", "[^a-z]", false, false, true, false},
        RuleCase{"NegatedCapitalFolds", "a", "[^A]", false, false, true, false},
        RuleCase{"UpperClassFolds", "abc", "^[[:upper:]]+$", false, false, true, true},
        RuleCase{"EscapeKeepsItsCase", "a b", "A\\Wb", false, false, true, true},
        RuleCase{"EscapeKeepsItsCaseNoMatch", "axb", "a\\Wb", false, false, true, false},
        RuleCase{"WordEscapeTakesUtf8Letters", "\xC5\xA1ola", "^\\wola", false, false, true, true},
        RuleCase{"DotIsOneUtf8Character", "'\xC5\xA1ola'", "'.ola'", false, false, true, true},
        RuleCase{"AccentedCapitalKeepsCase", "\xC5\xA0OLA", "\xC5\xA1ola", false, false, true,
                 false},
        RuleCase{"AccentedCapitalInBracketKeepsCase", "\xC5\xA0", "[\xC5\xA1]", false, false, true,
                 false},
        RuleCase{"AccentedRange", "\xC5\xA1", "[\xC3\xA0-\xC5\xBE]", false, false, true, true},
        RuleCase{"ClassNameKeepsItsCase", "status", "\\pLtatus", false, false, true, true},
        RuleCase{"BracedClassNameKeepsItsCase", "\xC5\xA0ola", "^\\p{Lu}", false, false, true,
                 true},
        RuleCase{"BackslashInBracketIsItself", "\\", "[\\w]", false, false, true, true},
        RuleCase{"BackslashInBracketNoClass", "x", "[\\w]", false, false, true, false},
        RuleCase{"BracketFirstIsMember", "]", "[]a]", false, false, true, true},
        RuleCase{"IntervalWithoutLow", "ab", "^a{,2}b", false, false, true, true},
        RuleCase{"BraceStandsForItself", "a{", "a{", false, false, true, true},
        RuleCase{"RepeatedRepetition", "b", "^a+?b", false, false, true, true},
        RuleCase{"AnchorOnCompareText", "  WHERE x", "^where", true, false, true, true},
        RuleCase{"AnchorUntrimmed", "  WHERE x", "^where", false, false, true, false},
        RuleCase{"TrimJoinsAcrossBlanks", "where  status", "wheres", true, false, true, true},
        RuleCase{"WordPattern", "stat", "stat(us)?", false, true, true, true},
        RuleCase{"WordPatternInsideAWord", "statu", "stat(us)?", false, true, true, false},
        RuleCase{"WordPatternShorterAlternative", "a-bc", "a|a-b", false, true, true, true},
        RuleCase{"WordPatternTrimmed", "n . Status =", "status", true, true, true, true},
        RuleCase{"EmptyPatternNeverFound", "anything", "", false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TermRules, BothTermsAreWords) {
  // Both terms must be found as whole words, in either order: in "a bc" the b runs into the c,
  // which fails the line although a is there.
  const isci::LineMatcher matcher("a", "b", false, {true, false});
  EXPECT_FALSE(matcher.matches("a bc"));
  EXPECT_TRUE(matcher.matches("b, a"));
}

// Places are what --color paints and --json reports: only whole words with -w, and for a
// pattern its successive leftmost-longest matches, mapped back across trimmed blanks.
TEST(TermRules, PlacesAreTheMatchesFound) {
  // Spans are byte offsets into the untrimmed line, with the end left out. In "status statusx
  // status" the place at 7 is dropped for its x, which leaves 0 to 6 and 15 to 21. In "s t atus"
  // the span 0 to 8 takes in the blanks between the letters. Pattern matches do not overlap, so
  // "a-a-a" gives 0 to 3 and not also 2 to 5. "q*" matches only empty text in "xyz", which is no
  // place.
  const struct {
    const char* line;
    const char* term;
    bool trim;
    isci::TermRules rules;
    std::vector<isci::Span> places;
  } cases[] = {
      {"status statusx status", "status", false, {true, false}, {{0, 6}, {15, 21}}},
      {"s t atus", "status", true, {true, false}, {{0, 8}}},
      {"xAAxa", "a+", false, {false, true}, {{1, 3}, {4, 5}}},
      {"s t a x", "sta", true, {false, true}, {{0, 5}}},
      {"ab abc abx", "ab|abc", false, {true, true}, {{0, 2}, {3, 6}}},
      {"a-a-a", "a-a", false, {true, true}, {{0, 3}}},
      {"xyz", "q*", false, {false, true}, {}},
  };
  for (const auto& c : cases) {
    const isci::LineMatcher matcher(c.term, "", c.trim, c.rules);
    EXPECT_EQ(matcher.places(c.line), c.places) << c.line << " / " << c.term;
  }
}

TEST(TermRules, RefusedPatternsSayWhy) {
  // The message quotes the part at fault: the whole pattern for an open bracket, only the range
  // for "[z-a]". In "(?i)a" the ? follows the parenthesis directly and has nothing to repeat, so
  // Perl's inline flags are refused. "\xC5" alone is the first byte of a two-byte character.
  const std::pair<const char*, const char*> cases[] = {
      {"a(", "missing ): a("},
      {"*a", "missing argument to repetition operator: *"},
      {"a|+b", "missing argument to repetition operator: +"},
      {"(?i)a", "missing argument to repetition operator: ?"},
      {"[a", "missing ]: [a"},
      {"[z-a]", "invalid character class range: z-a"},
      {"[[:word:]]", "invalid character class name: [:word:]"},
      {"(a)\\1", "invalid escape sequence: \\1"},
      {"\\<a", "invalid escape sequence: \\<"},
      {"a\\", "trailing \\"},
      {"\xC5", "invalid UTF-8"},
  };
  for (const auto& [pattern, message] : cases) {
    try {
      // The constructor itself must throw, so the next line is reached only when a bad pattern was
      // accepted.
      const isci::LineMatcher matcher(pattern, "", false, {false, true});
      ADD_FAILURE() << pattern << " was taken";
    } catch (const isci::PatternError& e) {
      EXPECT_EQ(std::string(e.what()), message) << pattern;
    }
  }
}

// Lines matched one by one: the answer the row search must give, however its screen works.
std::vector<std::pair<std::size_t, std::string>> eachLine(const std::string& text,
                                                          const isci::LineMatcher& matcher) {
  std::vector<std::pair<std::size_t, std::string>> out;
  const std::vector<std::string> all = reference::lines(text);
  // Lines are numbered from 1, as the row search numbers them, hence the n - 1 in the lookups.
  for (std::size_t n = 1; n <= all.size(); ++n)
    if (matcher.matches(all[n - 1])) out.emplace_back(n, all[n - 1]);
  return out;
}

// Feeds the text to a row search in pieces of `length` bytes, which must not be 0 or the loop
// would never advance. The flag is true for the piece that reaches the end: 5 bytes in twos go in
// at 0, 2 and 4, and only the last has it set. An empty text adds no piece and goes straight to
// finish.
std::vector<std::pair<std::size_t, std::string>> inPieces(const std::string& text,
                                                          std::size_t length,
                                                          const isci::LineMatcher& matcher) {
  std::vector<std::pair<std::size_t, std::string>> found;
  const auto take = [&found](std::size_t n, std::string_view line) {
    // The line is copied, so the result does not depend on how long the view stays valid.
    found.emplace_back(n, std::string(line));
    return isci::Next::Line;
  };
  isci::RowSearch search(matcher, take);
  for (std::size_t at = 0; at < text.size(); at += length)
    search.add(std::string_view(text).substr(at, length), at + length >= text.size());
  search.finish();
  return found;
}

// The screen compares whole stretches of text at once, where ^, $ and a word's neighbours meet
// line breaks, or looks for the texts a match must hold; random texts over a few bytes, cut into
// pieces of every length, must give the lines that matching each line alone gives.
TEST(TermRules, RowSearchFindsTheLinesEachLineMatches) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(23);
  // Bytes are drawn one at a time, so the texts also hold lone carriage returns and halves of the
  // two-byte letter.
  const std::string textBytes = "aAb_ -\r\n\xC5\xA1";
  // In the last term the literal is split because a hex escape takes every hex digit that follows,
  // and would swallow the a and b.
  const std::vector<std::pair<std::string, isci::TermRules>> terms = {
      {"a", {true, false}},
      {"ab", {true, false}},
      {"a b", {true, false}},
      {"^a", {false, true}},
      {"b$", {false, true}},
      {"^$", {false, true}},
      {"a*", {false, true}},
      {"[^a]b", {false, true}},
      {"a|b_", {true, true}},
      {"\\w", {false, true}},
      {".-", {true, true}},
      {"^(a|-)+$", {false, true}},
      // texts that every match holds, looked for before any line is matched
      {"ab_|-ab", {false, true}},
      {"(ab_)+", {true, true}},
      {"\xC5\xA1"
       "ab_",
       {false, true}}};
  // Each term is built once with trimming and once without, and the matchers then serve all
  // rounds.
  std::vector<std::pair<std::unique_ptr<isci::LineMatcher>, std::string>> matchers;
  for (const auto& [term, rules] : terms)
    for (bool trim : {true, false})
      matchers.emplace_back(std::make_unique<isci::LineMatcher>(term, "", trim, rules),
                            "term \"" + term + "\" trim " + std::to_string(trim));
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    // Lengths run from 0 to 59, so empty texts are tried too.
    for (std::size_t i = random() % 60; i > 0; --i) text += textBytes[random() % textBytes.size()];
    // About one text in ten gets a zero byte, which must count as an ordinary byte and not end the
    // text.
    if (!text.empty() && random() % 10 == 0) text[random() % text.size()] = '\0';
    for (const auto& [matcher, name] : matchers) {
      const auto expected = eachLine(text, *matcher);
      // The first length gives the whole text in one piece and is never 0, even for an empty text.
      // Single bytes part every \r\n and every two-byte letter.
      for (std::size_t length : {text.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}})
        ASSERT_EQ(inPieces(text, length, *matcher), expected)
            << "text \"" << text << "\" " << name << " pieces of " << length;
    }
  }
}

// A text longer than the screen's first stretches, with the one match far in, in a long line.
TEST(TermRules, RowSearchFindsAMatchBeyondSeveralStretches) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "select x from t\r\n";
  text += std::string(100000, 'y') + " NEEDLE " + std::string(100000, 'y') + "\r\nlast";
  const isci::LineMatcher matcher("need(le|ed)", "", false, {true, true});
  const auto found = inPieces(text, 32768, matcher);
  // This check must stop the test when it fails, because the next line reads found[0].
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, 3001u);
}

}  // namespace
