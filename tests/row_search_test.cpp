#include "search/row_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "search/line_matcher.h"

namespace {

using namespace std::string_literals;
using Found = std::vector<std::pair<std::size_t, std::string>>;

// The matching rules written out plainly, one line at a time: split at CR, LF or NUL (CR LF
// one break, NUL ends the text), lower-case A-Z, drop spaces when trimmed, look for each term.
Found plainSearch(const std::string& text, const std::string& term1, const std::string& term2,
                  bool trim) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
      line += text[i++];
    lines.push_back(line);
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  auto holds = [](const std::string& compare, const std::string& term) {
    return !term.empty() && compare.find(term) != std::string::npos;
  };
  Found found;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string compare;
    for (char c : lines[n])
      if (!(trim && c == ' ')) compare += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (holds(compare, term1) && (term2.empty() || holds(compare, term2)))
      found.emplace_back(n + 1, lines[n]);
  }
  return found;
}

Found rowSearch(const std::string& text, const std::string& term1, const std::string& term2,
                bool trim) {
  Found found;
  isci::LineMatcher matcher(term1, term2, trim);
  isci::forEachMatchingLine(text, matcher, [&found](std::size_t n, std::string_view line) {
    found.emplace_back(n, std::string(line));
  });
  return found;
}

// The row search looks for the first term in whole blocks of the text at once, so every
// piece is tried at every offset from a block's start and across a block's end.
TEST(RowSearch, FindsTheLinesThatLineByLineMatchingFinds) {
  const std::vector<std::string> pieces = {"SeLeCt * FrOm T",
                                           "s e l e c t  f r o m",
                                           "s   elect",
                                           "se  lect",
                                           "x\r\nselect\r\n",
                                           "from\n\rfrom\r\r",
                                           "select\0from"s,
                                           "a\0\r\nfrom"s,
                                           "\tfrom\t",
                                           "fro\r\nm",
                                           "\xC5\xA0OLA \xC5\xA1ola",
                                           "ss  s   sst",
                                           "",
                                           "FROMFROMFROM",
                                           "Status"};
  const std::vector<std::pair<std::string, std::string>> terms = {
      {"select", ""},   {"from", ""}, {"select", "from"}, {"s", ""},      {"st", ""},
      {"ss", ""},       {"m", "f"},   {"e l", ""},        {"\tfrom", ""}, {"\xC5\xA1ola", ""},
      {"fro\r\nm", ""}, {"", "from"}, {"sel ", ""},       {"x", "select"}};
  for (const std::string& piece : pieces) {
    for (std::size_t offset = 0; offset < 40; ++offset) {
      const std::string text = std::string(offset, 'x') + piece + std::string(40 - offset, ' ');
      for (const auto& [term1, term2] : terms) {
        for (bool trim : {true, false}) {
          ASSERT_EQ(rowSearch(text, term1, term2, trim), plainSearch(text, term1, term2, trim))
              << "text \"" << text << "\" terms \"" << term1 << "\", \"" << term2 << "\" trim "
              << trim;
        }
      }
    }
  }
}

}  // namespace
