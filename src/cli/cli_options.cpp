#include "cli/cli_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "search/ere_pattern.h"
#include "search/search_term.h"
#include "search/start_up.h"

namespace isci {

namespace {

// Codes of the options that have no short form, above every letter.
enum : int {
  kMemoField = 256,
  kReturnField,
  kOrderBy,
  kNoTrim,
  kColor,
  kVersion,
  kObjects,
  kJson,
  kStats,
  kLoginTimeout
};

// One command-line option: the getopt strings, the request's texts, the help and the refusals
// are all made from this table, so that an option is added here and in what it does alone.
struct OptionEntry {
  int code;               // its short letter, or one of the codes above when it has none
  const char* name;       // its long name
  int argument;           // no_argument, required_argument or optional_argument
  const char* valueName;  // the value's name in the help
  std::string SearchRequest::*field;  // the request's text that the value sets, if any
  const char* help;       // its line in the help, "{}" standing for the default; none: not listed
  char formerLetter = 0;  // the short form it had until grep's meaning of that letter took over
};

constexpr OptionEntry kOptions[] = {
    {'S', "server", required_argument, "SERVER", &SearchRequest::server, "server (default {})"},
    {'d', "database", required_argument, "DATABASE", &SearchRequest::database,
     "database (default {}); given more than once,\n"
     "each is searched in turn"},
    {'U', "user", required_argument, "USER", &SearchRequest::user, "login name (default: none)"},
    {'t', "table", required_argument, "TABLE", &SearchRequest::table,
     "table or FROM text (default {})"},
    {kMemoField, "memo-field", required_argument, "FIELD", &SearchRequest::memoField,
     "column searched (default {})", 'm'},
    {kReturnField, "return-field", required_argument, "EXPR", &SearchRequest::returnField,
     "row key (default {})", 'r'},
    {kOrderBy, "order-by", required_argument, "LIST", &SearchRequest::orderBy,
     "ORDER BY list (default {}; '' for none)", 'o'},
    {kNoTrim, "no-trim", no_argument, nullptr, nullptr,
     "compare lines with their blanks; while blanks are trimmed,\n"
     "a term holding a blank never matches"},
    {kColor, "color", optional_argument, "WHEN", nullptr,
     "highlight the found terms, keys and line numbers;\n"
     "WHEN is always, never or auto (the default: only on\n"
     "a terminal, and not with NO_COLOR set)"},
    {kColor, "colour", optional_argument, "WHEN", nullptr, nullptr},
    {kObjects, "objects", no_argument, nullptr, nullptr,
     "search the definitions of the database's procedures,\n"
     "functions, views and triggers instead of TABLE"},
    {'w', "word-regexp", no_argument, nullptr, nullptr,
     "find the terms only as whole words: with no letter,\n"
     "digit or _ beside them"},
    {'E', "extended-regexp", no_argument, nullptr, nullptr,
     "read the terms as POSIX extended regular expressions"},
    {'l', "keys", no_argument, nullptr, nullptr,
     "print each matching row's key once, without markers"},
    {'c', "count", no_argument, nullptr, nullptr,
     "print each matching row's key and its number of\n"
     "found lines, as KEY:N, without markers"},
    {'q', "quiet", no_argument, nullptr, nullptr, "print nothing; stop at the first found line"},
    {'m', "max-count", required_argument, "NUM", nullptr,
     "stop after NUM found lines, counted over all rows"},
    {'A', "after-context", required_argument, "NUM", nullptr,
     "print NUM lines of the row's text after each found\n"
     "line, as KEY ---- Line: N ----> TEXT"},
    {'B', "before-context", required_argument, "NUM", nullptr,
     "print NUM lines of the row's text before each found\n"
     "line"},
    {'C', "context", required_argument, "NUM", nullptr,
     "print NUM lines before and after each found line\n"
     "(-A and -B win over it); groups of lines that do\n"
     "not follow each other are set apart by --"},
    {kJson, "json", no_argument, nullptr, nullptr,
     "print JSON Lines: begin, match, context and end for\n"
     "each matching row, and a summary"},
    {kStats, "stats", no_argument, nullptr, nullptr,
     "after the output, print the numbers of found lines,\n"
     "matching rows and rows read, and the seconds taken"},
    {kLoginTimeout, "login-timeout", required_argument, "SECONDS", nullptr,
     "give up a login that the server has not answered\n"
     "in SECONDS (default 15; 0: wait for ever)"},
    {'h', "help", no_argument, nullptr, nullptr, "show this text"},
    {kVersion, "version", no_argument, nullptr, nullptr, "show the version"},
    // Known only so that it can be refused with a reason.
    {'P', "password", optional_argument, nullptr, nullptr, nullptr},
};

constexpr bool hasShortForm(const OptionEntry& entry) { return entry.code < 256; }

// The short options as getopt_long reads them, led by ':' so that a missing value is told
// apart from an unknown letter.
const char* shortOptions() {
  static const std::string letters = [] {
    std::string out = ":";
    for (const OptionEntry& entry : kOptions) {
      if (!hasShortForm(entry)) continue;
      out += static_cast<char>(entry.code);
      if (entry.argument != no_argument) out += ':';
      if (entry.argument == optional_argument) out += ':';
    }
    return out;
  }();
  return letters.c_str();
}

// The long options as getopt_long reads them, ending in the empty entry it looks for.
const option* longOptions() {
  static const std::vector<option> options = [] {
    std::vector<option> out;
    for (const OptionEntry& entry : kOptions)
      out.push_back({entry.name, entry.argument, nullptr, entry.code});
    out.push_back({nullptr, 0, nullptr, 0});
    return out;
  }();
  return options.data();
}

// True for the options that say which table a search reads, which --objects replaces.
bool namesTheTable(int code) {
  return code == 't' || code == kMemoField || code == kReturnField || code == kOrderBy;
}

const OptionEntry* entryFor(int code) {
  for (const OptionEntry& entry : kOptions)
    if (entry.code == code) return &entry;
  return nullptr;
}

CliOptions usageError(std::string message) {
  CliOptions options;
  options.action = CliOptions::Action::UsageError;
  options.error = std::move(message);
  return options;
}

// The name that `arg` ("--name" or "--name=value") gives, whole or shortened.
std::string_view longName(std::string_view arg) { return arg.substr(2, arg.find('=') - 2); }

bool begins(std::string_view name, std::string_view prefix) {
  return name.substr(0, prefix.size()) == prefix;
}

// The first long option that `arg` names whole or by a prefix, if any.
const OptionEntry* longOptionFor(std::string_view arg) {
  for (const OptionEntry& entry : kOptions)
    if (begins(entry.name, longName(arg))) return &entry;
  return nullptr;
}

// The options that `arg` could stand for, as getopt_long lists them (" '--color' '--count'"),
// when it names none whole and more than one option by its prefix ("color" and "colour" being
// one option); otherwise empty.
std::string ambiguity(std::string_view arg) {
  const std::string_view name = longName(arg);
  std::string names;
  bool several = false;
  const OptionEntry* first = nullptr;
  for (const OptionEntry& entry : kOptions) {
    if (entry.name == name) return "";
    if (!begins(entry.name, name)) continue;
    if (!first) first = &entry;
    several = several || entry.code != first->code;
    names += " '--" + std::string(entry.name) + "'";
  }
  return several ? names : "";
}

std::string quote(std::string_view text) {
  std::string out = "'";
  out += text;
  out += '\'';
  return out;
}

// The line that names the long option whose short form `letter` (not 0) was, if it was one.
std::string formerLetterHint(int letter) {
  for (const OptionEntry& entry : kOptions)
    if (entry.formerLetter == letter)
      return std::string("-") + entry.formerLetter + " is no longer short for --" + entry.name +
             "; give --" + entry.name + "=" + entry.valueName;
  return "";
}

// The usage error for the option that getopt_long refused with `result` and `letter` (its
// optopt), worded as grep words it. `arg` is the argument it last passed over, which is the
// refused one for a long option and for a missing value.
CliOptions refusal(int result, int letter, std::string_view arg) {
  // Unknown long options leave no letter, and an option of ours refused can only be its long
  // form given a value it does not take.
  const bool isLong =
      result == ':' ? arg.substr(0, 2) == "--" : letter == 0 || entryFor(letter) != nullptr;
  const std::string quoted = quote(arg.substr(0, arg.find('=')));
  const std::string shortName = quote(std::string(1, static_cast<char>(letter)));
  if (result == ':')
    return usageError(isLong ? "option " + quoted + " requires an argument"
                             : "option requires an argument -- " + shortName);
  if (!isLong) {
    CliOptions refused = usageError("invalid option -- " + shortName);
    refused.hint = formerLetterHint(letter);
    return refused;
  }
  if (const std::string names = ambiguity(arg); !names.empty())
    return usageError("option " + quoted + " is ambiguous; possibilities:" + names);
  const OptionEntry* named = longOptionFor(arg);
  if (named && named->argument == no_argument)
    return usageError("option '--" + std::string(named->name) + "' doesn't allow an argument");
  return usageError("unrecognized option " + quoted);
}

// Reads NUM as grep does: decimal, after blanks and a sign if any. `tooLarge` is set when the
// number is too large to count to.
bool parseGrepNumber(const char* text, long long& value, bool& tooLarge) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  tooLarge = errno == ERANGE;
  return end != text && *end == '\0';
}

// Reads -m's NUM: a negative NUM, or one too large to count to, sets no limit.
bool parseMaxCount(const char* text, std::optional<std::size_t>& maxCount) {
  long long value = 0;
  bool tooLarge = false;
  if (!parseGrepNumber(text, value, tooLarge)) return false;
  if (value < 0 || tooLarge)
    maxCount.reset();
  else
    maxCount = static_cast<std::size_t>(value);
  return true;
}

// Reads a context length: one too large to count to stands for every line; a negative NUM is
// refused.
bool parseContextLength(const char* text, std::size_t& length) {
  long long value = 0;
  bool tooLarge = false;
  if (!parseGrepNumber(text, value, tooLarge) || value < 0) return false;
  length = tooLarge ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(value);
  return true;
}

// Reads --login-timeout's SECONDS: a whole number from 0 up to what ODBC can carry.
bool parseLoginTimeout(const char* text, std::uint32_t& seconds) {
  long long value = 0;
  bool tooLarge = false;
  if (!parseGrepNumber(text, value, tooLarge) || tooLarge || value < 0 ||
      value > std::numeric_limits<std::uint32_t>::max())
    return false;
  seconds = static_cast<std::uint32_t>(value);
  return true;
}

// What is wrong with the first term that -E cannot read as a pattern, in RE2's words, or "".
std::string patternError(const SearchRequest& request) {
  if (!request.termRules.patterns) return "";
  const struct {
    const char* name;
    const std::string& term;
  } terms[] = {{"TERM1", request.condition1}, {"TERM2", request.condition2}};
  for (const auto& t : terms) {
    try {
      const SearchTerm term(t.term, request.trimLine, request.termRules);
    } catch (const PatternError& e) {
      return "invalid pattern " + std::string(t.name) + " \"" + t.term + "\": " + e.what();
    }
  }
  return "";
}

bool parseColor(const char* value, ColorWhen& color) {
  if (!value || std::strcmp(value, "auto") == 0)
    color = ColorWhen::Auto;
  else if (std::strcmp(value, "always") == 0)
    color = ColorWhen::Always;
  else if (std::strcmp(value, "never") == 0)
    color = ColorWhen::Never;
  else
    return false;
  return true;
}

// How the help names `entry`: "-S, --server=SERVER", "    --color[=WHEN]".
std::string helpName(const OptionEntry& entry) {
  std::string name = hasShortForm(entry) ? std::string("-") + static_cast<char>(entry.code) + ", "
                                         : std::string(4, ' ');
  name += "--";
  name += entry.name;
  if (entry.argument == required_argument) name.append("=").append(entry.valueName);
  if (entry.argument == optional_argument) name.append("[=").append(entry.valueName).append("]");
  return name;
}

// What the help says of `entry`, its default quoted so that an empty one or one with blanks
// reads as it is.
std::string helpText(const OptionEntry& entry, const SearchRequest& defaults) {
  std::string text = entry.help;
  if (const std::size_t at = text.find("{}"); entry.field && at != std::string::npos)
    text.replace(at, 2, "\"" + defaults.*entry.field + "\"");
  return text;
}

}  // namespace

