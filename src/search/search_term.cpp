#include "search/search_term.h"

#include "search/word_chars.h"

namespace isci {

namespace {

// The longest UTF-8 character, which a word's neighbour may be.
constexpr std::ptrdiff_t kLongestCharacter = 4;

}  // namespace

SearchTerm::SearchTerm(std::string text, bool skipBlanks, TermRules rules)
    : literal_(rules.patterns ? std::string() : text, skipBlanks),
      skipBlanks_(skipBlanks),
      words_(rules.words) {
  // An empty pattern stays unfindable, as an empty term is.
  if (rules.patterns && !text.empty())
    pattern_ = std::make_unique<PatternFinder>(text, skipBlanks, rules.words);
}

bool SearchTerm::isWord(const char* begin, const char* start, const char* stop,
                        const char* end) const {
  return !wordCharacterBefore(begin, start, skipBlanks_) &&
         !wordCharacterAfter(stop, end, skipBlanks_);
}

const char* SearchTerm::findOther(const char* from, const char* end,
                                  const TermFinder& literal) const {
  if (pattern_) return pattern_->find(from, end);
  const char* at = literal.find(from, end);
  // A neighbour that the text may go on with past `end` is left for the line's own match.
  for (; at != end; at = literal.find(at + 1, end)) {
    const char* stop = literal.matchEnd(at, end);
    if (!wordCharacterBefore(from, at, skipBlanks_) &&
        (end - stop < kLongestCharacter || !wordCharacterAfter(stop, end, skipBlanks_)))
      return at;
  }
  return end;
}

bool SearchTerm::foundIn(std::string_view line) const {
  if (pattern_) return pattern_->foundIn(line);
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  if (!words_) return literal_.find(begin, end) != end;
  for (const char* at = literal_.find(begin, end); at != end; at = literal_.find(at + 1, end))
    if (isWord(begin, at, literal_.matchEnd(at, end), end)) return true;
  return false;
}

void SearchTerm::addPlaces(std::string_view line, std::vector<Span>& places) const {
  if (pattern_) return pattern_->addPlaces(line, places);
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  // From one byte past each place, so that overlapping places are found too.
  for (const char* at = literal_.find(begin, end); at != end; at = literal_.find(at + 1, end)) {
    const char* stop = literal_.matchEnd(at, end);
    if (!words_ || isWord(begin, at, stop, end))
      places.push_back(
          {static_cast<std::size_t>(at - begin), static_cast<std::size_t>(stop - begin)});
  }
}

}  // namespace isci
