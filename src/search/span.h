#pragma once

#include <cstddef>

namespace isci {

// A stretch [begin, end) of a text's bytes.
struct Span {
  std::size_t begin;
  std::size_t end;
  bool operator==(const Span&) const = default;
};

}  // namespace isci