CliOptions parseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  options.request = startUpRequest();
  options.request.condition1.clear();

  std::vector<std::string> copies{"isci-cli"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  // getopt_long keeps its place in globals: 0 makes it start afresh, and its own messages
  // are replaced by ours.
  optind = 0;
  opterr = 0;
  const OptionEntry* tableOption = nullptr;  // the last option given that names the table
  // -A and -B win over -C whatever their order, as in grep; a later one of a kind wins.
  std::optional<std::size_t> after, before, both;
  for (;;) {
    const int result = getopt_long(argc, argv.data(), shortOptions(), longOptions(), nullptr);
    if (result == -1) break;
    const OptionEntry* entry = entryFor(result);
    if (entry && entry->field) {
      options.request.*entry->field = optarg;
      if (result == 'd') options.databases.push_back(optarg);
      if (namesTheTable(result)) tableOption = entry;
      continue;
    }
    switch (result) {
      case kNoTrim:
        options.request.trimLine = false;
        break;
      case 'w':
        options.request.termRules.words = true;
        break;
      case 'E':
        options.request.termRules.patterns = true;
        break;
      case 'l':
        options.keysOnly = true;
        break;
      case kObjects:
        options.objects = true;
        break;
      case 'c':
        options.count = true;
        break;
      case 'q':
        options.quiet = true;
        break;
      case 'm':
        if (!parseMaxCount(optarg, options.maxCount)) {
          CliOptions refused = usageError("invalid max count");
          refused.hint = formerLetterHint('m');
          return refused;
        }
        break;
      case 'A':
      case 'B':
      case 'C': {
        std::size_t length = 0;
        if (!parseContextLength(optarg, length))
          return usageError(std::string(optarg) + ": invalid context length argument");
        (result == 'A' ? after : result == 'B' ? before : both) = length;
        break;
      }
      case kJson:
        options.json = true;
        break;
      case kStats:
        options.stats = true;
        break;
      case kLoginTimeout:
        if (!parseLoginTimeout(optarg, options.loginTimeout))
          return usageError("invalid login timeout '" + std::string(optarg) +
                            "': give a number of seconds, 0 for no limit");
        break;
      case kColor:
        if (!parseColor(optarg, options.color))
          return usageError("invalid argument '" + std::string(optarg) +
                            "' for '--color' (always, never or auto)");
        break;
      case 'h':
        options.action = CliOptions::Action::Help;
        return options;
      case kVersion:
        options.action = CliOptions::Action::Version;
        return options;
      case 'P':
        return usageError("the password is read from ISCI_PASSWORD, never from an argument");
      default:
        return refusal(result, optopt, argv[optind - 1]);
    }
  }
  if (after || before || both)
    options.context =
        ContextSize{before.value_or(both.value_or(0)), after.value_or(both.value_or(0))};
  if (options.objects && tableOption)
    return usageError("option '--" + std::string(tableOption->name) +
                      "' cannot be used with '--objects'");
  // Each of these prints the found lines in a form of its own.
  if (options.json && (options.keysOnly || options.count))
    return usageError(std::string("--json cannot be combined with ") +
                      (options.keysOnly ? "-l (--keys)" : "-c (--count)"));
  const int terms = argc - optind;
  if (terms == 0) return usageError("TERM1 is missing");
  if (terms > 2) return usageError("too many terms: at most TERM1 and TERM2");
  options.request.condition1 = argv[optind];
  if (terms == 2) options.request.condition2 = argv[optind + 1];
  if (const std::string error = patternError(options.request); !error.empty())
    return usageError(error);
  return options;
}

