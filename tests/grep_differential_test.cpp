// isci-cli against GNU grep on the same texts: every row's text is written to a file named by
// its key, grep -n -i -F (-E instead of -F for patterns) runs over the files in row order, and
// isci-cli --no-trim gets the same options; each case says how grep's answer maps to ours. grep
// runs in the C locale, where -i folds the ASCII letters alone, as the search does; with -w or
// -E in a UTF-8 locale, whose letters and characters the search follows there, with terms whose
// letters are ASCII, so that its wider folding makes no difference. grep's "--" between groups
// of lines maps to ours as it is, between files as between rows.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "search/report_line.h"
#include "support/backend.h"
#include "support/backend_gate.h"
#include "support/markers.h"
#include "support/run_cli.h"

namespace {

using testsupport::backend;

// Texts that both tools cut into the same lines: LF or CR LF breaks (grep keeps the CR in the
// line, and display trimming drops it), no lone CR and no NUL, which grep would not take as a
// break or would call binary.
const std::vector<std::string> kTexts = {
    "select a.Status, b.status\nfrom Orders a\n  join OrderStatus b on b.Id = a.StatusId\n"
    "where a.Status = 'ZAPRTO'\n",
    "UPDATE Kupec\r\n   SET Status = 'ODPRTO'\r\n WHERE Id = 7\r\n\r\n-- status: done\r\n",
    "-- nothing to see\n",
    "select '\xC5\xA0ola', '\xC5\xA1ola', '\xC5\xA0OLA'\nfrom dual\n",
    "select x.[a.b], y.*\nfrom t x, u y\n\twhere\tx.a = y.a and 1=1 /* a.b */\n",
    "",
    "Status",  // no break after the last line
    "status status STATUS\nStatuses\n",
    // the edges of a word: line start and end, '_', digits, UTF-8 letters and punctuation
    "zaprto_status, status_old, [status]\nstatus\n  -- status-status statusstatus\n"
    "\xC5\xA1status status\xC5\xA1\n\xC2\xABstatus\xC2\xBB status1\na-a-a aaa\n",
};

// How grep's answer is compared with ours.
enum class Scope {
  AllRows,   // every row: the options mean the same over grep's files and our rows
  FirstRow,  // the first row alone on both sides, for options that grep applies per file (-m)
};

struct Case {
  std::vector<std::string> options;  // given to both
  std::string term;
  Scope scope = Scope::AllRows;
};

bool has(const std::vector<std::string>& options, std::string_view option) {
  for (const std::string& o : options)
    if (o == option) return true;
  return false;
}

class GrepDifferentialTest : public testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BACKEND();
    std::vector<testsupport::StoredText> rows;
    char dir[] = "/tmp/isci-grep-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      const int position = static_cast<int>(i) + 1;
      rows.push_back({"T", position, kTexts[i]});
      keys_.push_back("T-" + std::to_string(position));
      std::ofstream(file(keys_.back()), std::ios::binary) << kTexts[i];
    }
    testsupport::createStoredTexts(rows, "Texts");
  }

  void TearDown() override {
    for (const std::string& key : keys_) unlink(file(key).c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }

  std::string file(const std::string& key) const { return dir_ + "/" + key; }

  // A line of grep's output: the key its file is named by, the character after the file name
  // (':' for a found line or a count; '-' for a context line) and the rest.
  struct GrepLine {
    std::string key;
    char separator;
    std::string_view rest;
  };

  // Splits `line` by the file names grep was given, since a key may hold ':' and '-' itself.
  GrepLine split(std::string_view line) const {
    line.remove_prefix(dir_.size() + 1);
    for (const std::string& key : keys_)
      if (line.size() > key.size() && line.substr(0, key.size()) == key &&
          (line[key.size()] == ':' || line[key.size()] == '-'))
        return {key, line[key.size()], line.substr(key.size() + 1)};
    ADD_FAILURE() << "a line of grep's names no file: " << line;
    return {};
  }

  // grep's answer for `c`, in the form isci-cli prints it.
  testsupport::CliResult grepAnswer(const Case& c) const {
    const bool patterns = has(c.options, "-E");
    std::vector<std::string> args{"-n", "-i", "-H"};
    if (!patterns) args.push_back("-F");
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-e", c.term, "--"});
    const std::size_t files = c.scope == Scope::FirstRow ? 1 : keys_.size();
    for (std::size_t i = 0; i < files; ++i) args.push_back(file(keys_[i]));
    const bool utf8 = patterns || has(c.options, "-w");
    testsupport::CliResult grep =
        testsupport::runProgram("grep", args, {utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C"});

    const bool keys = has(c.options, "-l");
    const bool counts = !keys && has(c.options, "-c");
    const bool report = !keys && !counts;
    std::string ours = report ? testsupport::kBeginPrinted : "";
    std::size_t at = 0;
    for (std::size_t end; (end = grep.out.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string_view printed(grep.out.data() + at, end - at);
      if (keys) {
        ours += std::string(printed.substr(dir_.size() + 1)) + "\n";
        continue;
      }
      if (printed == isci::kGroupSeparator) {
        ours += std::string(printed) + "\n";
        continue;
      }
      // "FILE:N" for -c, "FILE:N:TEXT" for a found line, "FILE-N-TEXT" for a context line
      const GrepLine line = split(printed);
      if (counts) {
        if (line.rest != "0") ours += line.key + ":" + std::string(line.rest) + "\n";
        continue;
      }
      std::string_view rest = line.rest;
      const std::string_view number = rest.substr(0, rest.find(line.separator));
      rest.remove_prefix(number.size() + 1);
      const std::string bar = line.separator == ':' ? "====" : "----";
      ours += line.key + " " + bar + " Line: " + std::string(number) + " " + bar + "> " +
              std::string(isci::displayText(rest)) + "\n";
    }
    if (report) ours += testsupport::kEndPrinted;
    grep.out = ours;
    return grep;
  }

  testsupport::CliResult isciAnswer(const Case& c) const {
    const isci::SearchRequest r = backend().request();
    std::vector<std::string> args{"-S",        r.server,
                                  "-d",        r.database,
                                  "--no-trim", "--return-field=" + backend().keyExpression()};
    if (c.scope == Scope::FirstRow)
      args.insert(args.end(), {"-t", "Texts where Poz = 1"});
    else
      args.insert(args.end(), {"-t", "Texts"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--", c.term});
    return testsupport::runCli(args, r.password);
  }

  std::string dir_;
  std::vector<std::string> keys_;
};

TEST_F(GrepDifferentialTest, FindsTheLinesGrepFinds) {
  const std::vector<std::string> terms = {
      "status",    "STATUS",  "where a", "a.b", "[a.b]", "\xC5\xA1ola", "\xC5\xA0OLA",
      "\twhere\t", "zaprto'", "-- ",     " ",   "1=1",   "statuses",    "nowhere"};
  std::vector<Case> cases;
  for (const std::string& term : terms) {
    cases.push_back({{}, term});
    cases.push_back({{"-c"}, term});
  }
  // grep counts -m per file, ours over the whole search: one row makes them the same.
  for (const char* term : {"status", "a", "nowhere"}) {
    cases.push_back({{"-m", "1"}, term, Scope::FirstRow});
    cases.push_back({{"-m", "2"}, term, Scope::FirstRow});
    cases.push_back({{"-c", "-m", "2"}, term, Scope::FirstRow});
  }
  // Context: groups that meet, overlap or lie apart, in a row and across rows, with found lines
  // inside another's context; -A/-B win over -C; -A 0 sets groups apart alone; -c and -l leave
  // context out; after -m's last found line its after-context still comes, found lines in it
  // shown as context.
  const std::vector<std::vector<std::string>> contexts = {
      {"-A", "1"}, {"-B", "1"},        {"-C", "1"}, {"-C", "2"},       {"-B", "3", "-A", "0"},
      {"-A", "0"}, {"-A2", "-C", "0"}, {"-C", "9"}, {"-c", "-C", "1"}, {"-l", "-B", "2"}};
  for (const char* term : {"status", "a", "where", "from", "nowhere"})
    for (const std::vector<std::string>& options : contexts) cases.push_back({options, term});
  for (const char* term : {"status", "a", "s"}) {
    cases.push_back({{"-m", "1", "-A", "2"}, term, Scope::FirstRow});
    cases.push_back({{"-m", "2", "-C", "1"}, term, Scope::FirstRow});
    cases.push_back({{"-m", "1", "-B", "1"}, term, Scope::FirstRow});
    cases.push_back({{"-c", "-m", "1", "-A", "3"}, term, Scope::FirstRow});
  }
  for (const char* term : {"status", "a", "a.b", "a-a", "aa", "ola", "where", "-- ", "1=1"}) {
    cases.push_back({{"-w"}, term});
    cases.push_back({{"-w", "-c"}, term});
  }
  // The pattern syntax both read alike (see the manual page for where they part).
  for (const char* term :
       {"stat(us|e)", "^ *where", "status$", "[[:digit:]]=[0-9]", "'.ola'", "[^a-z ]ola",
        "a\\.b|kupec", "STATUS|Kupec", "x\\.\\[a", "\\Wstatus\\W", "\\wola", "[[:alpha:]_]+ = '",
        "(st|at)+us", "a{2,}", "[]a.]b", "s.*s"}) {
    cases.push_back({{"-E"}, term});
    cases.push_back({{"-E", "-c"}, term});
  }
  for (const char* term : {"stat(us)?", "a|status", "s.*s", "a-a|aaa", "[[:alpha:]]+tus"})
    cases.push_back({{"-w", "-E"}, term});
  cases.push_back({{"-w", "-E", "-m", "1"}, "status", Scope::FirstRow});
  // Context around words and patterns.
  cases.push_back({{"-w", "-C", "1"}, "status"});
  cases.push_back({{"-w", "-c", "-A", "2"}, "a"});
  cases.push_back({{"-E", "-B", "2", "-A", "1"}, "stat(us|e)|kupec"});
  cases.push_back({{"-w", "-E", "-m", "1", "-A", "1"}, "a|status", Scope::FirstRow});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options) + " " + c.term +
                 (c.scope == Scope::FirstRow ? " (first row)" : ""));
    const testsupport::CliResult grep = grepAnswer(c);
    ASSERT_LT(grep.status, 2) << grep.err;
    const testsupport::CliResult ours = isciAnswer(c);
    EXPECT_EQ(ours.out, grep.out);
    EXPECT_EQ(ours.status, grep.status);
    EXPECT_EQ(ours.err, "");
  }
}

}  // namespace
