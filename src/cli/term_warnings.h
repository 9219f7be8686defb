#pragma once

#include <string>
#include <vector>

#include "search/search_request.h"

namespace isci {

// The warnings, one line each and without the program's name, about the terms of `request` that
// can never match as it stands: while blanks are trimmed, a term that holds a blank.
std::vector<std::string> termWarnings(const SearchRequest& request);

}  // namespace isci
