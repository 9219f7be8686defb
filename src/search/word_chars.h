#pragma once

namespace isci {

// What -w counts as part of a word, as grep does in a UTF-8 locale: ASCII letters, digits and
// '_', and every UTF-8 character that Unicode counts as a letter or a digit (categories L and
// N). A byte from 0x80 up that is no part of valid UTF-8 counts as a letter too, since in a
// code-page text such bytes are mostly letters. Blanks, when skipped, are passed over as the
// compare text leaves them out.

// True when the character just before `at` is a word character; reaching `begin` means the line
// starts there, which is no word character.
bool wordCharacterBefore(const char* begin, const char* at, bool skipBlanks) noexcept;

// True when the character at `at` is a word character; reaching `end` means the line ends
// there, which is no word character.
bool wordCharacterAfter(const char* at, const char* end, bool skipBlanks) noexcept;

// The same judgement written as a regular expression class for RE2, without the brackets.
inline constexpr const char* kWordClassItems = "\\pL\\pN_";

}  // namespace isci
