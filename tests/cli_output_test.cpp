// The command line's output pieces: highlighted places, coloured lines, the colour choice, the
// key printer, write errors and the lines on standard error.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/color_painter.h"
#include "cli/colors.h"
#include "cli/led_lines.h"
#include "cli/line_output.h"
#include "cli/print_sinks.h"
#include "odbc/errors.h"
#include "search/error_text.h"
#include "search/line_matcher.h"
#include "search/report_line.h"
#include "support/printed_text.h"

namespace {

using Spans = std::vector<isci::Span>;

// `text` without its SGR sequences ("\33[...m" and "\33[K").
std::string withoutColor(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape is skipped up to its closing 'm' or 'K', and the for loop's own ++i then steps
    // over that letter. Two escapes in a row work because the second is met as a fresh '\33'. An
    // escape that never closes swallows the rest of the text.
    if (text[i] != '\33') {
      out += text[i];
      continue;
    }
    while (i < text.size() && text[i] != 'm' && text[i] != 'K') ++i;
  }
  return out;
}

// The places painted in the match colour in a coloured report line, counted from the start of
// its display text.
Spans foundSpans(const std::string& colored) {
  const std::string match = "\33[01;31m\33[K", off = "\33[m\33[K";
  const std::string shown = withoutColor(colored);
  // The separator is 7 bytes long, so this lands on the first byte of the display text. For key
  // "K" and number 3 the lead "K ==== Line: 3" takes 14 bytes and the text starts at 21.
  const std::size_t textStart = shown.find(" ====> ") + 7;
  Spans spans;
  std::size_t plain = 0;  // bytes of the uncoloured line passed so far
  for (std::size_t i = 0; i < colored.size();) {
    if (colored.compare(i, match.size(), match) == 0) {
      // The same reset also closes the key, number and separator colours, so it is searched for
      // only from a match sequence onwards. The place's length is what lies between the two: a
      // painted "from" at i = 0 has its reset at 11 + 4 = 15, and 15 - 0 - 11 = 4.
      const std::size_t end = colored.find(off, i);
      const std::size_t length = end - i - match.size();
      // `plain` still counts only the bytes before this place. In "select a from t" it is 30 here,
      // and 30 - 21 gives the span {9, 13}.
      spans.push_back({plain - textStart, plain - textStart + length});
      plain += length;
      i = end + off.size();
    } else if (colored[i] == '\33') {
      while (colored[i] != 'm' && colored[i] != 'K') ++i;
      // The inner loop stops on the closing letter, which has to be passed too. `plain` stays as
      // it is, since escapes take no room in the uncoloured line.
      ++i;
    } else {
      ++plain;
      ++i;
    }
  }
  return spans;
}

TEST(ColorPainter, MarksEveryPlaceWhereATermIsFoundAsTheMatcherFindsIt) {
  // Spans are half-open byte ranges. "aa" in "aaaa" is found at 0, 1 and 2, which join to {0, 4};
  // "stat" and "us" in "statuses" meet at 4 and join to {0, 6}. Trimmed, "from" in "f r  om x"
  // covers the blanks between its letters, hence {0, 7}. In the accented case the first six bytes
  // are a two-byte letter, "OLA" and a blank, so the second word starts at 6.
  const struct {
    const char* name;
    const char* line;
    const char* condition1;  // lower-cased, as the search hands them over
    const char* condition2;
    bool trim;
    Spans spans;  // counted from the display text's start
  } cases[] = {
      {"plain", "select a from t", "from", "", false, {{9, 13}}},
      {"every place, any case", "From x FROM", "from", "", false, {{0, 4}, {7, 11}}},
      {"across blanks while trimmed", "f r  om x", "from", "", true, {{0, 7}}},
      {"not across blanks untrimmed", "f r  om from", "from", "", false, {{8, 12}}},
      {"overlapping places joined", "aaaa", "aa", "", false, {{0, 4}}},
      {"two terms, touching places joined", "statuses", "stat", "us", false, {{0, 6}}},
      {"two terms apart", "a from b WHERE", "where", "from", false, {{2, 6}, {9, 14}}},
      {"counted from the display text", "   x from\t", "from", "", false, {{2, 6}}},
      {"cut to the display text", "\tfrom\t", "\tfrom", "", true, {{0, 4}}},
      {"trimmed blanks at the ends", "  a  b  ", "ab", "", true, {{0, 4}}},
      {"a term with a blank while trimmed", "from t", "from t", "", true, {}},
      {"a term with a blank untrimmed", "from t", "from t", "", false, {{0, 6}}},
      {"accented capitals keep their case",
       "\xC5\xA0OLA \xC5\xA1ola",
       "\xC5\xA1ola",
       "",
       false,
       {{6, 11}}},
  };
  const isci::ColorPainter painter;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const isci::LineMatcher matcher(c.condition1, c.condition2, c.trim);
    std::string colored;
    // The matcher gets the raw line, while the expected spans count from the display text, so the
    // shift past dropped leading blanks is tested as well: in "   x from\t" the term begins at
    // byte 5 of the line but at 2 of what is shown.
    isci::appendReportLine(colored, "K", 3, c.line, &painter, matcher.places(c.line));
    EXPECT_EQ(foundSpans(colored), c.spans);
    // Colour adds escapes and nothing else.
    std::string plain;
    isci::appendReportLine(plain, "K", 3, c.line);
    EXPECT_EQ(withoutColor(colored), plain);
  }
}

