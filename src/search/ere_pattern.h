#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace isci {

// A term that is no valid pattern; what() says what is wrong with it.
class PatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Rewrites a POSIX extended regular expression, read as grep -E reads it in a UTF-8 locale,
// into RE2's syntax for a text whose ASCII capitals have been lower-cased, so that ASCII letters
// match in either case and every other character only as written. Throws PatternError for what
// RE2 would read differently from grep and cannot be rewritten.
std::string re2Pattern(std::string_view ere);

}  // namespace isci
