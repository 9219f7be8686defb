#include "odbc/long_value.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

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
  WholeUtf8,  // no byte of a character that would not fit, as converting drivers do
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
    if (fill == Fill::WholeUtf8)
      while (n > 1 && (static_cast<unsigned char>(value[offset + n]) & 0xC0) == 0x80) --n;
    return n;
  }

  SQLRETURN operator()(char* buffer, SQLLEN size, SQLLEN* indicator) {
    sizes.push_back(size);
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

// Reads a value as a column does and hands it back as text; false when it is NULL.
bool readLongValue(odbc::PieceCall call, std::size_t blobSize, bool terminated, std::string& out) {
  std::vector<char> buffer;
  const std::optional<std::size_t> length =
      odbc::readLongValueInto(call, blobSize, terminated, buffer);
  out.assign(buffer.data(), length.value_or(0));
  return length.has_value();
}

std::string sample(std::size_t length) {
  std::string s;
  for (std::size_t i = 0; s.size() < length; ++i) s += "line " + std::to_string(i) + "\r\n";
  s.resize(length);
  return s;
}

struct PieceCase {
  const char* name;
  std::size_t length;
  Indicator style;
  bool terminated;
  std::size_t calls;  // 0: not counted
  Fill fill = Fill::Full;
  std::size_t shortBy = 0;
};

// Named rather than dumped byte by byte, padding included, as GoogleTest would otherwise.
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class LongValueTest : public testing::TestWithParam<PieceCase> {};

TEST_P(LongValueTest, ReadsTheWholeValue) {
  const PieceCase& c = GetParam();
  constexpr std::size_t kBlob = 16;
  FakeDriver driver(sample(c.length), c.style, c.terminated, c.fill, c.shortBy);
  std::string out = "stale";
  ASSERT_TRUE(readLongValue(std::ref(driver), kBlob, c.terminated, out));
  EXPECT_EQ(out, driver.value);
  if (c.calls) {
    EXPECT_EQ(driver.sizes.size(), c.calls);
  }
  for (SQLLEN size : driver.sizes)
    EXPECT_LE(size, static_cast<SQLLEN>(kBlob + (c.terminated ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Indicators, LongValueTest,
    testing::Values(
        PieceCase{"Empty", 0, Indicator::ExactTotal, true, 1},
        PieceCase{"FitsOneBuffer", 16, Indicator::ExactTotal, true, 1},
        PieceCase{"OneByteOver", 17, Indicator::ExactTotal, true, 2},
        PieceCase{"ExactTotalManyPieces", 100, Indicator::ExactTotal, true, 7},
        PieceCase{"ExactMultipleOfBlob", 64, Indicator::ExactTotal, true, 4},
        PieceCase{"NoTotalManyPieces", 100, Indicator::NoTotal, true, 7},
        PieceCase{"NoTotalExactMultiple", 64, Indicator::NoTotal, true, 4},
        PieceCase{"TotalThenNoTotal", 100, Indicator::TotalThenNone, true, 7},
        PieceCase{"BinaryHasNoTerminator", 100, Indicator::ExactTotal, false, 7},
        PieceCase{"BinaryNoTotal", 33, Indicator::NoTotal, false, 3},
        // Pieces that stop short of the buffer's end: what each one delivered
        // is measured, never assumed.
        PieceCase{"OneByteShort", 100, Indicator::ExactTotal, true, 0, Fill::Short, 1},
        PieceCase{"TwoBytesShort", 100, Indicator::ExactTotal, true, 0, Fill::Short, 2},
        PieceCase{"ThreeBytesShort", 100, Indicator::ExactTotal, true, 0, Fill::Short, 3},
        PieceCase{"NoTotalShort", 100, Indicator::NoTotal, true, 0, Fill::Short, 2},
        PieceCase{"TotalThenNoneShort", 100, Indicator::TotalThenNone, true, 0, Fill::Short, 3},
        PieceCase{"BinaryShort", 100, Indicator::ExactTotal, false, 0, Fill::Short, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LongValue, PiecesEndingOnLineBreaksJoinWithoutLoss) {
  // Every piece boundary falls right after a CR or between CR and LF.
  const std::string value = "abcdefghijklmno\r\nabcdefghijklmn\r\n\r\nx";
  for (Indicator style : {Indicator::ExactTotal, Indicator::NoTotal}) {
    FakeDriver driver(value, style);
    std::string out;
    ASSERT_TRUE(readLongValue(std::ref(driver), 16, true, out));
    EXPECT_EQ(out, value);
  }
}

// A driver that converts character sets stops a piece before a character that would not fit
// whole; a 3-byte character is placed across every piece boundary in turn.
TEST(LongValue, CharactersKeptWholeAcrossPieceBoundariesLoseNothing) {
  constexpr std::size_t kBlob = 16;
  for (Indicator style : {Indicator::ExactTotal, Indicator::NoTotal, Indicator::TotalThenNone}) {
    for (std::size_t at = 0; at < 2 * kBlob + 3; ++at) {
      SCOPED_TRACE(at);
      const std::string value = std::string(at, 'a') + "\xE2\x82\xAC" + "\xC5\xA1ola " +
                                std::string(3 * kBlob, 'b') + "\xE2\x82\xAC end";
      FakeDriver driver(value, style, true, Fill::WholeUtf8);
      std::string out;
      ASSERT_TRUE(readLongValue(std::ref(driver), kBlob, true, out));
      EXPECT_EQ(out, value);
    }
  }
}

TEST(LongValue, NullIsReportedAsAbsent) {
  const auto nullColumn = [](char*, SQLLEN, SQLLEN* indicator) {
    *indicator = SQL_NULL_DATA;
    return SQLRETURN{SQL_SUCCESS};
  };
  std::string out = "stale";
  EXPECT_FALSE(readLongValue(nullColumn, 16, true, out));
  EXPECT_EQ(out, "");
}

}  // namespace
