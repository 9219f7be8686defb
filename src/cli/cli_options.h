#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/search_io.h"
#include "search/search_request.h"

namespace isci {

// The seconds a login waits for the server's answer unless --login-timeout says.
inline constexpr std::uint32_t kDefaultLoginTimeout = 15;

// When the command line highlights the found terms.
enum class ColorWhen { Never, Always, Auto };

// What the command line asked for: one search, the help, the version, or a usage error.
struct CliOptions {
  enum class Action { Search, Help, Version, UsageError };
  Action action = Action::Search;
  std::string error;  // for UsageError: what was wrong, in one line
  std::string hint;   // for UsageError: a line saying what to give instead, when we know it
  SearchRequest request;
  ColorWhen color = ColorWhen::Never;
  bool keysOnly = false;  // print each matching row's key once instead of the report
  bool objects = false;   // search the stored objects' definitions instead of the table
  std::vector<std::string> databases;  // every database named, in order; none: the default
  bool count = false;  // print each matching row's key and number of found lines instead
  bool quiet = false;  // print nothing and stop at the first found line
  bool json = false;   // print JSON messages instead of the report
  bool stats = false;  // print the whole search's numbers after the output
  // The found lines after which the search stops, in all rows together; none: no limit.
  std::optional<std::size_t> maxCount;
  // The lines shown around each found line, when -A, -B or -C was given (even as 0, which
  // still sets groups apart); none: no context.
  std::optional<ContextSize> context;
  // The seconds each login may wait for the server's answer; 0: no limit.
  std::uint32_t loginTimeout = kDefaultLoginTimeout;
};

// Parses the arguments after the program name as grep parses its own: options and terms in
// any order, "--" ending the options, "-dFILE", "--database=FILE" and unambiguous prefixes of
// long options. The password never comes from here.
CliOptions parseCliOptions(const std::vector<std::string>& args);

// The help text, ending in a newline; the defaults shown are the window's start-up values.
std::string cliUsage(std::string_view program);

// The version line, ending in a newline.
std::string cliVersion(std::string_view program);

}  // namespace isci
