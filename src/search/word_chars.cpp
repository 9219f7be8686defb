#include "search/word_chars.h"

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>

namespace isci {

namespace {

bool isAsciiWord(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isContinuation(unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 character that `lead` starts, or 0 when no character starts so.
std::size_t sequenceLength(unsigned char lead) noexcept {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when bytes[0, size) are one valid UTF-8 character (no overlong form, no surrogate, not
// past U+10FFFF) whose class is a word's. Asked of RE2 itself, so that -w and the patterns of -E
// share one table of letters.
bool isUnicodeWord(const unsigned char* bytes, std::size_t size) noexcept {
  if (size < 2 || sequenceLength(bytes[0]) != size) return true;
  for (std::size_t i = 1; i < size; ++i)
    if (!isContinuation(bytes[i])) return true;
  const unsigned char second = bytes[1];
  if ((bytes[0] == 0xE0 && second < 0xA0) || (bytes[0] == 0xED && second > 0x9F) ||
      (bytes[0] == 0xF0 && second < 0x90) || (bytes[0] == 0xF4 && second > 0x8F))
    return true;
  static const RE2 word(std::string("[") + kWordClassItems + "]");
  return RE2::FullMatch(
      re2::StringPiece(reinterpret_cast<const char*>(bytes), static_cast<int>(size)), word);
}

}  // namespace

bool wordCharacterBefore(const char* begin, const char* at, bool skipBlanks) noexcept {
  // Up to four bytes of the compare text, read backwards: the last is the character's end.
  unsigned char bytes[4];
  std::size_t count = 0;
  for (const char* p = at; p > begin && count < 4;) {
    const auto c = static_cast<unsigned char>(*--p);
    if (skipBlanks && c == ' ') continue;
    bytes[count++] = c;
    if (!isContinuation(c)) break;
  }
  if (count == 0) return false;
  if (bytes[0] < 0x80) return isAsciiWord(bytes[0]);
  // The bytes were gathered from the end: put them in text order.
  unsigned char ordered[4];
  for (std::size_t i = 0; i < count; ++i) ordered[i] = bytes[count - 1 - i];
  return isUnicodeWord(ordered, count);
}

bool wordCharacterAfter(const char* at, const char* end, bool skipBlanks) noexcept {
  unsigned char bytes[4];
  std::size_t count = 0;
  std::size_t wanted = 1;
  for (const char* p = at; p < end && count < wanted; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (skipBlanks && c == ' ') continue;
    if (count == 0) {
      if (c < 0x80) return isAsciiWord(c);
      wanted = sequenceLength(c);
      if (wanted == 0) return true;
    }
    bytes[count++] = c;
  }
  if (count == 0) return false;
  return isUnicodeWord(bytes, count);
}

}  // namespace isci
