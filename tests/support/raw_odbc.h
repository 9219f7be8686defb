#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Runs each statement on a fresh connection made with `connectionString`, straight through
// the driver manager; fixtures are built this way so that the code under test plays no part.
void rawExec(const std::string& connectionString, const std::vector<std::string>& statements);

}  // namespace testsupport
