#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace isci {

inline constexpr std::string_view kBeginMarker = "---------------------BEGIN---------------------";
inline constexpr std::string_view kEndMarker = "----------------------END----------------------";

// The pieces of a report line between the key and the line number, and between the number
// and the text.
inline constexpr std::string_view kLineNumberSeparator = " ==== Line: ";
inline constexpr std::string_view kTextSeparator = " ====> ";

// Returns the line without the bytes 0x00-0x20 at either end; bytes from 0x80 up always stay.
std::string_view displayText(std::string_view line) noexcept;

// Appends `key ==== Line: n ====> display text` to `out`, which is not cleared first.
void appendReportLine(std::string& out, std::string_view key, std::size_t lineNumber,
                      std::string_view line);

// Returns the report line of one matching line.
std::string reportLine(std::string_view key, std::size_t lineNumber, std::string_view line);

}  // namespace isci
