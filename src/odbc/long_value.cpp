#include "odbc/long_value.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>

#include "odbc/errors.h"

namespace odbc {

namespace {

// A piece the driver cut short, and what it said remained of the value before it: what the
// piece delivered is settled by what the driver says remains after it.
struct OpenPiece {
  std::size_t start;
  std::size_t room;
  SQLLEN remainingBefore;
};

// A driver that will not split a character ends a piece at most this many bytes early: a
// UTF-8 character takes up to four bytes.
constexpr std::size_t kMostShort = 3;

// The bytes a character piece delivered, told by the NUL the driver ends it with. A NUL further
// from the end than a piece can fall short is the value's own, which ends its text anyway, and
// the piece is taken as full, as is a piece of binary data, which is never converted.
std::size_t deliveredBeforeNul(const char* piece, std::size_t room, bool terminated) {
  if (!terminated) return room;
  const std::size_t from = room > kMostShort ? room - kMostShort : 0;
  const void* nul = std::memchr(piece + from, '\0', room - from);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - piece) : room;
}

}  // namespace

// Drivers that convert character sets may end a piece early rather than split a character, so
// what a piece delivered is measured: by the change in the remaining length the driver reports
// or, where it reports none, by the piece's terminating NUL. A piece whose length is known only
// after the next call has that next piece placed as if it were full, and moved back onto it
// when it was not.
std::optional<std::size_t> readLongValueInto(PieceCall call, std::size_t blobSize, bool terminated,
                                             std::vector<char>& buffer) {
  const std::size_t extra = terminated ? 1 : 0;
  std::size_t start = 0;  // where this call's piece goes
  // The piece before this one while what it delivered is not settled yet (room 0: none).
  OpenPiece open{0, 0, 0};
  // Bytes still to come as the driver last reported them; unknown until a call says.
  std::optional<std::size_t> remaining;
  for (bool first = true;; first = false) {
    const std::size_t room =
        remaining ? std::clamp<std::size_t>(*remaining, 1, blobSize) : blobSize;
    if (buffer.size() < start + room + extra) buffer.resize(start + room + extra);
    SQLLEN indicator = 0;
    const SQLRETURN rc = call(buffer.data() + start, static_cast<SQLLEN>(room + extra), &indicator);
    if (rc != SQL_NO_DATA) {
      if (first && indicator == SQL_NULL_DATA) return std::nullopt;
      if (indicator < 0 && indicator != SQL_NO_TOTAL) throw PackError(kBlobUnavailable);
    }
    if (open.room != 0) {
      // Nothing more means nothing remained after the open piece.
      const SQLLEN after = rc == SQL_NO_DATA ? 0 : indicator;
      const bool told = after != SQL_NO_TOTAL && after <= open.remainingBefore &&
                        static_cast<std::size_t>(open.remainingBefore - after) <= open.room;
      const std::size_t delivered =
          told ? static_cast<std::size_t>(open.remainingBefore - after)
               : deliveredBeforeNul(buffer.data() + open.start, open.room, terminated);
      const std::size_t settled = open.start + delivered;
      if (settled != start) {
        std::memmove(buffer.data() + settled, buffer.data() + start, room + extra);
        start = settled;
      }
      open.room = 0;
    }
    if (rc == SQL_NO_DATA) return start;  // everything has been delivered
    const bool truncated =
        rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
    if (!truncated) return start + std::min(static_cast<std::size_t>(indicator), room);
    if (indicator == SQL_NO_TOTAL) {
      start += deliveredBeforeNul(buffer.data() + start, room, terminated);
      remaining.reset();
    } else {
      open = {start, room, indicator};
      start += room;
      remaining = static_cast<std::size_t>(indicator) - room;
    }
  }
}

}  // namespace odbc
