#include "odbc/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace odbc {

namespace {

// Takes exactly `count` decimal digits from the front of `text` into `value`.
template <typename Number>
bool takeDigits(std::string_view& text, std::size_t count, Number& value) {
  if (text.size() < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = static_cast<Number>(value * 10 + (text[i] - '0'));
  }
  text.remove_prefix(count);
  return true;
}

// Takes `c` from the front of `text`.
bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// True when `text` is `word`, a lower-case ASCII word, in either case.
bool isWord(std::string_view text, std::string_view word) {
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(),
                    [](char c, char lower) { return (c | 0x20) == lower; });
}

// The exponent form's room: its significant digits and the largest exponent its four digits
// hold.
constexpr std::size_t kExponentDigits = 15;
constexpr long kWidestExponent = 9999;

}  // namespace

std::string_view untilNul(std::string_view value) noexcept {
  const void* nul = std::memchr(value.data(), '\0', value.size());
  return nul ? value.substr(0, static_cast<const char*>(nul) - value.data()) : value;
}

std::string_view trimmedTrailing(std::string_view value) noexcept {
  value = untilNul(value);
  while (!value.empty() && static_cast<unsigned char>(value.back()) <= 0x20) value.remove_suffix(1);
  return value;
}

std::optional<std::size_t> nulBeforeMore(std::string_view value, unsigned char dropped) noexcept {
  const std::size_t nul = value.find('\0');
  if (nul == std::string_view::npos) return std::nullopt;
  const std::string_view rest = value.substr(nul + 1);
  const bool more = std::any_of(rest.begin(), rest.end(), [dropped](char c) {
    return static_cast<unsigned char>(c) > dropped;
  });
  return more ? std::optional(nul) : std::nullopt;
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

// FreeTDS and psqlODBC write decimals plainly ("-1234.5000000000", scale zeros included) and
// PostgreSQL's NaN and infinities as words; an exponent ("1.0e-10") is taken too. The digits
// are counted in the text rather than read into a double, which would round a longer key; the
// exponent form built from them has the bytes that exponentText gives for the double nearest to
// them, and stays exact beyond a double's range.
std::string numericText(std::string_view driverText) {
  std::string_view rest = driverText;
  const bool negative = take(rest, '-');
  if (!negative) take(rest, '+');
  if (isWord(rest, "nan")) return "NAN";
  if (isWord(rest, "inf") || isWord(rest, "infinity")) return negative ? "-INF" : "INF";
  char digits[kExponentDigits];
  std::size_t count = 0;  // significant digits read, the zeros between and after them included
  std::size_t kept = 0;   // of them, up to the last that is not a zero
  long exponent = -1;     // the power of ten of the first significant digit, once there is one
  bool point = false, anyDigit = false;
  for (; !rest.empty(); rest.remove_prefix(1)) {
    const char c = rest.front();
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    anyDigit = true;
    if (c == '0' && count == 0) {  // a leading zero
      if (point) --exponent;
      continue;
    }
    if (!point) ++exponent;
    if (c != '0') {
      if (count >= kExponentDigits) return std::string(driverText);
      kept = count + 1;
    }
    if (count < kExponentDigits) digits[count] = c;
    ++count;
  }
  if (!anyDigit) return std::string(driverText);
  if (take(rest, 'e') || take(rest, 'E')) {
    const bool down = take(rest, '-');
    if (!down) take(rest, '+');
    long shift = 0;
    std::size_t length = 0;
    for (; length < rest.size() && rest[length] >= '0' && rest[length] <= '9'; ++length)
      shift = std::min(shift * 10 + (rest[length] - '0'), 10 * kWidestExponent);
    if (length == 0) return std::string(driverText);
    rest.remove_prefix(length);
    exponent += down ? -shift : shift;
  }
  if (!rest.empty()) return std::string(driverText);
  if (kept == 0) return exponentText(0.0);
  if (std::abs(exponent) > kWidestExponent) return std::string(driverText);
  std::string out = negative ? "-" : " ";
  out += digits[0];
  out += '.';
  out.append(digits + 1, kept - 1);
  out.append(kExponentDigits - kept, '0');
  char power[16];
  std::snprintf(power, sizeof power, "E%c%04ld", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + power;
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

std::string timestampOffsetText(std::string_view driverText) {
  std::string_view rest = driverText;
  SQL_TIMESTAMP_STRUCT stamp{};
  bool ok = takeDigits(rest, 4, stamp.year) && take(rest, '-') &&
            takeDigits(rest, 2, stamp.month) && take(rest, '-') && takeDigits(rest, 2, stamp.day) &&
            take(rest, ' ') && takeDigits(rest, 2, stamp.hour) && take(rest, ':') &&
            takeDigits(rest, 2, stamp.minute) && take(rest, ':') &&
            takeDigits(rest, 2, stamp.second);
  // The driver writes as many fraction digits as the column's scale, none for scale 0.
  if (ok && take(rest, '.')) {
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    ok = digits >= 1 && digits <= 9 && takeDigits(rest, digits, stamp.fraction);
    for (; ok && digits < 9; ++digits) stamp.fraction *= 10;
  }
  const std::string_view offset = rest;  // " +01:00", kept as the driver writes it
  unsigned hours, minutes;
  ok = ok && take(rest, ' ') && (take(rest, '+') || take(rest, '-')) &&
       takeDigits(rest, 2, hours) && take(rest, ':') && takeDigits(rest, 2, minutes) &&
       rest.empty();
  return ok ? timestampText(stamp) + std::string(offset) : std::string(driverText);
}

}  // namespace odbc
