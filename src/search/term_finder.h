#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace isci {

// Finds a lower-cased term in raw text as the line matcher compares it: every byte of the text
// lower-cased and, when blanks are skipped, with the spaces between the term's bytes ignored.
class TermFinder {
 public:
  TermFinder(std::string term, bool skipBlanks);

  // Returns the first position in [from, end) where the term starts, or `end` when there is
  // none. A term that no line can hold (empty, or with a line break or NUL, or with a space
  // while blanks are skipped) is never found.
  const char* find(const char* from, const char* end) const noexcept;

  // Returns the end of the occurrence that starts at `start` (a position find returned), which
  // lies past any blanks skipped inside it, or nullptr when the term does not start there.
  const char* matchEnd(const char* start, const char* end) const noexcept {
    return findable_ ? endAt(start, end) : nullptr;
  }

  // True when the term occurs in `line`, a text without line breaks.
  bool foundIn(std::string_view line) const noexcept {
    return find(line.data(), line.data() + line.size()) != line.data() + line.size();
  }

 private:
  // The end of the term compared from `p` on, or nullptr where it differs.
  const char* endAt(const char* p, const char* end) const noexcept;
  // The end of the term's bytes from `index` on compared from `p` on, or nullptr.
  const char* compareFrom(std::size_t index, const char* p, const char* end) const noexcept;
  // The start of the occurrence whose anchor byte lies at `p`, reaching back no further than
  // `from`, or nullptr when there is none.
  const char* startAround(const char* p, const char* from, const char* end) const noexcept;

  std::string term_;
  bool skipBlanks_;
  bool findable_;
  // The term's bytes that a place must show before it is compared in full, rarest first, and
  // the index of the byte whose position stands for the place: the first byte without blank
  // skipping; with it, the rarest byte, whose neighbours may also be blanks.
  std::array<std::size_t, 3> probes_{};
  std::size_t probeCount_ = 0;
  std::size_t anchor_ = 0;
};

// Turns the 32-place screen of the term search on or off, so that the 16-place one can be tried
// on a processor that has both; returns false, changing nothing, where there is only the latter.
bool useWideScreen(bool on) noexcept;

}  // namespace isci
