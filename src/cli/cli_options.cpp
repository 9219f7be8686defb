#include "cli/cli_options.h"

#include <getopt.h>

#include <cstring>

#include "search/start_up.h"

namespace isci {

namespace {

// Values of the long options that have no short form.
enum : int { kNoTrim = 256, kColor, kVersion };

constexpr char kShortOptions[] = ":S:d:U:t:m:r:o:lhP::";

constexpr option kLongOptions[] = {
    {"server", required_argument, nullptr, 'S'},
    {"database", required_argument, nullptr, 'd'},
    {"user", required_argument, nullptr, 'U'},
    {"table", required_argument, nullptr, 't'},
    {"memo-field", required_argument, nullptr, 'm'},
    {"return-field", required_argument, nullptr, 'r'},
    {"order-by", required_argument, nullptr, 'o'},
    {"no-trim", no_argument, nullptr, kNoTrim},
    {"color", optional_argument, nullptr, kColor},
    {"colour", optional_argument, nullptr, kColor},
    {"keys", no_argument, nullptr, 'l'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    // Known only so that it can be refused with a reason.
    {"password", optional_argument, nullptr, 'P'},
    {nullptr, 0, nullptr, 0},
};

// The options that set one text of the request, by their letter.
constexpr struct {
  int letter;
  std::string SearchRequest::*field;
} kValueOptions[] = {
    {'S', &SearchRequest::server},    {'d', &SearchRequest::database},
    {'U', &SearchRequest::user},      {'t', &SearchRequest::table},
    {'m', &SearchRequest::memoField}, {'r', &SearchRequest::returnField},
    {'o', &SearchRequest::orderBy},
};

std::string SearchRequest::*valueField(int letter) {
  for (const auto& option : kValueOptions)
    if (option.letter == letter) return option.field;
  return nullptr;
}

CliOptions usageError(std::string message) {
  CliOptions options;
  options.action = CliOptions::Action::UsageError;
  options.error = std::move(message);
  return options;
}

// The long option that `arg` ("--name" or "--name=value") names whole or by a prefix, if any;
// no two of ours share a prefix but "color" and "colour", which are one option.
const option* longOptionFor(std::string_view arg) {
  const std::string_view name = arg.substr(2, arg.find('=') - 2);
  for (const option* o = kLongOptions; o->name; ++o)
    if (std::string_view(o->name).substr(0, name.size()) == name) return o;
  return nullptr;
}

std::string quote(std::string_view text) {
  std::string out = "'";
  out += text;
  out += '\'';
  return out;
}

// Says what was wrong with the option that getopt_long refused with `result` and `letter`
// (its optopt), as grep words it. `arg` is the argument it last passed over, which is the
// refused one for a long option and for a missing value.
std::string refusal(int result, int letter, std::string_view arg) {
  // Unknown long options leave no letter, ours without a short form are above 255, and a known
  // letter refused can only be its long form given a value it does not take.
  const bool isLong =
      result == ':' ? arg.substr(0, 2) == "--"
                    : letter == 0 || letter > 255 || std::strchr("SdUtmrolhP", letter) != nullptr;
  const std::string quoted = quote(arg.substr(0, arg.find('=')));
  const std::string shortName = quote(std::string(1, static_cast<char>(letter)));
  if (result == ':')
    return isLong ? "option " + quoted + " requires an argument"
                  : "option requires an argument -- " + shortName;
  if (!isLong) return "invalid option -- " + shortName;
  const option* named = longOptionFor(arg);
  if (named && named->has_arg == no_argument)
    return "option '--" + std::string(named->name) + "' doesn't allow an argument";
  return "unrecognized option " + quoted;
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

// Quoted for the help text, so that an empty default or one with blanks reads as it is.
std::string shown(const std::string& value) { return "\"" + value + "\""; }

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
  for (;;) {
    const int result = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (result == -1) break;
    if (std::string SearchRequest::*field = valueField(result)) {
      options.request.*field = optarg;
      continue;
    }
    switch (result) {
      case kNoTrim:
        options.request.trimLine = false;
        break;
      case 'l':
        options.keysOnly = true;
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
        return usageError(refusal(result, optopt, argv[optind - 1]));
    }
  }
  const int terms = argc - optind;
  if (terms == 0) return usageError("TERM1 is missing");
  if (terms > 2) return usageError("too many terms: at most TERM1 and TERM2");
  options.request.condition1 = argv[optind];
  if (terms == 2) options.request.condition2 = argv[optind + 1];
  return options;
}

std::string cliUsage(std::string_view program) {
  const SearchRequest d = startUpRequest();
  const struct {
    const char* option;
    std::string text;
  } options[] = {
      {"-S, --server=SERVER", "server (default " + shown(d.server) + ")"},
      {"-d, --database=DATABASE", "database (default " + shown(d.database) + ")"},
      {"-U, --user=USER", "login name (default: none)"},
      {"-t, --table=TABLE", "table or FROM text (default " + shown(d.table) + ")"},
      {"-m, --memo-field=FIELD", "column searched (default " + shown(d.memoField) + ")"},
      {"-r, --return-field=EXPR", "row key (default " + shown(d.returnField) + ")"},
      {"-o, --order-by=LIST", "ORDER BY list (default " + shown(d.orderBy) + "; '' for none)"},
      {"    --no-trim",
       "compare lines with their blanks; while blanks are trimmed,\n"
       "a term holding a blank never matches"},
      {"    --color[=WHEN]",
       "highlight the found terms, keys and line numbers;\n"
       "WHEN is always, never or auto (the default: only on\n"
       "a terminal, and not with NO_COLOR set)"},
      {"-l, --keys", "print each matching row's key once, without markers"},
      {"-h, --help", "show this text"},
      {"    --version", "show the version"},
  };
  std::string usage = "Usage: " + std::string(program) + " [OPTION]... [--] TERM1 [TERM2]\n";
  usage +=
      "Searches the text column MEMO_FIELD of TABLE line by line and prints every line that\n"
      "holds TERM1 (and TERM2 when given), prefixed by RETURN_FIELD and the line number.\n\n";
  constexpr std::size_t kTextColumn = 29;
  for (const auto& o : options) {
    std::string line = "  " + std::string(o.option);
    line.resize(kTextColumn, ' ');
    std::string text = o.text;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      text.insert(at + 1, kTextColumn, ' ');
    usage += line + text + "\n";
  }
  usage +=
      "\nThe password is taken from the environment variable ISCI_PASSWORD.\n"
      "Exit status: 0 when a line was reported, 1 when none was, 2 on error; 130, 143 or 129\n"
      "when SIGINT, SIGTERM or SIGHUP interrupted the search.\n";
  return usage;
}

std::string cliVersion(std::string_view program) {
  return std::string(program) + " " + ISCI_VERSION + "\n";
}

}  // namespace isci