TEST(ColorPainter, ColoursKeyNumberSeparatorsAndPlacesAsGrepDoes) {
  const isci::ColorPainter painter;
  const isci::LineMatcher matcher("from", "", true);
  const auto colored = [&](std::string_view key, std::size_t number, std::string_view text) {
    std::string line;
    isci::appendReportLine(line, key, number, text, &painter, matcher.places(text));
    return line;
  };
  std::string line = colored("Q-1", 12, "  select FROM t ");
  // Each coloured piece closes with its own reset before the next one opens, and the text around
  // the found place stays bare. The blanks at both ends of the input are gone from the display
  // text.
  EXPECT_EQ(line,
            "\33[35m\33[KQ-1\33[m\33[K"
            "\33[36m\33[K ==== Line: \33[m\33[K"
            "\33[32m\33[K12\33[m\33[K"
            "\33[36m\33[K ====> \33[m\33[K"
            "select \33[01;31m\33[KFROM\33[m\33[K t");
  line = colored("", 1, "from");
  // With a start position of 0, rfind can match only at index 0, so this is a "starts with" test:
  // the separator's colour must be the very first thing in the line.
  EXPECT_EQ(line.rfind("\33[36m\33[K ==== Line: ", 0), 0u) << "an empty key gets no colour";
}

// Never and Always decide alone: Always colours even without a terminal, without TERM and with
// NO_COLOR set. Auto needs a terminal and a TERM that is set and not "dumb", and gives way to a
// NO_COLOR that is not empty.
TEST(ColorChoice, FollowsGrepAndNoColor) {
  using isci::ColorWhen;
  const struct {
    ColorWhen when;
    bool terminal;
    const char* term;
    // A null pointer stands for an unset variable, "" for one that is set but empty. Both leave
    // colour on under Auto, while "1" turns it off.
    const char* noColor;
    bool wanted;
  } cases[] = {
      {ColorWhen::Never, true, "xterm", nullptr, false},
      {ColorWhen::Always, false, nullptr, "1", true},
      {ColorWhen::Auto, true, "xterm", nullptr, true},
      {ColorWhen::Auto, false, "xterm", nullptr, false},
      {ColorWhen::Auto, true, "dumb", nullptr, false},
      {ColorWhen::Auto, true, nullptr, nullptr, false},
      {ColorWhen::Auto, true, "xterm", "1", false},
      {ColorWhen::Auto, true, "xterm", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.when) << " terminal " << c.terminal
                                    << " TERM " << (c.term ? c.term : "(unset)") << " NO_COLOR "
                                    << (c.noColor ? c.noColor : "(unset)"));
    EXPECT_EQ(isci::colorWanted(c.when, c.terminal, c.term, c.noColor), c.wanted);
  }
}

TEST(KeyPrinter, PrintsEachRowsKeyOnceInReportOrderWithoutMarkers) {
  for (const bool color : {false, true}) {
    SCOPED_TRACE(color);
    testsupport::PrintedText printed;
    isci::KeyPrinter keys(printed.output, color);
    keys.startReport();
    keys.addMarker(isci::kBeginMarker);
    // Row 2 shares row 1's key and is a row of its own; once a row's key is printed, the rest
    // of its lines are not wanted.
    const isci::LineMatcher matcher("a", "", true);
    // Rows 1 and 2 follow each other with the same key, so a printer that dropped repeated keys
    // instead of repeated rows would print "Q" once and fail here.
    const isci::FoundLine found[] = {
        {1, "Q", 1, "a", matcher}, {2, "Q", 4, "a", matcher}, {3, "R-1", 1, "a", matcher}};
    for (const isci::FoundLine& line : found) EXPECT_EQ(keys.addFound(line), isci::Next::Row);
    keys.addMarker(isci::kEndMarker);
    keys.finish();
    // The newline comes after the reset, so no colour runs over a line's end. Neither marker
    // leaves a trace in the output.
    EXPECT_EQ(printed.text(), color ? "\33[35m\33[KQ\33[m\33[K\n\33[35m\33[KQ\33[m\33[K\n"
                                      "\33[35m\33[KR-1\33[m\33[K\n"
                                    : "Q\nQ\nR-1\n");
  }
}

