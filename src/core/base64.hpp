#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norvex::core {

// Standard Base64 with padding and no line breaks.
std::string encode_base64(std::string_view bytes);

// The bytes of a text that is exactly what `encode_base64` writes for them: the standard
// alphabet, a length that is a multiple of four, "=" padding only at the end and only as much
// as the last group needs, and zero bits where the last character carries fewer than six.
// Anything else, line breaks and white space included, is refused (no value), so one byte
// sequence has one accepted text.
std::optional<std::string> decode_base64_canonical(std::string_view text);

}  // namespace norvex::core
