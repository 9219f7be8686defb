#pragma once

#include <string>
#include <vector>

#include "search/search_request.h"

namespace isci {

// What the command line asked for: one search, the usage text, or a usage error.
struct CliOptions {
  enum class Action { Search, Help, UsageError };
  Action action = Action::Search;
  std::string error;  // set for UsageError
  SearchRequest request;
};

// Parses the arguments after the program name; the password never comes from here.
CliOptions parseCliOptions(const std::vector<std::string>& args);

// The usage text, ending in a newline.
std::string cliUsage(const std::string& program);

}  // namespace isci
