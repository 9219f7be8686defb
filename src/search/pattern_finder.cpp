#include "search/pattern_finder.h"

#include <re2/filtered_re2.h>
#include <re2/re2.h>

#include <algorithm>

#include "search/byte_block.h"
#include "search/byte_frequency.h"
#include "search/ere_pattern.h"
#include "search/lower_case.h"
#include "search/word_chars.h"

namespace isci {

namespace {

// The first stretch of text a search compares at once, and the most: stretches grow while they
// hold no match, so that a text with a match in every line is not copied far ahead of it.
constexpr std::size_t kFirstStretch = 4096;
constexpr std::size_t kLongestStretch = std::size_t{1} << 20;

RE2::Options patternOptions() {
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_longest_match(true);
  options.set_log_errors(false);
  return options;
}

bool isBreakOrNul(char c) noexcept { return c == '\r' || c == '\n' || c == '\0'; }

// Appends the compare text of [p, end) to `out`: A-Z lower-cased, the spaces left out unless
// `keepBlanks`, and each break written as one LF (a CR alone or before an LF, or an LF). Blocks
// with nothing to change but the case go whole. Returns true when a NUL ended the text.
bool appendCompare(const char* p, const char* end, bool keepBlanks, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(end - p));
  char* to = out.data() + start;
  const auto one = [&]() {
    char c = *p;
    if (c == '\0') return false;
    if (c == '\r') {
      c = '\n';
      if (p + 1 < end && p[1] == '\n') ++p;
    }
    *to = lowerAscii(c);
    to += keepBlanks || c != ' ';
    ++p;
    return true;
  };
  const ByteBlock a = splatBlock('A'), z = splatBlock('Z'), bit = splatBlock(0x20);
  bool ended = false;
  while (p < end && !ended) {
    if (end - p < static_cast<std::ptrdiff_t>(kBlockBytes)) {
      ended = !one();
      continue;
    }
    const ByteBlock block = loadBlock(p);
    ByteBlock special = lanesEqual(block, '\r') | lanesEqual(block, '\0');
    if (!keepBlanks) special |= lanesEqual(block, ' ');
    if (anyLane(special)) {
      for (const char* blockEnd = p + kBlockBytes; p < blockEnd && !ended;) ended = !one();
      continue;
    }
    const ByteBlock upper = reinterpret_cast<ByteBlock>((block >= a) & (block <= z));
    const ByteBlock lowered = block | (upper & bit);
    std::memcpy(to, &lowered, sizeof lowered);
    to += kBlockBytes;
    p += kBlockBytes;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return ended;
}

// The shortest text that screens lines well enough to be worth looking for first.
constexpr int kShortestAtom = 3;

// Texts of which every match of `pattern` (RE2's syntax, for a lower-cased compare text) holds
// at least one, as RE2's prefilter works them out; none when it finds no such set. The
// prefilter lower-cases letters beyond ASCII too, which the compare text keeps as they are, so
// of a text with such letters only its longest ASCII stretch is kept, itself as sure to occur.
std::vector<std::string> atomsOf(const std::string& pattern, const RE2::Options& options) {
  re2::FilteredRE2 filter(kShortestAtom);
  int id = 0;
  if (filter.Add(pattern, options, &id) != RE2::NoError) return {};
  std::vector<std::string> all;
  filter.Compile(&all);
  std::vector<int> potential;
  filter.AllPotentials({}, &potential);
  if (!potential.empty() || all.empty()) return {};
  // The prefilter is an AND-OR tree over the texts, and a set of them is held by every match
  // when the texts outside it cannot satisfy the tree alone. Texts are dropped from the set,
  // likeliest first, while it stays so, so that a common text needed only beside a rare one is
  // not looked for ("datum" in storno_?datum).
  const auto likelihood = [](const std::string& text) {
    double odds = 1;
    for (char c : text) odds *= kByteFrequency[static_cast<unsigned char>(c)] / 1000.0;
    return odds;
  };
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return likelihood(all[a]) > likelihood(all[b]); });
  std::vector<bool> kept(all.size(), true);
  for (std::size_t candidate : order) {
    kept[candidate] = false;
    std::vector<int> outside;
    for (std::size_t i = 0; i < all.size(); ++i)
      if (!kept[i]) outside.push_back(static_cast<int>(i));
    filter.AllPotentials(outside, &potential);
    if (!potential.empty()) kept[candidate] = true;
  }
  std::vector<std::string> atoms;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!kept[i]) continue;
    const std::string& atom = all[i];
    std::size_t best = 0, bestSize = 0;
    for (std::size_t at = 0; at < atom.size();) {
      std::size_t stop = at;
      while (stop < atom.size() && static_cast<unsigned char>(atom[stop]) < 0x80) ++stop;
      if (stop - at > bestSize) best = at, bestSize = stop - at;
      at = stop + 1;
    }
    if (bestSize < static_cast<std::size_t>(kShortestAtom)) return {};
    atoms.push_back(atom.substr(best, bestSize));
  }
  return atoms;
}

// True when the pattern as typed may name a character whose lower case RE2 takes to be an ASCII
// letter (the dotted capital I, U+0130, and the Kelvin sign, U+212A), which would give the
// prefilter an ASCII text that the compare text does not hold: the character itself or one near
// enough to bound a short range holding it, or a code point written in hexadecimal.
bool namesFoldingToAscii(std::string_view pattern) {
  for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
    const auto c = static_cast<unsigned char>(pattern[i]);
    const auto next = static_cast<unsigned char>(pattern[i + 1]);
    if (c == '\\' && next == 'x') return true;
    if (c == 0xC4 && next >= 0xAD && next <= 0xB3) return true;
    if (c == 0xE2 && next == 0x84 && i + 2 < pattern.size()) {
      const auto last = static_cast<unsigned char>(pattern[i + 2]);
      if (last >= 0xA7 && last <= 0xAD) return true;
    }
  }
  return false;
}

