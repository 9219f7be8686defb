#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Runs each statement on a fresh connection made with `connectionString`, straight through
// the driver manager; fixtures are built this way so that the code under test plays no part.
void rawExec(const std::string& connectionString, const std::vector<std::string>& statements);

// Runs one statement with text parameters bound to its "?" markers, byte for byte; an empty
// optional binds NULL. Lets fixtures hold any bytes, breaks and NULs included.
void rawExecWithTexts(const std::string& connectionString, const std::string& sql,
                      const std::vector<std::optional<std::string>>& texts);

// Runs one query and returns the text of the first column of its first row, or nothing when
// it returns no row or a NULL there.
std::optional<std::string> rawScalar(const std::string& connectionString, const std::string& sql);

}  // namespace testsupport
