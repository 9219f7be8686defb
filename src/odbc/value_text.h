#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace odbc {

// Returns the value cut at its first NUL byte, as character data is read.
std::string_view untilNul(std::string_view value) noexcept;

// Returns the value cut at its first NUL with every trailing byte 0x00-0x20 removed.
std::string_view trimmedTrailing(std::string_view value) noexcept;

// The place of the NUL at which a text read from `value` is cut, when more of the value follows
// it: a byte after it above `dropped`, the highest byte that the text's trimming drops from its
// end (0x20 for trimmedTrailing, 0 for a text kept as it is). Nothing otherwise.
std::optional<std::size_t> nulBeforeMore(std::string_view value, unsigned char dropped) noexcept;

// Decimal digits with a leading "-" when negative.
std::string integerText(std::int64_t value);

// 23 characters: sign or blank, d.dddddddddddddd, "E", exponent sign and four digits.
std::string exponentText(double value);

// The text of a NUMERIC or DECIMAL value from the driver's text of it: the exponent form where
// that shows the value exactly (15 significant digits at most), NaN and the infinities as
// exponentText writes them, and otherwise the driver's text as it is.
std::string numericText(std::string_view driverText);

// year-month-day; month, day and a one-digit year get a leading zero.
std::string dateText(const SQL_DATE_STRUCT& date);

// hour:minute:second, two digits each.
std::string timeText(const SQL_TIME_STRUCT& time);

// date, blank, time, ".", and the fraction as nine digits.
std::string timestampText(const SQL_TIMESTAMP_STRUCT& stamp);

// The timestamp form, a blank and the offset (+01:00), from the text a driver gives for a
// datetimeoffset value (2024-03-07 09:05:00.1234567 +01:00); a text of another shape is
// returned as it is.
std::string timestampOffsetText(std::string_view driverText);

}  // namespace odbc
