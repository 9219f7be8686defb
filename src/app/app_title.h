#pragma once

#include <string>
#include <string_view>

namespace isci {

// Returns the application title for the executable at `path`: its file name without the
// folder, cut at the first period, every byte after the first with A-Z lower-cased.
std::string applicationTitle(std::string_view path);

}  // namespace isci
