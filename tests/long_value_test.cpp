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

// Plays one column's SQLGetData calls over `value`, recording the buffer sizes asked for.
struct FakeDriver {
  FakeDriver(std::string v, Indicator s, bool t = true)
      : value(std::move(v)), style(s), terminated(t) {}

  std::string value;
  Indicator style;
  bool terminated;
  std::size_t offset = 0;
  std::vector<SQLLEN> sizes;

  SQLRETURN operator()(char* buffer, SQLLEN size, SQLLEN* indicator) {
    sizes.push_back(size);
    if (offset == value.size() && offset > 0) return SQL_NO_DATA;
    const std::size_t room = static_cast<std::size_t>(size) - (terminated ? 1 : 0);
    const std::size_t left = value.size() - offset;
    const std::size_t n = std::min(room, left);
    std::memcpy(buffer, value.data() + offset, n);
    if (terminated) buffer[n] = '\0';
    const bool first = offset == 0;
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
  std::size_t calls;
};

// Named rather than dumped byte by byte, padding included, as GoogleTest would otherwise.
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class LongValueTest : public testing::TestWithParam<PieceCase> {};

TEST_P(LongValueTest, ReadsTheWholeValue) {
  const PieceCase& c = GetParam();
  constexpr std::size_t kBlob = 16;
  FakeDriver driver(sample(c.length), c.style, c.terminated);
  std::string out = "stale";
  ASSERT_TRUE(readLongValue(std::ref(driver), kBlob, c.terminated, out));
  EXPECT_EQ(out, driver.value);
  EXPECT_EQ(driver.sizes.size(), c.calls);
  for (SQLLEN size : driver.sizes)
    EXPECT_LE(size, static_cast<SQLLEN>(kBlob + (c.terminated ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Indicators, LongValueTest,
    testing::Values(PieceCase{"Empty", 0, Indicator::ExactTotal, true, 1},
                    PieceCase{"FitsOneBuffer", 16, Indicator::ExactTotal, true, 1},
                    PieceCase{"OneByteOver", 17, Indicator::ExactTotal, true, 2},
                    PieceCase{"ExactTotalManyPieces", 100, Indicator::ExactTotal, true, 7},
                    PieceCase{"ExactMultipleOfBlob", 64, Indicator::ExactTotal, true, 4},
                    PieceCase{"NoTotalManyPieces", 100, Indicator::NoTotal, true, 7},
                    PieceCase{"NoTotalExactMultiple", 64, Indicator::NoTotal, true, 4},
                    PieceCase{"TotalThenNoTotal", 100, Indicator::TotalThenNone, true, 7},
                    PieceCase{"BinaryHasNoTerminator", 100, Indicator::ExactTotal, false, 7},
                    PieceCase{"BinaryNoTotal", 33, Indicator::NoTotal, false, 3}),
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
