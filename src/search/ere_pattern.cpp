#include "search/ere_pattern.h"

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "search/lower_case.h"
#include "search/word_chars.h"

namespace isci {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool isLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Appends the code points [from, to] as a bracket expression's item.
void appendRange(std::string& out, std::uint32_t from, std::uint32_t to) {
  char text[32];
  if (to > from)
    std::snprintf(text, sizeof text, "\\x{%X}-\\x{%X}", static_cast<unsigned>(from),
                  static_cast<unsigned>(to));
  else
    std::snprintf(text, sizeof text, "\\x{%X}", static_cast<unsigned>(from));
  out += text;
}

// The character set of one bracket expression, as the lower-cased text meets it.
struct BracketSet {
  std::bitset<128> ascii;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;  // from U+0080 up
  std::string classes;  // RE2 classes for what no list of characters can say (\pL, \p{Lu})

  void add(std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t c = from; c <= to && c < 128; ++c) ascii.set(c);
    if (to >= 128) ranges.emplace_back(from < 128 ? 128 : from, to);
  }
  void addIf(bool (*test)(int)) {
    for (int c = 0; c < 128; ++c)
      if (test(c)) ascii.set(static_cast<std::size_t>(c));
  }

  // RE2's bracket expression; a capital in the set stands for its lower case as well, since
  // only lower case is left in the text.
  std::string re2(bool negated) const {
    std::bitset<128> folded = ascii;
    for (char c = 'A'; c <= 'Z'; ++c)
      if (ascii.test(static_cast<std::size_t>(c)))
        folded.set(static_cast<std::size_t>(lowerAscii(c)));
    std::string out = negated ? "[^" : "[";
    for (std::size_t c = 0; c < 128; ++c) {
      if (!folded.test(c)) continue;
      std::size_t last = c;
      while (last + 1 < 128 && folded.test(last + 1)) ++last;
      appendRange(out, static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(last));
      c = last;
    }
    for (const auto& [from, to] : ranges) appendRange(out, from, to);
    out += classes;
    out += ']';
    return out;
  }
};

