#pragma once

#include <sql.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace odbc {

// One SQLGetData call on the current column: fills `buffer` (of `size` bytes), stores the
// length or indicator in `indicator` and returns SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
// SQL_NO_DATA; it throws for any other outcome. It refers to the callable it is made from,
// which must outlive it, so that reading a value costs no allocation.
class PieceCall {
 public:
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, PieceCall>) PieceCall(F&& f)
  noexcept
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        invoke_([](void* object, char* buffer, SQLLEN size, SQLLEN* indicator) -> SQLRETURN {
          return (*static_cast<std::remove_reference_t<F>*>(object))(buffer, size, indicator);
        }) {}

  SQLRETURN operator()(char* buffer, SQLLEN size, SQLLEN* indicator) const {
    return invoke_(object_, buffer, size, indicator);
  }

 private:
  void* object_;
  SQLRETURN (*invoke_)(void*, char*, SQLLEN, SQLLEN*);
};

// Reads one long value whole into `buffer`, from its start, in pieces of at most `blobSize`
// bytes: returns its length, or nothing when it is NULL. `terminated` is true for character
// data, where the driver spends one byte of every buffer on a terminating NUL. A driver that
// cannot tell the total (SQL_NO_TOTAL) is read piece by piece until it reports that nothing
// more was cut off. A piece may deliver less than its buffer holds. The buffer grows as needed and
// never shrinks, so one that is kept from value to value is allocated for the largest of them only
// and the value is never copied.
std::optional<std::size_t> readLongValueInto(PieceCall call, std::size_t blobSize, bool terminated,
                                             std::vector<char>& buffer);

}  // namespace odbc
