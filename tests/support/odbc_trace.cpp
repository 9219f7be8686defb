/*
 * Turns a unixODBC trace file into short call descriptions that a test can compare. A test empties
 * the file with freshTraceFile, runs the code that makes the calls, then reads them back with
 * tracedCalls or, narrowed to releases and disconnects, with tracedReleases.
 */
#include "support/odbc_trace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  const auto last = s.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Returns the value of "Key = value" lines for the keys that identify a call.
std::string detailOf(const std::string& line) {
  for (const char* key : {"Attribute = ", "Option = ", "Handle Type = ", "Column Number = "}) {
    const std::string k(key);
    if (line.compare(0, k.size(), k) == 0) return line.substr(k.size());
  }
  return {};
}

}  // namespace

std::vector<std::string> tracedCalls(const std::string& traceFile) {
  std::ifstream in(traceFile);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<std::string> calls;
  // Comparing i + 1 rather than size() - 1 keeps the unsigned count from wrapping when the file is
  // empty or cannot be opened.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // A call's entry is a header "[ODBC][pid][time][SQLName.c][line]" followed by "Entry:".
    if (lines[i].rfind("[ODBC][", 0) != 0 || trim(lines[i + 1]) != "Entry:") continue;
    std::string file = lines[i];
    // Each pass drops one leading field: "[ODBC][12][34][SQLFetch.c][56]" becomes
    // "12][34][SQLFetch.c][56]", then "34][SQLFetch.c][56]", then "SQLFetch.c][56]", and the cut
    // at ".c]" leaves "SQLFetch".
    for (int field = 0; field < 3; ++field) file = file.substr(file.find("][") + 2);
    std::string call = file.substr(0, file.find(".c]"));
    // Stopping at the next header keeps a call without a detail from taking that of a later call.
    for (size_t j = i + 2; j < lines.size() && lines[j].rfind("[ODBC][", 0) != 0; ++j) {
      const std::string detail = detailOf(trim(lines[j]));
      if (!detail.empty()) {
        call += " " + detail;
        break;
      }
    }
    calls.push_back(call);
  }
  return calls;
}

std::string freshTraceFile() {
  std::string path;
  if (const char* named = std::getenv("ISCI_TRACE_FILE")) {
    path = named;
  } else if (const char* dir = std::getenv("ODBCSYSINI")) {
    // The registration names the file in its [ODBC] section.
    std::ifstream ini(std::string(dir) + "/odbcinst.ini");
    for (std::string line; std::getline(ini, line);)
      if (line.rfind("TraceFile=", 0) == 0) path = trim(line.substr(10));
  }
  if (path.empty()) throw std::runtime_error("no trace file: set ISCI_TRACE_FILE or ODBCSYSINI");
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The unnamed stream creates or empties the file and closes it at once.
  std::ofstream(path, std::ios::trunc);
  return path;
}

std::vector<std::string> tracedReleases(const std::string& traceFile) {
  std::vector<std::string> releases;
  for (const std::string& call : tracedCalls(traceFile))
    if (call.rfind("SQLFreeHandle", 0) == 0 || call == "SQLDisconnect") releases.push_back(call);
  return releases;
}

}  // namespace testsupport
