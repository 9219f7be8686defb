#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace isci {

namespace detail {

struct FrequencyGroup {
  std::string_view bytes;
  std::uint8_t perMille;
};

// Rough occurrences per thousand bytes of stored SQL statements in Slovenian, with the prose of
// their comments and literals, letters counted in both cases together since the term search
// folds them. Every byte not named here (controls, rare punctuation, bytes from 0x80 up)
// counts as 1.
inline constexpr FrequencyGroup kFrequencyGroups[] = {
    {" ", 150},     {"e", 75},  {"a", 65},   {"st", 55},   {"rnio", 50}, {"l", 40},
    {"uc", 28},     {"d", 27},  {"p", 22},   {"km,.", 18}, {"'v", 14},   {"()", 12},
    {"zfbh\t", 10}, {"jg=", 8}, {"_w-0", 6}, {"1y;", 4},   {"q", 3},     {"23456789:*x\"", 2}};

constexpr std::array<std::uint8_t, 256> makeByteFrequency() {
  std::array<std::uint8_t, 256> table{};
  for (auto& f : table) f = 1;
  for (const FrequencyGroup& group : kFrequencyGroups)
    for (char c : group.bytes) table[static_cast<unsigned char>(c)] = group.perMille;
  return table;
}

}  // namespace detail

// How often a byte of a lower-cased term is expected in the text, in occurrences per thousand
// bytes: a fixed guess, so that the term search screens for the term's rarest bytes.
inline constexpr std::array<std::uint8_t, 256> kByteFrequency = detail::makeByteFrequency();

}  // namespace isci
