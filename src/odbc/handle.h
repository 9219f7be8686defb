#pragma once

#include <sql.h>

#include <utility>

namespace odbc {

// Owns one ODBC handle and frees it exactly once; moves transfer ownership.
class Handle {
 public:
  Handle() noexcept = default;
  Handle(SQLSMALLINT type, SQLHANDLE handle) noexcept : type_(type), handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept
      : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      reset();
      type_ = other.type_;
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  ~Handle() { reset(); }

  // Frees the handle, if any; a failure to free cannot be acted on and is ignored.
  void reset() noexcept {
    if (handle_ != nullptr) SQLFreeHandle(type_, std::exchange(handle_, nullptr));
  }

  SQLHANDLE get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != nullptr; }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = nullptr;
};

}  // namespace odbc
