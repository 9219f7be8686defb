// The text forms of numeric, date, time and offset values, and the error display's period rule,
// over arbitrary values, checked against references built from the rules. Any difference stops the
// run as a crash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "odbc/value_text.h"
#include "search/error_text.h"

namespace {

void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "value_text_fuzz: %s: [%s]\n", what, text.c_str());
  std::abort();
}

bool digits(const std::string& s, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Decimal digits, "-" in front when negative, built one digit at a time from the top.
std::string integerReference(std::int64_t value) {
  std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return value < 0 ? "-" + out : out;
}

// Two digits at least, with a leading zero below ten.
std::string twoDigits(long value) {
  return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value);
}

std::string nineDigits(unsigned long value) {
  std::string s = std::to_string(value);
  return s.size() < 9 ? std::string(9 - s.size(), '0') + s : s;
}

// True when `text` has the shape of `pattern`: 'd' a digit, 's' "+" or "-", anything else
// itself.
bool shaped(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool fits = pattern[i] == 'd'   ? digits(text, i, 1)
                      : pattern[i] == 's' ? text[i] == '+' || text[i] == '-'
                                          : text[i] == pattern[i];
    if (!fits) return false;
  }
  return true;
}

// The 23-character exponent form: sign or blank, d.dddddddddddddd, E, sign, four digits; it
// must read back as the value to 15 significant digits. NaN and the infinities, which
// PostgreSQL's float columns hold, have words of their own.
void checkExponent(double value) {
  const std::string text = odbc::exponentText(value);
  if (std::isnan(value)) {
    if (text != "NAN") fail("not-a-number text", text);
    return;
  }
  if (std::isinf(value)) {
    if (text != (value < 0 ? "-INF" : "INF")) fail("infinity text", text);
    return;
  }
  if (text.size() != 23) fail("not 23 characters", text);
  if (text[0] != (std::signbit(value) && value != 0 ? '-' : ' ')) fail("wrong sign", text);
  if (!digits(text, 1, 1) || text[2] != '.' || !digits(text, 3, 14) || text[17] != 'E' ||
      (text[18] != '+' && text[18] != '-') || !digits(text, 19, 4))
    fail("wrong shape", text);
  if (value != 0 && text[1] == '0') fail("leading zero digit", text);
  // Read back in a wider type: near the largest double, 15 digits round past its range.
  const long double back = std::strtold(text.c_str(), nullptr);
  if (std::fabs(back - value) > std::fabs(static_cast<long double>(value)) * 1e-14L)
    fail("does not read back", text);
}

