/*
 * Joins the totals and the time into one string, for the caller to write whole.
 */
#include "cli/search_stats.h"

#include <cstdio>

namespace isci {

std::string secondsText(std::chrono::nanoseconds elapsed) {
  char text[32];
  // A 64-bit nanosecond count stays below ten billion seconds, so the text needs at most 19 bytes
  // with its NUL.
  std::snprintf(text, sizeof text, "%.6f", std::chrono::duration<double>(elapsed).count());
  return text;
}

std::string statsText(const SearchSummary& summary, std::chrono::nanoseconds elapsed) {
  std::string out = "\n";
  const auto put = [&out](const std::string& number, const char* what) {
    out += number;
    out += what;
  };
  put(std::to_string(summary.foundLines), " found lines\n");
  put(std::to_string(summary.rowsWithFound), " rows with found lines\n");
  put(std::to_string(summary.rowsRead), " rows read\n");
  put(secondsText(elapsed), " seconds\n");
  return out;
}

}  // namespace isci
