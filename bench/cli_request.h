#pragma once

#include <optional>

#include "search/search_request.h"

namespace bench {

// Reads a search request as isci-cli does: the arguments from argv[first] on, the password from
// ISCI_PASSWORD. Says why on standard error, under `tool`'s name, and returns nothing when
// the arguments are not a search.
std::optional<isci::SearchRequest> cliRequest(int argc, char** argv, int first, const char* tool);

}  // namespace bench
