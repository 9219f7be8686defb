#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/byte_block.h"

namespace isci {

// The bytes a term search screens for, as the screens compare with them: for each, the byte, the
// folding applied to the text before comparing with it, its distance from a place and, for a
// neighbour that may be a blank, the table that tests it with one lookup where `tables` says
// that every neighbour's table serves.
struct ProbeBytes {
  std::array<char, 3> byte{};
  std::array<unsigned char, 3> fold{};
  std::array<std::ptrdiff_t, 3> offset{};
  alignas(16) std::array<std::array<unsigned char, 16>, 3> table{};
  bool tables = false;
};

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

  // Counts the places in `text` that each choice of bytes to screen for would let through, and
  // from then on screens for the bytes that let the fewest through in all the text so far: the
  // fixed guess of how often each byte occurs knows nothing of the words a table's texts share.
  void learnFrom(std::string_view text) noexcept;

 private:
  // The term's bytes that a place must show before it is compared in full, the chosen byte
  // first, and the index of the byte whose position stands for the place: the first byte
  // without blank skipping; with it, the chosen byte, whose neighbours may also be blanks.
  struct Probes {
    std::array<std::size_t, 3> at{};
    std::size_t count = 0;
    std::size_t anchor = 0;
  };

  // The probes chosen by the term's byte `k`.
  Probes probesAround(std::size_t k) const noexcept;
  // The guessed chance that a place shows the probes chosen by byte `k`.
  double odds(std::size_t k) const noexcept;
  // True when the place whose anchor lies at `p` in [begin, end) shows `probes`, as the screen
  // tests it.
  bool passes(const Probes& probes, const char* p, const char* begin,
              const char* end) const noexcept;
  // Sets the probes from the places seen and the guess.
  void choose() noexcept;

  // The search of a term with or without blank skipping for N probes: one function for each, of
  // which choose() sets the one the probes call for, so that a search runs only its own code.
  using Scan = const char* (*)(const TermFinder& finder, const char* from,
                               const char* end) noexcept;
  template <bool kSkipBlanks, std::size_t N>
  static const char* scanProbes(const TermFinder& finder, const char* from,
                                const char* end) noexcept;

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
  // A term of at most a block's bytes without blank skipping is compared a block at once: the
  // term's bytes, what folds each text byte before the comparison, and the lanes that count.
  ByteBlock termBlock_{};
  ByteBlock foldBlock_{};
  std::uint32_t termLanes_ = 0;
  Probes probes_;
  Scan scan_ = nullptr;
  // The probes' bytes, set with each choice, so that a search starts screening at once.
  ProbeBytes probeBytes_;
  // For each byte `k` of the term, the places seen that its choice of probes let through.
  std::vector<std::size_t> passed_;
};

}  // namespace isci
