#pragma once

#include <string>
#include <string_view>

namespace norvex::core {

// The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace norvex::core
