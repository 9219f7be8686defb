/*
 * Turns an exception into display lines, adding further records when its dynamic type is a driver
 * error.
 */
#include "cli/error_lines.h"

#include "odbc/errors.h"
#include "search/error_text.h"

namespace isci {

std::vector<std::string> errorLines(const std::exception& error) {
  std::vector<std::string> lines{withClosingPeriod(error.what())};
  if (const auto* driverError = dynamic_cast<const odbc::DriverError*>(&error)) {
    const std::vector<odbc::DiagRecord>& records = driverError->records();
    // Starts at 1 because the message above stands for the first record.
    for (std::size_t i = 1; i < records.size(); ++i)
      lines.push_back(withClosingPeriod(records[i].message));
  }
  return lines;
}

}  // namespace isci
