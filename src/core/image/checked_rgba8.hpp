#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace norvex::core {

// The byte length of decoded RGBA8 pixels, width x height x 4, when each side lies from 1 to
// 16384 pixels and the pixels take at most 134217728 bytes. Otherwise "invalid Paint IR image
// dimensions" for a side out of range, "Paint IR image resource budget exceeded" for too many
// bytes.
std::expected<std::uint64_t, std::string> checked_rgba8_byte_len(std::uint64_t width_px, std::uint64_t height_px);

}  // namespace norvex::core
