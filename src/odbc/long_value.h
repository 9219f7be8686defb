#pragma once

#include <sql.h>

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

// Where a long value lies, for the error that names it.
struct ValuePlace {
  int column;       // from 1
  std::size_t row;  // from 1
};

// Reads one long value from its start in pieces of at most `blobSize` bytes and hands every
// piece to `out` in order, as soon as what it delivered is known: returns the value's length,
// or nothing when it is NULL. `terminated` is true for character data, where the driver spends
// one byte of every buffer on a terminating NUL. A driver that cannot tell the total
// (SQL_NO_TOTAL) is read until it reports that nothing more was cut off. A piece may deliver
// less than its buffer holds, or nothing when a character does not fit: the next call is then
// offered more room, and a driver that still delivers nothing is an error naming `place`.
// `buffer` holds the pieces while they are read; one kept from value to value is allocated once.
std::optional<std::size_t> readLongValue(PieceCall call, std::size_t blobSize, bool terminated,
                                         std::vector<char>& buffer, PieceOut out, ValuePlace place);

// Reads one long value as readLongValue does, whole into `value`, which it replaces.
std::optional<std::size_t> readLongValueInto(PieceCall call, std::size_t blobSize, bool terminated,
                                             std::vector<char>& buffer, std::vector<char>& value,
                                             ValuePlace place);

}  // namespace odbc
