#include "odbc/long_value.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "odbc/errors.h"

namespace odbc {

bool readLongValue(PieceCall call, std::size_t blobSize, bool terminated, std::string& out,
                   std::vector<char>& buffer) {
  out.clear();
  const std::size_t extra = terminated ? 1 : 0;
  if (buffer.size() < blobSize + extra) buffer.resize(blobSize + extra);
  // Bytes still to come as the driver last reported them; unknown until a call says.
  bool totalKnown = false;
  std::size_t remaining = 0;
  for (bool first = true;; first = false) {
    const std::size_t piece = totalKnown ? std::min(remaining, blobSize) : blobSize;
    const std::size_t capacity = piece;  // data bytes the buffer can take in this call
    SQLLEN indicator = 0;
    const SQLRETURN rc = call(buffer.data(), static_cast<SQLLEN>(piece + extra), &indicator);
    if (rc == SQL_NO_DATA) return true;  // everything has been delivered
    if (first && indicator == SQL_NULL_DATA) return false;
    if (indicator < 0 && indicator != SQL_NO_TOTAL) throw PackError(kBlobUnavailable);
    const bool truncated =
        rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > capacity);
    if (!truncated) {
      out.append(buffer.data(), std::min(static_cast<std::size_t>(indicator), capacity));
      return true;
    }
    out.append(buffer.data(), capacity);
    totalKnown = indicator != SQL_NO_TOTAL;
    if (totalKnown) remaining = static_cast<std::size_t>(indicator) - capacity;
    if (totalKnown && remaining == 0) return true;
  }
}

bool readLongValue(PieceCall call, std::size_t blobSize, bool terminated, std::string& out) {
  std::vector<char> buffer;
  return readLongValue(call, blobSize, terminated, out, buffer);
}

}  // namespace odbc
