#include "cli/search_stats.h"

#include <cstdio>

namespace isci {

std::string secondsText(std::chrono::nanoseconds elapsed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", std::chrono::duration<double>(elapsed).count());
  return text;
}

std::string statsText(const SearchSummary& summary, std::chrono::nanoseconds elapsed) {
  return "\n" + std::to_string(summary.foundLines) + " found lines\n" +
         std::to_string(summary.rowsWithFound) + " rows with found lines\n" +
         std::to_string(summary.rowsRead) + " rows read\n" + secondsText(elapsed) + " seconds\n";
}

}  // namespace isci
