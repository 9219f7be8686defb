#include "search/kept_lines.h"

namespace isci {

void KeptLines::store(std::size_t number, std::string_view text) {
  Line* slot;
  if (count_ < most_) {
    // Until the lines first fill `most_` slots, the oldest stays in slot 0.
    if (count_ == slots_.size()) slots_.emplace_back();
    slot = &slots_[count_++];
  } else {
    slot = &slots_[first_];
    first_ = (first_ + 1) % slots_.size();
  }
  slot->number = number;
  slot->text.assign(text);
}

}  // namespace isci
