#pragma once

#include <string>
#include <string_view>

namespace isci {

// Returns the message as an error box shows it: a period is appended when the message is
// not empty and its last byte sorts after '.', so ".", ")", "'", "!" or a blank stay as they are.
std::string withClosingPeriod(std::string_view message);

}  // namespace isci
