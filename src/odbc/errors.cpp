/*
 * Turns a failed call's return code and records into the lines that describe it: one main message,
 * then the further records, then the notes.
 */
#include "odbc/errors.h"

#include <utility>

namespace odbc {

namespace {

// The message of a failed call: the driver's own words where it gave any, without SQLSTATE or
// native code in front.
std::string driverErrorMessage(SQLRETURN returnCode, const std::vector<DiagRecord>& records) {
  if (returnCode == SQL_INVALID_HANDLE) return "Invalid ODBC Handle";
  if (returnCode == SQL_NO_DATA) return "No Data Found";
  // For example, SQL_NEED_DATA gives "ODBC Return Code 99", whatever the records say.
  if (returnCode != SQL_ERROR && returnCode != SQL_SUCCESS_WITH_INFO)
    return "ODBC Return Code " + std::to_string(returnCode);
  return records.empty() ? std::string() : records.front().message;
}

}  // namespace

std::vector<std::string> DatabaseError::messages() const {
  std::vector<std::string> all{what()};
  all.insert(all.end(), notes_.begin(), notes_.end());
  return all;
}

// The base is built before the members, so the message is taken from `records` before they are
// moved away.
DriverError::DriverError(SQLRETURN returnCode, std::vector<DiagRecord> records, const void* origin)
    : PackError(driverErrorMessage(returnCode, records)),
      returnCode_(returnCode),
      records_(std::move(records)),
      origin_(origin) {}

// One matching record anywhere is enough: 08S01 counts, 01000 does not. Connection::discardError
// relies on this to release a lost connection.
bool DriverError::isCommunicationFailure() const noexcept {
  for (const DiagRecord& r : records_)
    if (r.sqlState.size() >= 2 && r.sqlState[0] == '0' && r.sqlState[1] == '8') return true;
  return false;
}

std::vector<std::string> DriverError::messages() const {
  std::vector<std::string> all{what()};
  // Starts at 1 because what() already stands for the first record.
  for (std::size_t i = 1; i < records_.size(); ++i) all.push_back(records_[i].message);
  all.insert(all.end(), notes().begin(), notes().end());
  return all;
}

}  // namespace odbc
