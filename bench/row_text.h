#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// Rows of the benchmark table and the terms searched in them. Every row's text is a stored
// statement of about 40 lines and 1.5 KB with CR LF breaks, derived from the row number alone.

// Found in about one line in 200, in varying case.
inline constexpr std::string_view kRareTerm = "stornodatum";
// Found in no row.
inline constexpr std::string_view kAbsentTerm = "zaloga_arhiv";
// Patterns for -E: one found in the lines of the rare term and in no other, one found nowhere.
inline constexpr std::string_view kRarePattern = "storno_?datum|zaloga_[0-9]+";
inline constexpr std::string_view kAbsentPattern = "zaloga_(arhiv|tmp)[0-9]*";
// Found in exactly one line of every row, so a search for it reports one line per row.
inline constexpr std::string_view kEveryRowTerm = "avtor:";

// The key columns of row `row` (from 0): Kljuc and Poz, with Poz below 10,000 so that the
// start-up key expression, which casts it to four characters, keeps it whole.
std::string rowKljuc(std::uint64_t row);
int rowPoz(std::uint64_t row);

// Replaces `out` with the text of row `row`.
void rowText(std::uint64_t row, std::string& out);

}  // namespace bench
