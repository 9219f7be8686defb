#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace isci {

// Copies of the last lines a row search passed over, at most a set number of them, so that
// the lines before a found line can be shown after the piece of text they came in is gone.
// A new copy reuses the storage of the one it pushes out.
class KeptLines {
 public:
  struct Line {
    std::size_t number;
    std::string text;
  };

  // Keeps no more than `most` lines; 0 keeps none.
  explicit KeptLines(std::size_t most) noexcept : most_(most) {}

  // Keeps a copy of line `number`, which follows the last one kept, dropping the oldest when
  // `most` are kept.
  void keep(std::size_t number, std::string_view text) {
    if (most_ != 0) store(number, text);
  }

  // Drops every line kept.
  void clear() noexcept {
    first_ = 0;
    count_ = 0;
  }

  std::size_t size() const noexcept { return count_; }

  // The line kept `i`-th, from 0 for the oldest.
  const Line& operator[](std::size_t i) const noexcept {
    return slots_[(first_ + i) % slots_.size()];
  }

 private:
  void store(std::size_t number, std::string_view text);

  std::size_t most_;
  std::vector<Line> slots_;  // grows to `most_` as lines come; wraps round only when full
  std::size_t first_ = 0;    // the oldest line's slot
  std::size_t count_ = 0;
};

}  // namespace isci
