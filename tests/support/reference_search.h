#pragma once

// The matching rules written out as plainly as they read, with no attention to speed: the
// reference that the tool's fast row search is compared with, in the tests and the fuzz target.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace reference {

// The lines of a row's text: a line ends at CR, LF or NUL; one CR and then one LF are skipped
// after it; a NUL ends the text, and a break at the very end starts no further line.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    std::string line;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
      line += text[i++];
    out.push_back(line);
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

// A-Z lower-cased, every other byte as it is.
inline std::string lower(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    out += (b >= 0x41 && b <= 0x5A) ? static_cast<char>(b + 0x20) : c;
  }
  return out;
}

// Where the lower-cased term occurs in `line`, a text without breaks: the start and the end
// of each occurrence, in order. The line is compared lower-cased and, when trimmed, without
// its spaces, so that an occurrence may hold blanks between the term's bytes; an empty term
// occurs nowhere.
inline std::vector<std::pair<std::size_t, std::size_t>> occurrences(const std::string& line,
                                                                    const std::string& term,
                                                                    bool trim) {
  std::string compare;
  std::vector<std::size_t> at;  // where each byte of the compare text stands in the line
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (trim && line[i] == ' ') continue;
    compare += line[i];
    at.push_back(i);
  }
  compare = lower(compare);
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (term.empty()) return out;
  for (std::size_t i = 0; i + term.size() <= compare.size(); ++i)
    if (compare.compare(i, term.size(), term) == 0)
      out.emplace_back(at[i], at[i + term.size() - 1] + 1);
  return out;
}

// True when the line holds the lower-cased terms, as `occurrences` finds them; an empty second
// term is not looked for.
inline bool matches(const std::string& line, const std::string& c1, const std::string& c2,
                    bool trim) {
  return !occurrences(line, c1, trim).empty() &&
         (c2.empty() || !occurrences(line, c2, trim).empty());
}

// The lines of `text` that hold the lower-cased terms, with their numbers from 1.
inline std::vector<std::pair<std::size_t, std::string>> foundLines(const std::string& text,
                                                                   const std::string& c1,
                                                                   const std::string& c2,
                                                                   bool trim) {
  std::vector<std::pair<std::size_t, std::string>> out;
  const std::vector<std::string> all = lines(text);
  for (std::size_t n = 1; n <= all.size(); ++n)
    if (matches(all[n - 1], c1, c2, trim)) out.emplace_back(n, all[n - 1]);
  return out;
}

// A line that a search with context shows: found, or shown beside a found line.
struct ShownLine {
  bool found;
  std::size_t number;
  std::string line;
  bool operator==(const ShownLine&) const = default;
};

// The lines of `text` that grep shows with -B `before` and -A `after`, in order: every line
// that holds the lower-cased terms, up to `most` of them, and the lines within `before` before
// and `after` after each. Past the last of `most`, the lines after it are shown as context
// whether or not they hold the terms, as grep -m shows them.
inline std::vector<ShownLine> shownLines(
    const std::string& text, const std::string& c1, const std::string& c2, bool trim,
    std::size_t before, std::size_t after,
    std::size_t most = std::numeric_limits<std::size_t>::max()) {
  const std::vector<std::string> all = lines(text);
  enum Kind { None, Context, Found };
  std::vector<Kind> kinds(all.size(), None);
  std::size_t found = 0;
  for (std::size_t i = 0; i < all.size() && found < most; ++i)
    if (matches(all[i], c1, c2, trim)) {
      kinds[i] = Found;
      ++found;
    }
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (kinds[i] != Found) continue;
    const std::size_t first = i < before ? 0 : i - before;
    const std::size_t last = std::min(all.size() - 1, i + std::min(after, all.size()));
    for (std::size_t j = first; j <= last; ++j)
      if (kinds[j] == None) kinds[j] = Context;
  }
  std::vector<ShownLine> out;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (kinds[i] != None) out.push_back({kinds[i] == Found, i + 1, all[i]});
  return out;
}

// The report line of line n: the key, the number, and the line without the bytes 0x00-0x20
// at either end; for a context line, with dashes in place of the equals signs.
inline std::string reportLine(const std::string& key, std::size_t n, const std::string& line,
                              bool found = true) {
  const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t first = 0, last = line.size();
  while (first < last && blankOrControl(line[first])) ++first;
  while (last > first && blankOrControl(line[last - 1])) --last;
  const std::string bar = found ? "====" : "----";
  return key + " " + bar + " Line: " + std::to_string(n) + " " + bar + "> " +
         line.substr(first, last - first);
}

}  // namespace reference