// What numericText must give for a driver's text of a decimal, built by cutting the text up:
// a decimal of at most 15 significant digits and an exponent of four digits at most takes the
// exponent form, NaN and the infinities their words, and anything else stays as it is.
std::string numericReference(const std::string& text) {
  static const std::regex number(R"(([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?)");
  static const std::regex word(R"(([+-]?)(nan|inf|infinity))", std::regex::icase);
  std::smatch part;
  if (std::regex_match(text, part, word))
    return std::tolower(static_cast<unsigned char>(part[2].str()[0])) == 'n' ? "NAN"
           : part[1] == "-"                                                  ? "-INF"
                                                                             : "INF";
  if (!std::regex_match(text, part, number) || part[2].length() + part[3].length() == 0)
    return text;
  const std::string digits = part[2].str() + part[3].str();
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return " 0.00000000000000E+0000";
  const std::string significant = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
  const std::string power = part[4].str();
  const bool down = !power.empty() && power[0] == '-';
  const std::size_t lead = power.find_first_not_of("+-0");
  // Beyond six digits any exponent is out of the form's reach, and of stol's.
  const long written = lead == std::string::npos ? 0
                       : power.size() - lead > 6 ? 1000000
                                                 : std::stol(power.substr(lead));
  const long exponent = static_cast<long>(part[2].length()) - 1 - static_cast<long>(first) +
                        (down ? -written : written);
  if (significant.size() > 15 || std::labs(exponent) > 9999) return text;
  char out[64];
  std::snprintf(out, sizeof out, "%c%c.%s%sE%c%04ld", part[1] == "-" ? '-' : ' ', significant[0],
                significant.substr(1).c_str(), std::string(15 - significant.size(), '0').c_str(),
                exponent < 0 ? '-' : '+', std::labs(exponent));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);

  const std::int64_t integer = in.ConsumeIntegral<std::int64_t>();
  if (odbc::integerText(integer) != integerReference(integer))
    fail("integer text", odbc::integerText(integer));

  double real = 0;
  const auto bytes = in.ConsumeBytes<std::uint8_t>(sizeof real);
  if (!bytes.empty()) std::memcpy(&real, bytes.data(), bytes.size());
  checkExponent(real);
  checkExponent(in.ConsumeFloatingPoint<double>());

  SQL_TIMESTAMP_STRUCT s;
  s.year = in.ConsumeIntegral<SQLSMALLINT>();
  s.month = in.ConsumeIntegral<SQLUSMALLINT>();
  s.day = in.ConsumeIntegral<SQLUSMALLINT>();
  s.hour = in.ConsumeIntegral<SQLUSMALLINT>();
  s.minute = in.ConsumeIntegral<SQLUSMALLINT>();
  s.second = in.ConsumeIntegral<SQLUSMALLINT>();
  s.fraction = in.ConsumeIntegral<SQLUINTEGER>();
  const std::string date = twoDigits(s.year) + "-" + twoDigits(s.month) + "-" + twoDigits(s.day);
  const std::string time =
      twoDigits(s.hour) + ":" + twoDigits(s.minute) + ":" + twoDigits(s.second);
  if (odbc::dateText({s.year, s.month, s.day}) != date) fail("date text", date);
  if (odbc::timeText({s.hour, s.minute, s.second}) != time) fail("time text", time);
  if (odbc::timestampText(s) != date + " " + time + "." + nineDigits(s.fraction))
    fail("timestamp text", odbc::timestampText(s));

  // datetimeoffset as a driver writes it: four-digit year, two-digit fields, as many fraction
  // digits as the column's scale (none for scale 0) and the offset; the fraction becomes nine
  // digits.
  const int scale = in.ConsumeIntegralInRange(0, 9);
  unsigned long unit = 1;  // of the last fraction digit the driver writes, in nanoseconds
  for (int i = scale; i < 9; ++i) unit *= 10;
  const unsigned long nanoseconds = s.fraction % 1000000000ul / unit * unit;
  const unsigned year = static_cast<unsigned>(s.year) % 10000;
  char year4[8];
  std::snprintf(year4, sizeof year4, "%04u", year);
  const std::string fields = "-" + twoDigits(s.month % 100) + "-" + twoDigits(s.day % 100) + " " +
                             twoDigits(s.hour % 100) + ":" + twoDigits(s.minute % 100) + ":" +
                             twoDigits(s.second % 100);
  const std::string offset = std::string(in.ConsumeBool() ? " -" : " +") +
                             twoDigits(in.ConsumeIntegral<std::uint8_t>() % 100) + ":" +
                             twoDigits(in.ConsumeIntegral<std::uint8_t>() % 100);
  const std::string driverText =
      year4 + fields + (scale ? "." + nineDigits(nanoseconds).substr(0, scale) : "") + offset;
  if (odbc::timestampOffsetText(driverText) !=
      twoDigits(year) + fields + "." + nineDigits(nanoseconds) + offset)
    fail("offset text", odbc::timestampOffsetText(driverText));
  // Any other text comes back as it is, or in the offset form when it had the driver's shape.
  const std::string other = in.ConsumeRandomLengthString(48);
  const std::string otherText = odbc::timestampOffsetText(other);
  const std::size_t yearEnd = otherText.find('-');
  if (otherText != other &&
      !(yearEnd >= 2 && yearEnd <= 4 &&
        shaped(otherText.substr(yearEnd), "-dd-dd dd:dd:dd.ddddddddd sdd:dd")))
    fail("offset text of another shape", otherText);

  // A driver's text of a decimal, mostly of the characters that such texts hold.
  std::string decimalText = in.ConsumeRandomLengthString(48);
  for (char& c : decimalText)
    if (static_cast<unsigned char>(c) % 8 != 0) c = "0123456789000000.-+eEnaiNAIfty00"[c & 31];
  if (odbc::numericText(decimalText) != numericReference(decimalText))
    fail("numeric text", odbc::numericText(decimalText));

  // The period rule: added when the message is not empty and its last byte sorts after ".".
  const std::string message = in.ConsumeRemainingBytesAsString();
  const bool period = !message.empty() && static_cast<unsigned char>(message.back()) > 0x2E;
  if (isci::withClosingPeriod(message) != message + (period ? "." : ""))
    fail("period rule", message);
  return 0;
}
