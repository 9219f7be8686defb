#pragma once

#include <string>
#include <string_view>

namespace isci {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool isUtf8(std::string_view bytes) noexcept;

// `bytes` in standard Base64 (RFC 4648), padded with '='.
std::string base64(std::string_view bytes);

}  // namespace isci
