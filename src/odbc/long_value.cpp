#include "odbc/long_value.h"

#include <sqlext.h>

#include <algorithm>

#include "odbc/errors.h"

namespace odbc {

std::optional<std::size_t> readLongValueInto(PieceCall call, std::size_t blobSize, bool terminated,
                                             std::vector<char>& buffer) {
  const std::size_t extra = terminated ? 1 : 0;
  std::size_t length = 0;
  // Bytes still to come as the driver last reported them; unknown until a call says.
  bool totalKnown = false;
  std::size_t remaining = 0;
  for (bool first = true;; first = false) {
    // Data bytes this call can take.
    const std::size_t piece = totalKnown ? std::min(remaining, blobSize) : blobSize;
    // Each piece lands after the ones before it; the driver's NUL after a piece is
    // overwritten by the next one.
    if (buffer.size() < length + piece + extra) buffer.resize(length + piece + extra);
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        call(buffer.data() + length, static_cast<SQLLEN>(piece + extra), &indicator);
    if (rc == SQL_NO_DATA) return length;  // everything has been delivered
    if (first && indicator == SQL_NULL_DATA) return std::nullopt;
    if (indicator < 0 && indicator != SQL_NO_TOTAL) throw PackError(kBlobUnavailable);
    const bool truncated =
        rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > piece);
    if (!truncated) return length + std::min(static_cast<std::size_t>(indicator), piece);
    length += piece;
    totalKnown = indicator != SQL_NO_TOTAL;
    if (totalKnown) remaining = static_cast<std::size_t>(indicator) - piece;
  }
}

}  // namespace odbc
