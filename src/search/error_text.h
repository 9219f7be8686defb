#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace isci {

// Returns the message as an error box shows it: a period is appended when the message is
// not empty and its last byte sorts after '.', so ".", ")", "'", "!" or a blank stay as they are.
std::string withClosingPeriod(std::string_view message);

// The lines a failed search is told in: its message as the error box shows it, then every
// further message the database gave, which often says what the first only sums up (a login
// refused, and the database it could not open), each with the same closing period.
std::vector<std::string> errorLines(const std::exception& error);

}  // namespace isci
