#pragma once

namespace isci {

// How the search terms are read. The window reads them as they are; isci-cli's -w and -E ask
// for whole words and for patterns.
struct TermRules {
  bool words = false;     // a term counts only where no letter, digit or '_' stands beside it
  bool patterns = false;  // the terms are POSIX extended regular expressions
};

}  // namespace isci
