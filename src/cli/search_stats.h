#pragma once

#include <chrono>
#include <string>

#include "search/search_run.h"

namespace isci {

// `elapsed` in seconds with six decimals, e.g. "0.002516".
std::string secondsText(std::chrono::nanoseconds elapsed);

// What --stats prints after the output: a blank line, then the found lines, the rows that had
// any, the rows read and the seconds taken, one a line.
std::string statsText(const SearchSummary& summary, std::chrono::nanoseconds elapsed);

}  // namespace isci
