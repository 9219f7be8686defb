/*
 * Passes a benchmark tool's remaining arguments to the command-line parser itself, so that equal
 * arguments mean equal searches.
 */
#include "bench/cli_request.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace bench {

std::optional<isci::SearchRequest> cliRequest(int argc, char** argv, int first, const char* tool) {
  const isci::CliOptions options =
      isci::parseCliOptions(std::vector<std::string>(argv + first, argv + argc));
  if (options.action != isci::CliOptions::Action::Search) {
    std::fprintf(stderr, "%s takes the arguments of isci-cli\n", tool);
    return std::nullopt;
  }
  isci::SearchRequest request = options.request;
  // A variable that is set but empty still replaces the password; an unset one leaves what the
  // parser gave.
  if (const char* password = std::getenv("ISCI_PASSWORD")) request.password = password;
  return request;
}

}  // namespace bench