// C-locale character classes, written out so that no locale changes them.
bool isAlpha(int c) { return isLetter(static_cast<char>(c)); }
bool isAlnum(int c) { return isAlpha(c) || isDigit(static_cast<char>(c)); }
bool isDigitClass(int c) { return isDigit(static_cast<char>(c)); }
bool isXdigit(int c) {
  return isDigit(static_cast<char>(c)) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isCntrl(int c) { return c < 32 || c == 127; }
bool isPrint(int c) { return c >= 32 && c < 127; }
bool isGraph(int c) { return c > 32 && c < 127; }
bool isPunct(int c) { return isGraph(c) && !isAlnum(c); }

// Reads one pattern left to right and writes RE2's form of it.
class Translator {
 public:
  explicit Translator(std::string_view ere) : in_(ere) {}

  std::string run() {
    while (at_ < in_.size()) step();
    return out_;
  }

 private:
  [[noreturn]] void fail(const std::string& message) const { throw PatternError(message); }

  // The UTF-8 character at at_ as a code point, moving past it.
  std::uint32_t takeCharacter() {
    const auto lead = static_cast<unsigned char>(in_[at_]);
    const std::size_t size = lead < 0x80    ? 1
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
    if (size == 0 || at_ + size > in_.size()) fail("invalid UTF-8");
    std::uint32_t cp = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
      const auto c = static_cast<unsigned char>(in_[at_ + i]);
      if ((c & 0xC0) != 0x80) fail("invalid UTF-8");
      cp = cp << 6 | (c & 0x3F);
    }
    at_ += size;
    return cp;
  }

  void beginAtom() {
    atomStart_ = out_.size();
    afterRepeat_ = false;
    atStart_ = false;
  }

  void step() {
    const char c = in_[at_];
    switch (c) {
      case '\\':
        return escape();
      case '[':
        ++at_;
        beginAtom();
        out_ += bracket();
        return;
      case '(':
        if (at_ + 1 < in_.size() && in_[at_ + 1] == '?')
          fail("missing argument to repetition operator: ?");
        ++at_;
        groups_.push_back(out_.size());
        out_ += '(';
        atStart_ = true;
        afterRepeat_ = false;
        return;
      case ')':
        ++at_;
        out_ += ')';
        if (!groups_.empty()) {
          atomStart_ = groups_.back();
          groups_.pop_back();
        }
        afterRepeat_ = false;
        atStart_ = false;
        return;
      case '|':
      case '^':
        ++at_;
        out_ += c;
        atStart_ = true;
        afterRepeat_ = false;
        return;
      case '$':
        ++at_;
        out_ += c;
        atomStart_ = kNone;
        return;
      case '*':
      case '+':
      case '?':
        ++at_;
        return repeat(std::string(1, c));
      case '{':
        if (const std::string interval = takeInterval(); !interval.empty()) return repeat(interval);
        ++at_;
        beginAtom();
        out_ += "\\{";
        return;
      default:
        break;
    }
    beginAtom();
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t start = at_;
      takeCharacter();
      out_.append(in_.substr(start, at_ - start));
      return;
    }
    ++at_;
    out_ += lowerAscii(c);
  }

  // A repetition operator after an atom. grep reads a second one as repeating the first
  // repetition (a+? is (a+)?), where RE2 would take it for a lazy operator or refuse it.
  void repeat(const std::string& op) {
    if (atStart_ || atomStart_ == kNone) fail("missing argument to repetition operator: " + op);
    if (afterRepeat_) {
      out_.insert(atomStart_, "(?:");
      out_ += ')';
    }
    out_ += op;
    afterRepeat_ = true;
  }

  // The interval at at_ ("{2}", "{2,}", "{,3}", "{2,3}") in RE2's form, moving past it, or ""
  // when the brace starts none and stands for itself.
  std::string takeInterval() {
    std::size_t p = at_ + 1;
    std::string low, high;
    while (p < in_.size() && isDigit(in_[p])) low += in_[p++];
    bool comma = false;
    if (p < in_.size() && in_[p] == ',') {
      comma = true;
      ++p;
      while (p < in_.size() && isDigit(in_[p])) high += in_[p++];
    }
    if (p >= in_.size() || in_[p] != '}' || (low.empty() && !comma) ||
        (low.empty() && high.empty()))
      return "";
    at_ = p + 1;
    std::string interval = "{";
    interval += low.empty() ? "0" : low;
    if (comma) interval += ',';
    interval += high;
    interval += '}';
    return interval;
  }

  void escape() {
    if (at_ + 1 >= in_.size()) fail("trailing \\");
    const char next = in_[at_ + 1];
    at_ += 2;
    beginAtom();
    switch (next) {
      case 'w':
        out_ += std::string("[") + kWordClassItems + "]";
        return;
      case 'W':
        out_ += std::string("[^") + kWordClassItems + "]";
        return;
      case '<':
      case '>':
      case '`':
      case '\'':
        fail(std::string("invalid escape sequence: \\") + next);
      case 'b':
      case 'B':
        // An assertion: nothing to repeat.
        atomStart_ = kNone;
        break;
      default:
        break;
    }
    out_ += '\\';
    if (static_cast<unsigned char>(next) >= 0x80) {
      at_ -= 1;
      const std::size_t start = at_;
      takeCharacter();
      out_.append(in_.substr(start, at_ - start));
      return;
    }
    out_ += next;
    // A class's name keeps its letters, whose case is part of it (\pL, \p{Lu}).
    if ((next == 'p' || next == 'P') && at_ < in_.size()) {
      std::size_t stop = at_ + 1;
      if (in_[at_] == '{') {
        const std::size_t close = in_.find('}', at_);
        stop = close == std::string_view::npos ? in_.size() : close + 1;
      }
      out_.append(in_.substr(at_, stop - at_));
      at_ = stop;
    }
  }

  // One element of a bracket expression that stands for a single character: a character, or a
  // collating symbol or equivalence class of one character ("[.-.]", "[=a=]").
  std::uint32_t bracketCharacter() {
    if (in_[at_] == '[' && at_ + 1 < in_.size() && (in_[at_ + 1] == '.' || in_[at_ + 1] == '=')) {
      const char kind = in_[at_ + 1];
      const std::size_t start = at_;
      at_ += 2;
      if (at_ >= in_.size()) fail("missing ]: " + std::string(in_.substr(start)));
      const std::uint32_t cp = takeCharacter();
      if (at_ + 1 >= in_.size() || in_[at_] != kind || in_[at_ + 1] != ']')
        fail("invalid collating element: " + std::string(in_.substr(start)));
      at_ += 2;
      return cp;
    }
    return takeCharacter();
  }

  // A bracket expression after its '[', as POSIX reads it: a ']' first is a member, a backslash
  // is itself, and a '-' first or last is a member.
  std::string bracket() {
    const std::size_t start = at_ - 1;
    const auto missing = [&] { fail("missing ]: " + std::string(in_.substr(start))); };
    bool negated = false;
    if (at_ < in_.size() && in_[at_] == '^') negated = true, ++at_;
    BracketSet set;
    for (bool first = true;; first = false) {
      if (at_ >= in_.size()) missing();
      if (in_[at_] == ']' && !first) {
        ++at_;
        break;
      }
      if (in_.substr(at_, 2) == "[:") {
        const std::size_t close = in_.find(":]", at_ + 2);
        if (close == std::string_view::npos) missing();
        addClass(set, in_.substr(at_ + 2, close - at_ - 2));
        at_ = close + 2;
        continue;
      }
      const std::size_t itemStart = at_;
      const std::uint32_t from = bracketCharacter();
      std::uint32_t to = from;
      if (at_ + 1 < in_.size() && in_[at_] == '-' && in_[at_ + 1] != ']') {
        ++at_;
        to = bracketCharacter();
        if (to < from)
          fail("invalid character class range: " +
               std::string(in_.substr(itemStart, at_ - itemStart)));
      }
      set.add(from, to);
    }
    return set.re2(negated);
  }

  // The named class; letters beyond ASCII are Unicode's, as in a UTF-8 locale, and the other
  // classes are ASCII's, as RE2 knows them. Upper and lower case both hold the ASCII letters,
  // which fold.
  void addClass(BracketSet& set, std::string_view name) {
    if (name == "alpha" || name == "alnum") {
      set.addIf(name == "alpha" ? isAlpha : isAlnum);
      set.classes += "\\pL";
    } else if (name == "upper" || name == "lower") {
      set.addIf(isAlpha);
      set.classes += name == "upper" ? "\\p{Lu}" : "\\p{Ll}";
    } else if (name == "digit") {
      set.addIf(isDigitClass);
    } else if (name == "xdigit") {
      set.addIf(isXdigit);
    } else if (name == "space") {
      set.addIf(isSpace);
    } else if (name == "blank") {
      set.addIf(isBlank);
    } else if (name == "punct") {
      set.addIf(isPunct);
    } else if (name == "cntrl") {
      set.addIf(isCntrl);
    } else if (name == "print") {
      set.addIf(isPrint);
    } else if (name == "graph") {
      set.addIf(isGraph);
    } else {
      fail("invalid character class name: [:" + std::string(name) + ":]");
    }
  }

  std::string_view in_;
  std::size_t at_ = 0;
  std::string out_;
  std::vector<std::size_t> groups_;  // where each open group starts in out_
  std::size_t atomStart_ = kNone;    // where the last atom starts in out_; none after an anchor
  bool afterRepeat_ = false;         // the last thing written was a repetition operator
  bool atStart_ = true;              // nothing stands yet in the current branch
};

}  // namespace

std::string re2Pattern(std::string_view ere) { return Translator(ere).run(); }

}  // namespace isci