// The byte length of the UTF-8 character that ends at `text[at]` exclusive, 1 when none does.
std::size_t characterBefore(const std::string& text, std::size_t at) {
  std::size_t size = 1;
  while (size < 4 && size < at && (static_cast<unsigned char>(text[at - size]) & 0xC0) == 0x80)
    ++size;
  return size <= at ? size : 1;
}

}  // namespace

PatternFinder::PatternFinder(std::string_view pattern, bool skipBlanks, bool words)
    : skipBlanks_(skipBlanks), words_(words) {
  // Lines never hold a break, so ^ and $ stand at the breaks of a stretch of several lines.
  const std::string translated = re2Pattern(pattern);
  // Compiled alone first, so that a message quotes the pattern without what is added here.
  if (const re2::RE2 alone(translated, patternOptions()); !alone.ok())
    throw PatternError(alone.error());
  if (!namesFoldingToAscii(pattern))
    for (std::string& atom : atomsOf(translated, patternOptions()))
      atoms_.emplace_back(std::move(atom), skipBlanks);
  std::string text = "(?m)";
  const std::string word = std::string("[") + kWordClassItems + "]";
  const std::string nonWord = std::string("[^") + kWordClassItems + "]";
  text += words ? "(?:^|" + nonWord + ")(" + translated + ")(?:" + nonWord + "|$)"
                : "(?:" + translated + ")";
  regex_ = std::make_unique<re2::RE2>(text, patternOptions());
  if (!regex_->ok()) throw PatternError(regex_->error());
}

PatternFinder::~PatternFinder() = default;

bool PatternFinder::compareLines(const char* from, const char* end) const {
  compare_.clear();
  return appendCompare(from, end, !skipBlanks_, compare_);
}

void PatternFinder::compareLine(std::string_view line, bool withPlaces) const {
  compare_.clear();
  if (!skipBlanks_ || !withPlaces) {
    appendCompare(line.data(), line.data() + line.size(), !skipBlanks_, compare_);
    return;
  }
  rawIndex_.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    compare_ += lowerAscii(line[i]);
    rawIndex_.push_back(i);
  }
}

const char* PatternFinder::findAtom(const char* from, const char* end) const {
  const char* best = end;
  const char* limit = end;
  for (const TermFinder& atom : atoms_) {
    const char* at = atom.find(from, limit);
    if (at == limit) continue;
    best = at;
    // Only a place before it matters now, in its line or an earlier one.
    limit = std::find_if(at, end, isBreakOrNul);
  }
  return best;
}

const char* PatternFinder::find(const char* from, const char* end) const {
  if (!atoms_.empty()) return findAtom(from, end);
  std::size_t stretch = kFirstStretch;
  for (const char* p = from; p < end; stretch = std::min(stretch * 2, kLongestStretch)) {
    // Whole lines, so that each is compared with its own ^ and $.
    const char* stop = end;
    if (static_cast<std::size_t>(end - p) > stretch) {
      stop = std::find_if(p + stretch, end, isBreakOrNul);
      if (stop < end && *stop == '\r') ++stop;
      if (stop < end && *stop == '\n') ++stop;
    }
    const bool ended = compareLines(p, stop);
    re2::StringPiece match[2];
    const int parts = words_ ? 2 : 1;
    if (regex_->Match(compare_, 0, compare_.size(), re2::RE2::UNANCHORED, match, parts)) {
      // The line the match starts in is the one after as many breaks as stand before it.
      const auto at = static_cast<std::size_t>(match[parts - 1].data() - compare_.data());
      auto lines =
          std::count(compare_.begin(), compare_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
      const char* line = p;
      for (; lines > 0; ++line) {
        if (*line == '\r' && line + 1 < stop && line[1] == '\n') ++line;
        if (*line == '\r' || *line == '\n') --lines;
      }
      // A NUL at the start of a line ends the text before that line begins.
      return ended && *line == '\0' ? end : line;
    }
    if (ended) return end;  // a NUL ended the text, and no line follows
    p = stop;
  }
  return end;
}

bool PatternFinder::foundIn(std::string_view line) const {
  compareLine(line, false);
  return regex_->Match(compare_, 0, compare_.size(), re2::RE2::UNANCHORED, nullptr, 0);
}

void PatternFinder::addPlaces(std::string_view line, std::vector<Span>& places) const {
  compareLine(line, true);
  const std::size_t size = compare_.size();
  const int parts = words_ ? 2 : 1;
  re2::StringPiece match[2];
  for (std::size_t from = 0; from <= size;) {
    if (!regex_->Match(compare_, from, size, re2::RE2::UNANCHORED, match, parts)) break;
    const auto begin = static_cast<std::size_t>(match[parts - 1].data() - compare_.data());
    const std::size_t end = begin + match[parts - 1].size();
    if (end > begin) {
      if (skipBlanks_)
        places.push_back({rawIndex_[begin], rawIndex_[end - 1] + 1});
      else
        places.push_back({begin, end});
    }
    // Next from the end of this match; with words, from the character before it, which may
    // stand beside the next word. An empty match moves one byte on.
    std::size_t next = end > begin ? end : end + 1;
    if (words_ && next <= size && next > 0) {
      const std::size_t back = next - characterBefore(compare_, next);
      next = std::max(back, from + 1);
    }
    from = next;
  }
}

}  // namespace isci
