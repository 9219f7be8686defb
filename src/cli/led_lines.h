#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace isci {

// The text standard error shows for `records`: every line of each record (a driver's message
// may hold breaks, and end in one), led by `lead` and ended by a newline; an empty line is left
// out.
std::string ledLines(std::string_view lead, const std::vector<std::string>& records);

}  // namespace isci
