#include "odbc/value_text.h"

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
  // printf rounds to 15 significant digits; only the exponent needs widening to four digits.
  char mantissa[64];
  std::snprintf(mantissa, sizeof mantissa, "%.14E", std::fabs(value));
  char* e = std::strchr(mantissa, 'E');
  const int exponent = std::atoi(e + 1);
  *e = '\0';
  char out[96];
  std::snprintf(out, sizeof out, "%c%.60sE%c%04d", std::signbit(value) && value != 0 ? '-' : ' ',
                mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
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
