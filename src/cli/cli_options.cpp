#include "cli/cli_options.h"

#include <utility>

namespace isci {

namespace {

struct ValueOption {
  const char* shortName;
  const char* longName;
  std::string SearchRequest::*field;
};

constexpr ValueOption kValueOptions[] = {
    {"-S", "--server", &SearchRequest::server},
    {"-d", "--database", &SearchRequest::database},
    {"-U", "--user", &SearchRequest::user},
    {"-t", "--table", &SearchRequest::table},
    {"-m", "--memo-field", &SearchRequest::memoField},
    {"-r", "--return-field", &SearchRequest::returnField},
    {"-o", "--order-by", &SearchRequest::orderBy},
};

CliOptions usageError(std::string message) {
  CliOptions options;
  options.action = CliOptions::Action::UsageError;
  options.error = std::move(message);
  return options;
}

// Finds the option `arg` names, in "-S", "--server" or "--server=VALUE" form.
const ValueOption* findValueOption(const std::string& arg, std::string* inlineValue,
                                   bool* hasInlineValue) {
  *hasInlineValue = false;
  for (const ValueOption& option : kValueOptions) {
    if (arg == option.shortName || arg == option.longName) return &option;
    const std::string prefix = std::string(option.longName) + "=";
    if (arg.compare(0, prefix.size(), prefix) == 0) {
      *inlineValue = arg.substr(prefix.size());
      *hasInlineValue = true;
      return &option;
    }
  }
  return nullptr;
}

}  // namespace

CliOptions parseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  options.request = startUpRequest();
  std::vector<std::string> terms;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      terms.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.action = CliOptions::Action::Help;
      return options;
    } else if (arg == "--no-trim") {
      options.request.trimLine = false;
    } else if (arg == "--password" || arg.compare(0, 11, "--password=") == 0 || arg == "-P") {
      return usageError("the password is read from ISCI_PASSWORD, never from an argument");
    } else {
      std::string value;
      bool hasInlineValue = false;
      const ValueOption* option = findValueOption(arg, &value, &hasInlineValue);
      if (!option) return usageError("unknown option " + arg);
      if (!hasInlineValue) {
        if (i + 1 >= args.size()) return usageError("option " + arg + " needs a value");
        value = args[++i];
      }
      options.request.*(option->field) = value;
    }
  }
  if (terms.empty()) return usageError("TERM1 is missing");
  if (terms.size() > 2) return usageError("too many terms: at most TERM1 and TERM2");
  options.request.condition1 = terms[0];
  if (terms.size() == 2) options.request.condition2 = terms[1];
  return options;
}

std::string cliUsage(const std::string& program) {
  return "Usage: " + program +
         " [-S SERVER] [-d DATABASE] [-U USER] [-t TABLE] [-m MEMO_FIELD]\n"
         "       [-r RETURN_FIELD] [-o ORDER_BY] [--no-trim] [--] TERM1 [TERM2]\n"
         "\n"
         "Searches the text column MEMO_FIELD of TABLE line by line and prints every line that\n"
         "holds TERM1 (and TERM2 when given), prefixed by RETURN_FIELD and the line number.\n"
         "\n"
         "  -S, --server SERVER        server (default \"(local)\")\n"
         "  -d, --database DATABASE    database (default \"msVelmora\")\n"
         "  -U, --user USER            login name (default: none)\n"
         "  -t, --table TABLE          table or FROM text (default \"RunSQLPost\")\n"
         "  -m, --memo-field FIELD     column searched (default \"SQLExp\")\n"
         "  -r, --return-field EXPR    row key (default \"Kljuc + '-' + Cast(Poz as VarChar(4)) "
         "as Polje\")\n"
         "  -o, --order-by LIST        ORDER BY list (default \"Kljuc, Poz\"; '' for none)\n"
         "      --no-trim              compare lines with their blanks\n"
         "  -h, --help                 show this text\n"
         "\n"
         "The password is taken from the environment variable ISCI_PASSWORD.\n"
         "Exit status: 0 when a line was reported, 1 when none was, 2 on error.\n";
}

}  // namespace isci
