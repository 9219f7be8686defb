#pragma once

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// How a simulated driver answers SQLGetData for a value longer than the buffer.
enum class Indicator {
  ExactTotal,     // remaining length, as most drivers do
  NoTotal,        // SQL_NO_TOTAL on every truncated call
  TotalThenNone,  // the total on the first call only, then SQL_NO_TOTAL
};

// How full a driver fills the buffer of a piece that does not end the value.
enum class Fill {
  Full,       // every byte the buffer can take
  Short,      // `shortBy` bytes less, as some drivers do
  WholeUtf8,  // no byte of a character that would not fit, as converting drivers do: a room
              // narrower than the next character delivers nothing
};

// Plays one column's SQLGetData calls over `value`, recording the buffer sizes asked for.
struct FakeDriver {
  FakeDriver(std::string v, Indicator s, bool t = true, Fill f = Fill::Full, std::size_t by = 0)
      : value(std::move(v)), style(s), terminated(t), fill(f), shortBy(by) {}

  std::string value;
  Indicator style;
  bool terminated;
  Fill fill;
  std::size_t shortBy;
  std::size_t offset = 0;
  std::vector<SQLLEN> sizes;

  // The bytes a piece of at most `room` bytes delivers from `offset` on.
  std::size_t pieceLength(std::size_t room) const {
    const std::size_t left = value.size() - offset;
    std::size_t n = std::min(room, left);
    if (n == left) return n;
    if (fill == Fill::Short) n -= std::min(shortBy, n - 1);
    // A character is four bytes at most, so a driver backs off three bytes at most.
    if (fill == Fill::WholeUtf8)
      for (int k = 0;
           k < 3 && n > 0 && (static_cast<unsigned char>(value[offset + n]) & 0xC0) == 0x80; ++k)
        --n;
    return n;
  }

  // A reader that keeps calling without end is stopped here rather than hanging its test.
  static constexpr std::size_t kMostCalls = 100000;

  SQLRETURN operator()(char* buffer, SQLLEN size, SQLLEN* indicator) {
    sizes.push_back(size);
    if (sizes.size() > kMostCalls) throw std::runtime_error("the reader called without end");
    if (offset == value.size() && offset > 0) return SQL_NO_DATA;
    const std::size_t room = static_cast<std::size_t>(size) - (terminated ? 1 : 0);
    const std::size_t left = value.size() - offset;
    const std::size_t n = pieceLength(room);
    std::memcpy(buffer, value.data() + offset, n);
    if (terminated) buffer[n] = '\0';
    const bool first = offset == 0;
    // Bytes past the piece's end hold what an earlier value left in the buffer.
    if (n < room)
      std::memset(buffer + n + (terminated ? 1 : 0), 'X', room - n - (terminated ? 1 : 0));
    offset += n;
    if (n == left) {
      *indicator = static_cast<SQLLEN>(left);
      return SQL_SUCCESS;
    }
    const bool total =
        style == Indicator::ExactTotal || (style == Indicator::TotalThenNone && first);
    *indicator = total ? static_cast<SQLLEN>(left) : SQL_NO_TOTAL;
    return SQL_SUCCESS_WITH_INFO;
  }
};

}  // namespace testsupport
