#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the process's largest resident set
};

// Runs isci-cli with `args`, and with ISCI_PASSWORD set to `password` or removed.
CliResult runCli(const std::vector<std::string>& args, const std::optional<std::string>& password);

}  // namespace testsupport
