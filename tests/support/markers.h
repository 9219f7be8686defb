#pragma once

#include <string>

#include "search/report_line.h"

namespace testsupport {

// The two marker lines as a report holds them, and as isci-cli prints them.
inline const std::string kBegin(isci::kBeginMarker);
inline const std::string kEnd(isci::kEndMarker);
inline const std::string kBeginPrinted = kBegin + "\n";
inline const std::string kEndPrinted = kEnd + "\n";

}  // namespace testsupport
