#include "odbc/long_value.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "odbc/errors.h"

namespace odbc {

namespace {

// A piece the driver cut short, and what it said remained of the value before it: what the
// piece delivered is settled by what the driver says remains after it.
struct OpenPiece {
  const char* data;
  std::size_t room;
  SQLLEN remainingBefore;
};

// A driver that will not split a character ends a piece at most this many bytes early.
constexpr std::size_t kMostShort = kWidestCharacter - 1;

// The bytes a character piece delivered, told by the NUL the driver ends it with. A NUL further
// from the end than a piece can fall short is the value's own, which ends its text anyway, and
// the piece is taken as full, as is a piece of binary data, which is never converted.
std::size_t deliveredBeforeNul(const char* piece, std::size_t room, bool terminated) {
  if (!terminated) return room;
  const std::size_t from = room > kMostShort ? room - kMostShort : 0;
  const void* nul = std::memchr(piece + from, '\0', room - from);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - piece) : room;
}

// Sees that every call moves the read on. A driver that will not split a character delivers
// nothing when offered less room than the next character takes, and offered the same room
// again it would do so for ever: after a piece that delivered nothing the least room offered
// is raised, at first to what any character fits in; pieces that still deliver nothing with
// the larger room, twice running, end the read.
class Progress {
 public:
  Progress(std::size_t blobSize, ValuePlace place)
      : blobSize_(blobSize), most_(std::max(blobSize, kWidestCharacter)), place_(place) {}

  // The room to offer for a piece when `remaining` bytes are thought to be left.
  std::size_t room(std::size_t remaining) const {
    return std::clamp(remaining, least_, std::max(blobSize_, least_));
  }

  // Notes what a piece offered `room` bytes delivered; throws when the driver has stalled.
  void settled(std::size_t room, std::size_t delivered) {
    if (delivered != 0) {
      stalls_ = 0;
    } else if (room >= least_) {  // a room offered before the last raise proves nothing
      if (++stalls_ > 2)
        throw PackError("The driver delivered no data for column " + std::to_string(place_.column) +
                        " of row " + std::to_string(place_.row) + " though more remained.");
      least_ = std::min(std::max(2 * room, kWidestCharacter), most_);
    }
  }

 private:
  std::size_t blobSize_;
  std::size_t most_;
  ValuePlace place_;
  std::size_t least_ = 1;
  int stalls_ = 0;
};

}  // namespace

// Drivers that convert character sets may end a piece early rather than split a character, so
// what a piece delivered is measured: by the change in the remaining length the driver reports
// or, where it reports none, by the piece's terminating NUL. A piece whose length is known only
// after the next call waits in one half of the buffer while that call fills the other.
std::size_t readRest(PieceCall call, std::size_t blobSize, bool terminated,
                     std::vector<char>& buffer, PieceOut out, ValuePlace place, std::size_t room,
                     SQLLEN indicator) {
  const std::size_t extra = terminated ? 1 : 0;
  Progress progress(blobSize, place);
  const std::size_t half = halfOf(blobSize, terminated);
  std::size_t total = 0;
  const auto settle = [&](const char* piece, std::size_t room, std::size_t delivered, bool last) {
    if (!last) progress.settled(room, delivered);
    total += delivered;
    if (delivered != 0 || last) out(std::string_view(piece, delivered), last);
  };
  // The piece before the next one while what it delivered is not settled yet (room 0: none).
  OpenPiece open{nullptr, 0, 0};
  // Bytes still to come as the driver last reported them; a whole piece while it has not said.
  std::size_t remaining = blobSize;
  // Takes a piece the driver cut off.
  const auto cut = [&](char* piece, std::size_t room, SQLLEN indicator) {
    if (indicator == SQL_NO_TOTAL) {
      settle(piece, room, deliveredBeforeNul(piece, room, terminated), false);
      remaining = blobSize;
    } else {
      open = {piece, room, indicator};
      remaining = static_cast<std::size_t>(indicator) - room;
    }
  };
  cut(buffer.data(), room, indicator);
  for (std::size_t n = 1;; ++n) {
    const std::size_t room = progress.room(remaining);
    char* const piece = buffer.data() + (n % 2) * half;
    SQLLEN indicator = 0;
    const SQLRETURN rc = call(piece, static_cast<SQLLEN>(room + extra), &indicator);
    if (rc != SQL_NO_DATA && indicator < 0 && indicator != SQL_NO_TOTAL) throwBlobUnavailable();
    if (open.room != 0) {
      // Nothing more means nothing remained after the open piece.
      const SQLLEN after = rc == SQL_NO_DATA ? 0 : indicator;
      const bool told = after != SQL_NO_TOTAL && after <= open.remainingBefore &&
                        static_cast<std::size_t>(open.remainingBefore - after) <= open.room;
      const std::size_t delivered = told ? static_cast<std::size_t>(open.remainingBefore - after)
                                         : deliveredBeforeNul(open.data, open.room, terminated);
      settle(open.data, open.room, delivered, rc == SQL_NO_DATA);
      open.room = 0;
    }
    if (rc == SQL_NO_DATA) return total;  // everything has been delivered
    if (!cutOff(rc, indicator, room)) {
      settle(piece, room, std::min(static_cast<std::size_t>(indicator), room), true);
      return total;
    }
    cut(piece, room, indicator);
  }
}

void throwBlobUnavailable() { throw PackError(kBlobUnavailable); }

}  // namespace odbc
