#pragma once

#include <sql.h>

#include <string>
#include <utility>
#include <vector>

#include "search/search_error.h"

namespace odbc {

// Any failure of the database layer.
class DatabaseError : public isci::DatabaseFailure {
 public:
  using isci::DatabaseFailure::DatabaseFailure;

  // Adds a line of this layer's own, said after the failure's own words, on what they mean for
  // the user.
  void addNote(std::string note) { notes_.push_back(std::move(note)); }

  // The message, then the notes.
  std::vector<std::string> messages() const override;

 protected:
  const std::vector<std::string>& notes() const noexcept { return notes_; }

 private:
  std::vector<std::string> notes_;
};

// A failure found by this layer's own checks, before or around the driver.
class PackError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

inline constexpr const char* kInvalidParameterToken = "Invalid parameter token in SQL statement.";
inline constexpr const char* kSearchRunning = "Another search is running on this connection.";
inline constexpr const char* kBlobUnavailable =
    "Unable to retrieve blob.  You may have to increase the BlobSize property.";

// One diagnostic record as SQLGetDiagRec returned it.
struct DiagRecord {
  std::string sqlState;
  SQLINTEGER nativeError = 0;
  std::string message;
};

// A call that the driver (or the driver manager) failed; carries its diagnostic records.
class DriverError : public PackError {
 public:
  // `origin` identifies the connection the failing handle belongs to; it is never dereferenced.
  DriverError(SQLRETURN returnCode, std::vector<DiagRecord> records, const void* origin);

  SQLRETURN returnCode() const noexcept { return returnCode_; }
  const std::vector<DiagRecord>& records() const noexcept { return records_; }
  const void* origin() const noexcept { return origin_; }

  // True when a record's SQLSTATE is of class 08, a lost or refused connection.
  bool isCommunicationFailure() const noexcept;

  // The message, then the further records' messages in the driver's order, then the notes.
  std::vector<std::string> messages() const override;

 private:
  SQLRETURN returnCode_;
  std::vector<DiagRecord> records_;
  const void* origin_;
};

}  // namespace odbc