TEST(LineOutput, AFullDeviceIsAWriteErrorWithTheSystemsReason) {
  // On Linux this device opens like any file but fails each write with ENOSPC, which gives a full
  // disk without filling one.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  isci::LineOutput buffered(full);
  buffered.writeLine("fits in the buffer");
  // The line is still in the stdio buffer and has not met the device, so no failure is known yet.
  // It appears at the flush, which records the error instead of throwing.
  EXPECT_EQ(buffered.failure(), 0);
  buffered.flush();
  EXPECT_EQ(buffered.failure(), ENOSPC);

  isci::LineOutput unbuffered(full);
  // With no buffer the bytes go to the device inside writeLine itself, so there the failure
  // arrives as an exception.
  std::setvbuf(full, nullptr, _IONBF, 0);
  try {
    unbuffered.writeLine("x");
    // Reached only when writeLine returns normally; without it a missing exception would pass
    // unnoticed until the check after the catch.
    ADD_FAILURE() << "nothing was thrown";
  } catch (const isci::WriteError& e) {
    EXPECT_EQ(e.errorNumber(), ENOSPC);
    EXPECT_STREQ(e.what(), std::strerror(ENOSPC));
  }
  EXPECT_EQ(unbuffered.failure(), ENOSPC);
  // The test opened the stream and closes it once, after both writers are done with it.
  std::fclose(full);
}

// Standard error shows the first record as the window's box does, and every record after it on
// a line of its own.
TEST(ErrorLines, EveryDiagnosticRecordOnALineOfItsOwn) {
  const odbc::DriverError refused(
      SQL_ERROR,
      {{"28000", 18456, "[FreeTDS][SQL Server]Login failed for user 'sa'."},
       {"42000", 4060,
        "[FreeTDS][SQL Server]Cannot open database \"Nope\" requested by the login. The "
        "login failed"},
       {"08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"}},
      nullptr);
  // Only the message texts appear, in record order, without SQLSTATE or native number. A full stop
  // is added where one is lacking: the first record already ends with one and does not get a
  // second.
  EXPECT_EQ(isci::errorLines(refused),
            (std::vector<std::string>{
                "[FreeTDS][SQL Server]Login failed for user 'sa'.",
                "[FreeTDS][SQL Server]Cannot open database \"Nope\" requested by the login. The "
                "login failed.",
                "[FreeTDS][SQL Server]Unable to connect to data source."}));
  EXPECT_EQ(
      isci::errorLines(odbc::DriverError(SQL_ERROR, {{"42S02", 1, "no such table: T"}}, nullptr)),
      std::vector<std::string>{"no such table: T."});
  // An error that does not come from the driver gives a single line with its text as it is.
  EXPECT_EQ(isci::errorLines(odbc::PackError(odbc::kInvalidParameterToken)),
            std::vector<std::string>{odbc::kInvalidParameterToken});
}

// Every line of a record that holds breaks is led as its first is, and a line break at a
// record's end, or two in a row, makes no empty line.
TEST(ErrorLines, EveryLineOfEveryRecordIsLedAndNoneIsEmpty) {
  const struct {
    std::string lead;
    std::vector<std::string> records;
    std::string shown;
  } cases[] = {
      {"isci-cli: db: ", {"one", "two"}, "isci-cli: db: one\nisci-cli: db: two\n"},
      {"isci-cli: db: ",
       {"connection failed: FATAL:  database \"x\" does not exist\n", "[unixODBC]a\r\n\r\nb"},
       "isci-cli: db: connection failed: FATAL:  database \"x\" does not exist\n"
       "isci-cli: db: [unixODBC]a\nisci-cli: db: b\n"},
      {"", {"first\nsecond\n", "\n", ""}, "first\nsecond\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    // "[unixODBC]a\r\n\r\nb" gives two led lines, and no carriage return is left in them. In the
    // last case the records "\n" and "" add nothing at all, not even a lone lead. The final line
    // ends with a newline too.
    EXPECT_EQ(isci::ledLines(c.lead, c.records), c.shown);
  }
}

}  // namespace
