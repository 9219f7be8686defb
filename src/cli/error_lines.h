#pragma once

#include <exception>
#include <string>
#include <vector>

namespace isci {

// The lines standard error shows for a failed search: the message as the window's error box
// shows it, then the text of every further diagnostic record the driver gave, which often says
// what the first one only sums up (a login refused, and the database it could not open).
std::vector<std::string> errorLines(const std::exception& error);

}  // namespace isci
