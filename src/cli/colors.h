#pragma once

#include <string>
#include <string_view>

#include "cli/cli_options.h"

namespace isci {

// grep's default colours, as SGR parameters: the key takes the colour of grep's file name.
inline constexpr std::string_view kMatchColor = "01;31";
inline constexpr std::string_view kKeyColor = "35";
inline constexpr std::string_view kLineNumberColor = "32";
inline constexpr std::string_view kSeparatorColor = "36";

// Appends `text` in the colour `sgr`, opened and closed as grep does it, so that a line the
// terminal wraps keeps no colour past the text; an empty text adds nothing.
void appendPainted(std::string& out, std::string_view sgr, std::string_view text);

// True when the output is to be coloured: always for Always; for Auto only on a terminal whose
// TERM (null when unset) is set and not "dumb", and while NO_COLOR is unset or empty.
bool colorWanted(ColorWhen when, bool outputIsTerminal, const char* term, const char* noColor);

}  // namespace isci