std::string cliUsage(std::string_view program) {
  std::string usage = "Usage: " + std::string(program) + " [OPTION]... [--] TERM1 [TERM2]\n";
  usage +=
      "Searches the text column MEMO_FIELD of TABLE line by line and prints every line that\n"
      "holds TERM1 (and TERM2 when given), prefixed by RETURN_FIELD and the line number.\n\n";
  constexpr std::size_t kTextColumn = 29;
  const SearchRequest defaults = startUpRequest();
  for (const OptionEntry& entry : kOptions) {
    if (!entry.help) continue;
    std::string line = "  " + helpName(entry);
    // A name that reaches the text's column has its text on the next line.
    if (line.size() >= kTextColumn) line += "\n";
    line.resize(line.back() == '\n' ? line.size() + kTextColumn : kTextColumn, ' ');
    std::string text = helpText(entry, defaults);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.insert(at + 1, kTextColumn, ' ');
    usage += line + text + "\n";
  }
  usage +=
      "\nThe password is taken from the environment variable ISCI_PASSWORD.\n"
      "Exit status: 0 when a line was found, 1 when none was, 2 on error (with -q, 0 once a\n"
      "line was found, even if an error came after); 130, 143 or 129 when SIGINT, SIGTERM\n"
      "or SIGHUP interrupted the search.\n";
  return usage;
}

std::string cliVersion(std::string_view program) {
  return std::string(program) + " " + ISCI_VERSION + "\n";
}

}  // namespace isci
