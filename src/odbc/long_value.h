#pragma once

#include <sql.h>

#include <cstddef>
#include <functional>
#include <string>

namespace odbc {

// One SQLGetData call on the current column: fills `buffer` (of `size` bytes), stores the
// length or indicator in `indicator` and returns SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
// SQL_NO_DATA; it throws for any other outcome.
using PieceCall = std::function<SQLRETURN(char* buffer, SQLLEN size, SQLLEN* indicator)>;

// Reads one long value whole into `out` in pieces of at most `blobSize` bytes and returns
// false when it is NULL. `terminated` is true for character data, where the driver spends
// one byte of every buffer on a terminating NUL. A driver that cannot tell the total
// (SQL_NO_TOTAL) is read piece by piece until it reports that nothing more was cut off.
bool readLongValue(const PieceCall& call, std::size_t blobSize, bool terminated, std::string& out);

}  // namespace odbc
