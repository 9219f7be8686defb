#include "odbc/long_value.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_piece_driver.h"

namespace {

using testsupport::FakeDriver;
using testsupport::Fill;
using testsupport::Indicator;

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

// A NUL of the value's own ends its text; read without a total, it must not be taken for the
// end of a short piece, or what follows a piece would be joined on at the NUL.
TEST(LongValue, ANulInTheValueIsNotTakenForTheEndOfAPiece) {
  const std::string value = "abc" + std::string(1, '\0') + std::string(40, 'x') + "end";
  for (Indicator style : {Indicator::ExactTotal, Indicator::NoTotal, Indicator::TotalThenNone}) {
    FakeDriver driver(value, style);
    std::string out;
    ASSERT_TRUE(readLongValue(std::ref(driver), 16, true, out));
    EXPECT_EQ(out, value);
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
