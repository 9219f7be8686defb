#include "odbc/long_value.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "odbc/errors.h"
#include "support/fake_piece_driver.h"

namespace {

using testsupport::FakeDriver;
using testsupport::Fill;
using testsupport::Indicator;

// Reads a value as a search does, piece by piece, and hands it back joined; false when it is
// NULL. Checks on the way that only the last piece is marked last and that the buffer stays
// two pieces wide, whatever the value's length.
bool readLongValue(odbc::PieceCall call, std::size_t blobSize, bool terminated, std::string& out) {
  std::vector<char> buffer;
  out.clear();
  bool ended = false;
  const std::optional<std::size_t> length = odbc::readLongValue(
      call, blobSize, terminated, buffer,
      [&](std::string_view piece, bool last) {
        EXPECT_FALSE(ended) << "a piece after the last";
        EXPECT_TRUE(last || !piece.empty()) << "an empty piece that does not end the value";
        out.append(piece);
        ended = last;
      },
      {2, 7});
  EXPECT_EQ(length.value_or(0), out.size());
  EXPECT_TRUE(ended || !length || out.empty()) << "a value whose end was never marked";
  EXPECT_LE(buffer.size(), 2 * (std::max<std::size_t>(blobSize, 4) + 1));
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
  std::size_t length;  // of the sample, which `tail` follows
  Indicator style;
  bool terminated;
  std::size_t calls;  // 0: not counted
  Fill fill = Fill::Full;
  std::size_t shortBy = 0;
  const char* tail = "";
};

// Named rather than dumped byte by byte, padding included, as GoogleTest would otherwise.
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.name; }

class LongValueTest : public testing::TestWithParam<PieceCase> {};

TEST_P(LongValueTest, ReadsTheWholeValue) {
  const PieceCase& c = GetParam();
  constexpr std::size_t kBlob = 16;
  FakeDriver driver(sample(c.length) + c.tail, c.style, c.terminated, c.fill, c.shortBy);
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
        PieceCase{"BinaryShort", 100, Indicator::ExactTotal, false, 0, Fill::Short, 2},
        // Characters kept whole by a driver that reports exact totals: after a short piece the
        // room worked out for the rest is narrower than the last character, and a call with it
        // delivers nothing; the next call must be offered more.
        PieceCase{"WholeCharsLastTooWide", 15, Indicator::ExactTotal, true, 0, Fill::WholeUtf8, 0,
                  "\xC5\xA1\xC5\xA1"},
        PieceCase{"WholeCharsFourByteLast", 14, Indicator::ExactTotal, true, 0, Fill::WholeUtf8, 0,
                  "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        PieceCase{"WholeCharsEveryPiece", 40, Indicator::ExactTotal, true, 0, Fill::WholeUtf8, 0,
                  "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                  "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"}),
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

// A driver that delivers nothing however much room it is offered is named, not called for ever.
TEST(LongValue, ADriverThatDeliversNothingIsAnErrorNamingColumnAndRow) {
  std::size_t calls = 0;
  const auto stuck = [&calls](char* buffer, SQLLEN, SQLLEN* indicator) {
    ++calls;
    buffer[0] = '\0';
    *indicator = 100;
    return SQLRETURN{SQL_SUCCESS_WITH_INFO};
  };
  std::string out;
  try {
    readLongValue(stuck, 16, true, out);
    ADD_FAILURE() << "no error";
  } catch (const odbc::PackError& e) {
    EXPECT_STREQ(e.what(),
                 "The driver delivered no data for column 2 of row 7 though more remained.");
  }
  EXPECT_LE(calls, 5u);
}

// A length below zero other than the two that ODBC names is no length at all.
TEST(LongValue, ANegativeLengthIsAnError) {
  const struct {
    SQLLEN first, second;
  } cases[] = {{-5, 0}, {SQL_NO_TOTAL, -7}, {20, SQL_NULL_DATA}};
  for (const auto& c : cases) {
    int call = 0;
    const auto driver = [&](char* buffer, SQLLEN size, SQLLEN* indicator) {
      std::memset(buffer, 'a', static_cast<std::size_t>(size) - 1);
      buffer[size - 1] = '\0';
      *indicator = call++ == 0 ? c.first : c.second;
      return SQLRETURN{SQL_SUCCESS_WITH_INFO};
    };
    std::string out;
    try {
      readLongValue(driver, 16, true, out);
      ADD_FAILURE() << "no error for " << c.first << ", " << c.second;
    } catch (const odbc::PackError& e) {
      EXPECT_STREQ(e.what(), odbc::kBlobUnavailable);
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
