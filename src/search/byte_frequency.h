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

// Rough occurrences per thousand bytes of stored SQL statements and the prose in their comments
// and literals, letters counted in both cases together since the term search folds them.
// Every byte not named here (controls, rare punctuation, bytes from 0x80 up) counts as 1.
inline constexpr FrequencyGroup kFrequencyGroups[] = {
    {" ", 150}, {"e", 90},  {"ta", 65},       {"oin", 60},  {"sr", 55},
    {"l", 45},  {"c", 35},  {"d", 30},        {"umh", 25},  {"p.", 20},
    {"f", 18},  {",g", 15}, {"by", 12},       {"w_\t", 10}, {"()='01", 8},
    {"kv", 8},  {"2-", 6},  {"3456789:x", 4}, {"*z", 3},    {"j/\"<>+;[]", 2}};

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
