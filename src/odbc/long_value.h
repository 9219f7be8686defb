#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "search/function_ref.h"

namespace odbc {

// One SQLGetData call on the current column: fills `buffer` (of `size` bytes), stores the
// length or indicator in `indicator` and returns SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
// SQL_NO_DATA; it throws for any other outcome.
using PieceCall = isci::FunctionRef<SQLRETURN(char* buffer, SQLLEN size, SQLLEN* indicator)>;

// Takes the next piece of a long value; `last` is true when the value ends with it.
using PieceOut = isci::FunctionRef<void(std::string_view piece, bool last)>;

// Throws the error for a length the driver reports that no value can have.
[[noreturn]] void throwBlobUnavailable();

// Where a long value lies, for the error that names it.
struct ValuePlace {
  int column;       // from 1
  std::size_t row;  // from 1
};

// A UTF-8 character takes up to four bytes, the least room that any piece must be offered.
inline constexpr std::size_t kWidestCharacter = 4;

// The bytes of each of the two halves of the buffer that a read in pieces of `blobSize` uses.
constexpr std::size_t halfOf(std::size_t blobSize, bool terminated) noexcept {
  return (blobSize > kWidestCharacter ? blobSize : kWidestCharacter) + (terminated ? 1 : 0);
}

// True when the driver cut a piece offered `room` bytes short of the value's end.
inline bool cutOff(SQLRETURN rc, SQLLEN indicator, std::size_t room) noexcept {
  return rc == SQL_SUCCESS_WITH_INFO &&
         (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room);
}

// Reads the rest of a value as readLongValue does, once the driver has cut off its first
// piece, offered `room` bytes at the buffer's start, with `indicator`; returns its length.
std::size_t readRest(PieceCall call, std::size_t blobSize, bool terminated,
                     std::vector<char>& buffer, PieceOut out, ValuePlace place, std::size_t room,
                     SQLLEN indicator);

// The bytes the first call for a value offers, without the terminating NUL.
constexpr std::size_t firstRoom(std::size_t blobSize) noexcept {
  return blobSize > 0 ? blobSize : 1;
}

// What the first call for a value returned, having read into the start of the buffer.
struct FirstCall {
  SQLRETURN rc;
  SQLLEN indicator;
};

// Makes the first call for a value, into `buffer`, which holds its room and, when
// `terminated`, the NUL after it.
template <typename Call>
FirstCall callFirst(Call& call, char* buffer, std::size_t blobSize, bool terminated) {
  SQLLEN indicator = 0;
  const SQLRETURN rc =
      call(buffer, static_cast<SQLLEN>(firstRoom(blobSize) + (terminated ? 1 : 0)), &indicator);
  return {rc, indicator};
}

// True when the first call read the whole value, a piece that needs nothing more: what most
// values are, which a caller may take at once, as readAfterFirst would.
inline bool endedInFirst(FirstCall first, std::size_t blobSize) noexcept {
  return first.rc == SQL_SUCCESS && first.indicator >= 0 &&
         static_cast<std::size_t>(first.indicator) <= firstRoom(blobSize);
}

// Goes on with a value as readLongValue does, once its first call has read into the start of
// `buffer` and returned `first`.
template <typename Call, typename Out>
std::optional<std::size_t> readAfterFirst(FirstCall first, Call&& call, std::size_t blobSize,
                                          bool terminated, std::vector<char>& buffer, Out&& out,
                                          ValuePlace place) {
  const std::size_t room = firstRoom(blobSize);
  if (first.rc == SQL_NO_DATA) return 0;
  if (first.indicator == SQL_NULL_DATA) return std::nullopt;
  if (first.indicator < 0 && first.indicator != SQL_NO_TOTAL) throwBlobUnavailable();
  if (cutOff(first.rc, first.indicator, room))
    return readRest(call, blobSize, terminated, buffer, out, place, room, first.indicator);
  const std::size_t delivered = static_cast<std::size_t>(first.indicator) < room
                                    ? static_cast<std::size_t>(first.indicator)
                                    : room;
  out(std::string_view(buffer.data(), delivered), true);
  return delivered;
}

// Reads one long value from its start in pieces of at most `blobSize` bytes and hands every
// piece to `out` in order, as soon as what it delivered is known: returns the value's length,
// or nothing when it is NULL. `call` is a PieceCall and `out` a PieceOut. `terminated` is true
// for character data, where the driver spends one byte of every buffer on a terminating NUL. A
// driver that cannot tell the total (SQL_NO_TOTAL) is read until it reports that nothing more
// was cut off. A piece may deliver less than its buffer holds, or nothing when a character does
// not fit: the next call is then offered more room, and a driver that still delivers nothing is
// an error naming `place`. `buffer` holds the pieces while they are read; one kept from value
// to value is allocated once.
//
// Most values fit in their first piece, which is read here, where the calls can be inlined; the
// rest of a longer value is read by readRest.
template <typename Call, typename Out>
std::optional<std::size_t> readLongValue(Call&& call, std::size_t blobSize, bool terminated,
                                         std::vector<char>& buffer, Out&& out, ValuePlace place) {
  const std::size_t half = halfOf(blobSize, terminated);
  if (buffer.size() < 2 * half) buffer.resize(2 * half);
  return readAfterFirst(callFirst(call, buffer.data(), blobSize, terminated), call, blobSize,
                        terminated, buffer, out, place);
}

// A PieceOut that appends every piece to `value`.
inline auto appendingTo(std::vector<char>& value) {
  return [&value](std::string_view piece, bool) {
    value.insert(value.end(), piece.begin(), piece.end());
  };
}

// Reads one long value as readLongValue does, whole into `value`, which it replaces.
template <typename Call>
std::optional<std::size_t> readLongValueInto(Call&& call, std::size_t blobSize, bool terminated,
                                             std::vector<char>& buffer, std::vector<char>& value,
                                             ValuePlace place) {
  value.clear();
  return readLongValue(call, blobSize, terminated, buffer, appendingTo(value), place);
}

}  // namespace odbc
