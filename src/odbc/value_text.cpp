#include "odbc/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace odbc {

std::string_view untilNul(std::string_view value) noexcept {
  const void* nul = std::memchr(value.data(), '\0', value.size());
  return nul ? value.substr(0, static_cast<const char*>(nul) - value.data()) : value;
}

std::string_view trimmedTrailing(std::string_view value) noexcept {
  value = untilNul(value);
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  return value;
}

std::string integerText(std::int64_t value) { return std::to_string(value); }

std::string exponentText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // to_chars rounds to 15 significant digits with a point whatever the locale (the window's
  // toolkit sets the operator's, which may write a comma); only the exponent needs widening.
  char mantissa[64];
  const auto [end, ec] = std::to_chars(mantissa, mantissa + sizeof mantissa, std::fabs(value),
                                       std::chars_format::scientific, 14);
  (void)ec;  // 64 characters hold any double in this form
  const char* e = std::find(mantissa, end, 'e');
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
  char out[96];
  std::snprintf(out, sizeof out, "%c%.*sE%c%04d", std::signbit(value) && value != 0 ? '-' : ' ',
                static_cast<int>(e - mantissa), mantissa, exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return out;
}

std::string dateText(const SQL_DATE_STRUCT& date) {
  char out[32];
  std::snprintf(out, sizeof out, "%02d-%02u-%02u", static_cast<int>(date.year),
                static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
  return out;
}

std::string timeText(const SQL_TIME_STRUCT& time) {
  char out[32];
  std::snprintf(out, sizeof out, "%02u:%02u:%02u", static_cast<unsigned>(time.hour),
                static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second));
  return out;
}

std::string timestampText(const SQL_TIMESTAMP_STRUCT& stamp) {
  char fraction[16];
  std::snprintf(fraction, sizeof fraction, ".%09u", static_cast<unsigned>(stamp.fraction));
  return dateText({stamp.year, stamp.month, stamp.day}) + " " +
         timeText({stamp.hour, stamp.minute, stamp.second}) + fraction;
}

}  // namespace odbc
