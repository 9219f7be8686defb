#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The ODBC calls recorded in a unixODBC trace file, in order, one string each: the function
// name followed by the detail that tells calls apart (attribute, option, handle type, column),
// e.g. "SQLGetConnectAttr SQL_ATTR_ODBC_CURSORS" or "SQLFreeStmt 0".
std::vector<std::string> tracedCalls(const std::string& traceFile);

// The handle releases and disconnects among the calls of a trace file, in order.
std::vector<std::string> tracedReleases(const std::string& traceFile);

// The releases when a window or program that has searched ends: the statement, then the
// connection, then the environment.
inline const std::vector<std::string> kReleasesAtEnd = {"SQLFreeHandle 3", "SQLDisconnect",
                                                        "SQLFreeHandle 2", "SQLFreeHandle 1"};

// The file named by ISCI_TRACE_FILE, emptied so that only what follows is read.
std::string freshTraceFile();

}  // namespace testsupport
