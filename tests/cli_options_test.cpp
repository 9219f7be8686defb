/*
 * Passes argument lists to isci::parseCliOptions and checks the CliOptions it returns, without
 * connecting to a database. Most tests walk a table whose rows pair an argument list with the
 * expected result, and SCOPED_TRACE prints the arguments of a failing row. Rows for a search are
 * checked against a request built from isci::startUpRequest(), so they also show that options not
 * given keep their start-up values. Two tests read the text of isci::cliUsage as well, and one of
 * them feeds the defaults printed there back to the parser. The tests share no state and need no
 * order.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "search/start_up.h"

namespace {

using Args = std::vector<std::string>;
using Action = isci::CliOptions::Action;

// A search's request as the command line builds it: the start-up values and the terms.
isci::SearchRequest defaults(const std::string& term1, const std::string& term2 = "") {
  // Starting from the program's own start-up values lets most rows follow a changed default
  // without an edit.
  isci::SearchRequest r = isci::startUpRequest();
  r.condition1 = term1;
  r.condition2 = term2;
  return r;
}

// Compares the ten text fields and trimLine. The term rules are left out, and WordsAndPatterns
// checks those itself. A field added to SearchRequest has to be added here too, or a difference in
// it goes unnoticed.
bool sameRequest(const isci::SearchRequest& a, const isci::SearchRequest& b) {
  return a.server == b.server && a.database == b.database && a.user == b.user &&
         a.password == b.password && a.table == b.table && a.memoField == b.memoField &&
         a.returnField == b.returnField && a.orderBy == b.orderBy && a.condition1 == b.condition1 &&
         a.condition2 == b.condition2 && a.trimLine == b.trimLine;
}

// The whole request is compared, not just the field a row names, so an option that also changed
// another field would fail.
TEST(CliOptions, EveryFormOfAnOptionSetsItsValue) {
  using Field = std::string isci::SearchRequest::*;
  // The rows cover a value joined to its letter, a value in the next argument, one after "=", and
  // a long name cut to an unambiguous beginning, as "--data" for "--database". "h;Port=1" must
  // arrive whole, its ";" and "=" being part of the value. The empty argument after "--order-by"
  // is a value, not a missing one.
  const struct {
    Args args;
    Field field;
    const char* value;
  } cases[] = {
      {{"-dux.db", "t"}, &isci::SearchRequest::database, "ux.db"},
      {{"-d", "ux.db", "t"}, &isci::SearchRequest::database, "ux.db"},
      {{"--database", "ux.db", "t"}, &isci::SearchRequest::database, "ux.db"},
      {{"--database=ux.db", "t"}, &isci::SearchRequest::database, "ux.db"},
      {{"--data=ux.db", "t"}, &isci::SearchRequest::database, "ux.db"},
      {{"t", "-d", "ux.db"}, &isci::SearchRequest::database, "ux.db"},  // as grep takes them
      {{"-S", "h;Port=1", "t"}, &isci::SearchRequest::server, "h;Port=1"},
      {{"--server=s", "t"}, &isci::SearchRequest::server, "s"},
      {{"-U", "op", "t"}, &isci::SearchRequest::user, "op"},
      {{"--user=op", "t"}, &isci::SearchRequest::user, "op"},
      {{"-tT", "t"}, &isci::SearchRequest::table, "T"},
      {{"--table", "T", "t"}, &isci::SearchRequest::table, "T"},
      {{"--memo-field", "M", "t"}, &isci::SearchRequest::memoField, "M"},
      {{"--memo=M", "t"}, &isci::SearchRequest::memoField, "M"},
      {{"--return-field=R", "t"}, &isci::SearchRequest::returnField, "R"},
      {{"--order-by", "", "t"}, &isci::SearchRequest::orderBy, ""},
      {{"--order-by=O", "t"}, &isci::SearchRequest::orderBy, "O"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    // A refused row ends the whole test here, with the parser's message, as its request would not
    // be worth comparing.
    ASSERT_EQ(options.action, Action::Search) << options.error;
    isci::SearchRequest expected = defaults("t");
    // ".*" binds more loosely than ".", so c.field is read first and then picks the member of
    // expected. For {"-tT", "t"} only the table becomes "T".
    expected.*c.field = c.value;
    EXPECT_TRUE(sameRequest(options.request, expected));
  }
}

TEST(CliOptions, TermsAndTrim) {
  isci::SearchRequest noTrim = defaults("t");
  noTrim.trimLine = false;
  // An empty second term gives the same request as no second term. After "--" nothing is an
  // option, so "-x" and "--y" become the two terms instead of usage errors.
  const struct {
    Args args;
    isci::SearchRequest request;
  } cases[] = {
      {{"a", "B"}, defaults("a", "B")},
      {{"a", ""}, defaults("a", "")},
      {{"--", "-x", "--y"}, defaults("-x", "--y")},
      {{"--no-trim", "t"}, noTrim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    EXPECT_TRUE(sameRequest(options.request, c.request));
  }
}

TEST(CliOptions, WordsAndPatterns) {
  // The terms of the -E rows must be patterns that can be read, since the parser refuses others
  // with a usage error. The last row puts its term before both options, so the rules have to hold
  // whatever the order.
  const struct {
    Args args;
    bool words;
    bool patterns;
  } cases[] = {
      {{"T"}, false, false},
      {{"-w", "T"}, true, false},
      {{"--word-regexp", "T"}, true, false},
      {{"-E", "(a|B)+"}, false, true},
      {{"-wE", "[[:alpha:]]"}, true, true},
      {{"\\W", "--extended-regexp", "-w"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    EXPECT_EQ(options.request.termRules.words, c.words);
    EXPECT_EQ(options.request.termRules.patterns, c.patterns);
  }
}

TEST(CliOptions, KeysColorHelpAndVersion) {
  // Without the option the color is Never, and the bare option means Auto. WHEN is read only after
  // "=", so in {"--color", "t"} the "t" is still the term. Help and version need no term, and -h
  // gives the help even with an unknown option after it.
  const struct {
    Args args;
    Action action;
    isci::ColorWhen color;
    bool keys;
  } cases[] = {
      {{"t"}, Action::Search, isci::ColorWhen::Never, false},
      {{"--color", "t"}, Action::Search, isci::ColorWhen::Auto, false},
      {{"--color=always", "t"}, Action::Search, isci::ColorWhen::Always, false},
      {{"--colour=never", "t"}, Action::Search, isci::ColorWhen::Never, false},
      {{"--color=auto", "-l", "t"}, Action::Search, isci::ColorWhen::Auto, true},
      {{"--keys", "t"}, Action::Search, isci::ColorWhen::Never, true},
      {{"--help"}, Action::Help, isci::ColorWhen::Never, false},
      {{"-h", "--bogus"}, Action::Help, isci::ColorWhen::Never, false},
      {{"--version"}, Action::Version, isci::ColorWhen::Never, false},
      {{"--vers"}, Action::Version, isci::ColorWhen::Never, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    // The action differs from row to row, so it is compared like the other values and a mismatch
    // does not stop the remaining rows.
    EXPECT_EQ(options.action, c.action) << options.error;
    EXPECT_EQ(options.color, c.color);
    EXPECT_EQ(options.keysOnly, c.keys);
  }
}

TEST(CliOptions, ObjectsAndEveryDatabaseNamed) {
  // Each -d adds to the list, in order and with repeats kept, while the request's database is the
  // last one given: a, b and c give the list {a, b, c} and the request "c". With no -d the list
  // stays empty and the request keeps its start-up database. The last row shows options that
  // --objects does accept, as they say nothing about a table.
  const struct {
    Args args;
    bool objects;
    std::vector<std::string> databases;
    const char* database;  // the request's, which a single search connects to
  } cases[] = {
      {{"t"}, false, {}, "msVelmora"},
      {{"--objects", "t"}, true, {}, "msVelmora"},
      {{"--obj", "-d", "a", "t"}, true, {"a"}, "a"},
      {{"-d", "a", "t", "--database=b", "-dc"}, false, {"a", "b", "c"}, "c"},
      {{"-d", "a", "-d", "a", "t"}, false, {"a", "a"}, "a"},  // as grep reads a file twice
      {{"--objects", "-S", "s", "-U", "u", "--no-trim", "t"}, true, {}, "msVelmora"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    EXPECT_EQ(options.objects, c.objects);
    EXPECT_EQ(options.databases, c.databases);
    EXPECT_EQ(options.request.database, c.database);
  }
}

TEST(CliOptions, OutputFormsAndTheMaxCountAsGrepReadsIt) {
  // No limit is an empty optional, which is not the same as the limit 0 that "-m 0" sets.
  const std::optional<std::size_t> none;
  const struct {
    Args args;
    std::string forms;  // c: count, q: quiet, j: json, s: stats
    std::optional<std::size_t> maxCount;
  } cases[] = {
      {{"t"}, "", none},
      {{"-c", "t"}, "c", none},
      {{"--count", "t"}, "c", none},
      {{"-cq", "t"}, "cq", none},
      {{"--quiet", "t"}, "q", none},
      {{"--json", "--stats", "t"}, "js", none},
      {{"-m", "2", "t"}, "", 2},
      {{"-m2", "t"}, "", 2},
      {{"--max=2", "t"}, "", 2},
      {{"-m", " +2", "t"}, "", 2},
      {{"-m", "010", "t"}, "", 10},  // decimal, as grep reads it
      {{"-m", "0", "t"}, "", 0},
      // no limit: a negative NUM, one past counting, or a later -m that says so
      {{"-m", "-1", "t"}, "", none},
      {{"-m", "99999999999999999999999", "t"}, "", none},
      {{"-m", "3", "-m", "-1", "t"}, "", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    // Every form is checked both ways: "cq" expects count and quiet to be set and json and stats
    // to be clear, and an empty string expects all four clear.
    const auto asked = [&c](char form) { return c.forms.find(form) != std::string::npos; };
    EXPECT_EQ(options.count, asked('c'));
    EXPECT_EQ(options.quiet, asked('q'));
    EXPECT_EQ(options.json, asked('j'));
    EXPECT_EQ(options.stats, asked('s'));
    // Compares presence as well as value, so in the row with "-m 3" and then "-m -1" a leftover 3
    // would fail.
    EXPECT_EQ(options.maxCount, c.maxCount);
  }
}

// -A and -B win over -C in whichever order they come, as in grep.
TEST(CliOptions, ContextLengthsAsGrepReadsThem) {
  using Size = isci::ContextSize;
  // An empty optional means that no context was asked for, which differs from the Size{0, 0} of
  // "-C 0".
  const std::optional<Size> none;
  // Size holds the lines before and then the lines after. In {"-B1", "-C3", "-B4"} the later -B
  // replaces the earlier one, giving 4 before, and the side without an option of its own takes 3
  // from -C. A length too large to count becomes the largest size_t, unlike a NUM too large for
  // -m, which lifts the limit.
  const struct {
    Args args;
    std::optional<Size> context;
  } cases[] = {
      {{"t"}, none},
      {{"-A", "2", "t"}, Size{0, 2}},
      {{"-B2", "t"}, Size{2, 0}},
      {{"--context=3", "t"}, Size{3, 3}},
      {{"-C", "0", "t"}, Size{0, 0}},
      {{"-C3", "-A1", "t"}, Size{3, 1}},
      {{"-A1", "-C3", "t"}, Size{3, 1}},
      {{"-B1", "-C3", "-B4", "t"}, Size{4, 3}},
      {{"--after=1", "--before= +2", "t"}, Size{2, 1}},
      {{"-A", "99999999999999999999999", "t"}, Size{0, std::numeric_limits<std::size_t>::max()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    EXPECT_EQ(options.context.has_value(), c.context.has_value());
    // When only one side has a context the line above has already failed, and this guard keeps the
    // empty one from being read.
    if (options.context && c.context) {
      EXPECT_EQ(options.context->before, c.context->before);
      EXPECT_EQ(options.context->after, c.context->after);
    }
  }
}

// The help's default is the one a search given no --login-timeout uses.
TEST(CliOptions, TheLoginTimeoutInWholeSeconds) {
  // 4294967295 is the most a 32-bit unsigned number holds. The next number up is refused, as the
  // table of usage errors shows.
  const struct {
    Args args;
    std::uint32_t seconds;
  } cases[] = {
      {{"t"}, isci::kDefaultLoginTimeout},  {{"--login-timeout", "3", "t"}, 3},
      {{"--login-timeout=0", "t"}, 0},      {{"--login=7", "t"}, 7},
      {{"--login-timeout", " +5", "t"}, 5}, {{"--login-timeout", "4294967295", "t"}, 4294967295u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    ASSERT_EQ(options.action, Action::Search) << options.error;
    EXPECT_EQ(options.loginTimeout, c.seconds);
  }
  // The ";" closes the number, so a default of 1 could not be matched by a printed 15.
  EXPECT_NE(isci::cliUsage("isci-cli")
                .find("(default " + std::to_string(isci::kDefaultLoginTimeout) + ";"),
            std::string::npos);
}

// Messages are compared whole, so any change of wording in the parser has to be repeated here.
// That also shows that a password given as an argument is not echoed.
TEST(CliOptions, UsageErrorsSayWhatWasWrongAsGrepWordsIt) {
  // -m is grep's now; a NUM that is no number may be a column named as before.
  const char* const kMemoFieldHint =
      "-m is no longer short for --memo-field; give --memo-field=FIELD";
  // A row without a third value expects an empty hint, so a hint given where none belongs fails
  // too. "--co" fits options that differ and is refused, but "--col" fits only the two spellings
  // of one option and is taken as "--color". In {"--ret", "R"} the R is used up as the option's
  // value, which leaves no term. Conflicts with --objects are found in either order and even for
  // an empty value. The last row's pattern is refused though "--extended" follows it, so terms are
  // read as patterns only once all options are known.
  const struct {
    Args args;
    const char* error;
    const char* hint = "";
  } cases[] = {
      {{}, "TERM1 is missing"},
      {{"a", "b", "c"}, "too many terms: at most TERM1 and TERM2"},
      {{"--bogus", "t"}, "unrecognized option '--bogus'"},
      {{"-x", "t"}, "invalid option -- 'x'"},
      {{"-lx", "t"}, "invalid option -- 'x'"},
      {{"-t"}, "option requires an argument -- 't'"},
      {{"t", "--table"}, "option '--table' requires an argument"},
      {{"--col=x", "t"}, "invalid argument 'x' for '--color' (always, never or auto)"},
      {{"--co", "t"},
       "option '--co' is ambiguous; possibilities: '--color' '--colour' '--count' '--context'"},
      {{"--m=1", "t"}, "option '--m' is ambiguous; possibilities: '--memo-field' '--max-count'"},
      {{"--cou=1", "t"}, "option '--count' doesn't allow an argument"},
      {{"-A", "x", "t"}, "x: invalid context length argument"},
      {{"-C", "-1", "t"}, "-1: invalid context length argument"},
      {{"--before-context=", "t"}, ": invalid context length argument"},
      {{"-B2x", "t"}, "2x: invalid context length argument"},
      {{"t", "-B"}, "option requires an argument -- 'B'"},
      {{"--json", "-c", "t"}, "--json cannot be combined with -c (--count)"},
      {{"-l", "--json", "t"}, "--json cannot be combined with -l (--keys)"},
      {{"--no-trim=yes", "t"}, "option '--no-trim' doesn't allow an argument"},
      {{"--keys=1", "t"}, "option '--keys' doesn't allow an argument"},
      {{"--ret", "R"}, "TERM1 is missing"},
      // grep's letters, which the search's own fields gave up
      {{"-m", "M", "t"}, "invalid max count", kMemoFieldHint},
      {{"t", "-m"}, "option requires an argument -- 'm'"},
      {{"-m", "", "t"}, "invalid max count", kMemoFieldHint},
      {{"-m1x", "t"}, "invalid max count", kMemoFieldHint},
      {{"--max-count=0x2", "t"}, "invalid max count", kMemoFieldHint},
      {{"-lrR", "t"},
       "invalid option -- 'r'",
       "-r is no longer short for --return-field; give --return-field=EXPR"},
      {{"t", "-o", ""},
       "invalid option -- 'o'",
       "-o is no longer short for --order-by; give --order-by=LIST"},
      {{"-P", "secret", "t"}, "the password is read from ISCI_PASSWORD, never from an argument"},
      {{"-Psecret", "t"}, "the password is read from ISCI_PASSWORD, never from an argument"},
      {{"--password=secret", "t"},
       "the password is read from ISCI_PASSWORD, never from an argument"},
      {{"--pass", "t"}, "the password is read from ISCI_PASSWORD, never from an argument"},
      // what --objects reads is fixed, so an option that names the table is a mistake
      {{"--objects", "-t", "T", "t"}, "option '--table' cannot be used with '--objects'"},
      {{"--memo=M", "t", "--objects"}, "option '--memo-field' cannot be used with '--objects'"},
      {{"--objects", "--return-field=R", "t"},
       "option '--return-field' cannot be used with '--objects'"},
      {{"--objects", "--order-by", "", "t"}, "option '--order-by' cannot be used with '--objects'"},
      // seconds from 0 to what ODBC carries
      {{"--login-timeout", "-1", "t"},
       "invalid login timeout '-1': give a number of seconds, 0 for no limit"},
      {{"--login-timeout=1.5", "t"},
       "invalid login timeout '1.5': give a number of seconds, 0 for no limit"},
      {{"--login-timeout=", "t"},
       "invalid login timeout '': give a number of seconds, 0 for no limit"},
      {{"--login-timeout", "4294967296", "t"},
       "invalid login timeout '4294967296': give a number of seconds, 0 for no limit"},
      {{"t", "--login-timeout"}, "option '--login-timeout' requires an argument"},
      // a pattern that cannot be read, in RE2's words, before anything connects
      {{"-E", "a(", "t"}, "invalid pattern TERM1 \"a(\": missing ): a("},
      {{"t", "[z-a]", "--extended"},
       "invalid pattern TERM2 \"[z-a]\": invalid character class range: z-a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const isci::CliOptions options = isci::parseCliOptions(c.args);
    EXPECT_EQ(options.action, Action::UsageError);
    EXPECT_EQ(options.error, c.error);
    EXPECT_EQ(options.hint, c.hint);
  }
}

// Every default the help shows is the one a search given no such option uses: giving each
// option its shown default changes nothing.
TEST(CliOptions, HelpShowsTheDefaultsASearchUses) {
  const std::string usage = isci::cliUsage("isci-cli");
  // Searching backwards from position 0 can match only there, so this asks whether the text starts
  // with the usage line.
  EXPECT_EQ(usage.rfind("Usage: isci-cli [OPTION]... [--] TERM1 [TERM2]\n", 0), 0u);
  std::vector<std::string> withDefaults;
  const std::string marker = "(default \"";
  // The quote in the marker limits the loop to text defaults. The login timeout's default is
  // printed without quotes and is checked in its own test.
  for (std::size_t at = usage.find(marker); at != std::string::npos;
       at = usage.find(marker, at + 1)) {
    // The nearest "--" before the default is taken as its option, so an entry's description must
    // not mention another long option ahead of its default. For the server's entry the name runs
    // from "--server" up to the "=", the value is what stands between the quotes, and the argument
    // becomes "--server=(local)".
    const std::size_t name = usage.rfind("--", at);
    const std::size_t nameEnd = usage.find_first_of("=[ ", name);
    const std::size_t value = at + marker.size();
    withDefaults.push_back(usage.substr(name, nameEnd - name) + "=" +
                           usage.substr(value, usage.find('"', value) - value));
  }
  // Without this count, a help text the loop could not read would yield no arguments and the
  // comparison below would pass for nothing. A new quoted default changes the number and needs its
  // field in the list below.
  EXPECT_EQ(withDefaults.size(), 6u) << usage;
  // Without a term the parser would report a usage error.
  withDefaults.push_back("term");
  const isci::SearchRequest shown = isci::parseCliOptions(withDefaults).request;
  const isci::SearchRequest none = isci::parseCliOptions({"term"}).request;
  for (const auto field : {&isci::SearchRequest::server, &isci::SearchRequest::database,
                           &isci::SearchRequest::table, &isci::SearchRequest::memoField,
                           &isci::SearchRequest::returnField, &isci::SearchRequest::orderBy})
    EXPECT_EQ(shown.*field, none.*field);
}

TEST(CliOptions, HelpNamesEachListedOptionInTheFormsItTakes) {
  const std::string usage = isci::cliUsage("isci-cli");
  // Each text starts with a line break, so it must open a line of the help, and its spaces fix the
  // columns. Texts that stop partway leave the rest of the description free to change.
  for (const char* line : {
           "\n  -S, --server=SERVER        server (default \"(local)\")\n",
           "\n      --memo-field=FIELD     column searched (default \"SQLExp\")\n",
           "\n      --no-trim              compare lines with their blanks; while blanks are "
           "trimmed,\n                             a term holding",
           "\n      --color[=WHEN]         highlight",
           "\n  -l, --keys                 print",
           "\n      --objects              search the definitions of the database's procedures,\n"
           "                             functions, views and triggers instead of TABLE\n",
           "\n  -d, --database=DATABASE    database (default \"msVelmora\"); given more than "
           "once,\n                             each is searched in turn\n",
           "\n  -m, --max-count=NUM        stop after NUM found lines",
           "\n  -A, --after-context=NUM    print NUM lines of the row's text after each found\n",
           "\n  -C, --context=NUM          print NUM lines before and after each found line\n",
           "\n      --json                 print JSON Lines",
           "\n      --login-timeout=SECONDS\n                             give up a login",
           "\n      --version              show the version\n",
       })
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  // The parser knows these spellings, to accept "--colour" or to answer the others with a message
  // of their own, but the help keeps silent about them. The comma in "-r," and "-o," matters, as
  // "-r" and "-o" alone also occur inside "--return-field" and "--order-by".
  for (const char* unlisted : {"-r,", "-o,", "--colour", "--password", "-P"})
    EXPECT_EQ(usage.find(unlisted), std::string::npos) << unlisted;
}

}  // namespace
