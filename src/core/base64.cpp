#include "core/base64.hpp"

#include <array>
#include <cstdint>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for the alphabet's characters, 64 for every other byte.
constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> values{};
  for (auto& v : values) v = 64;
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  return values;
}
constexpr std::array<std::uint8_t, 256> kValues = make_values();

}  // namespace

std::string encode_base64(std::string_view bytes) {
  std::string out;
  const std::size_t size = (bytes.size() + 2) / 3 * 4;
  core::reserve_bounded(out, size);
  // Written in place: a character pushed at a time checks the room on every one.
  out.resize_and_overwrite(size, [&](char* text, std::size_t) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, text += 4) {
      const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
      text[0] = kAlphabet[(v >> 18) & 63];
      text[1] = kAlphabet[(v >> 12) & 63];
      text[2] = kAlphabet[(v >> 6) & 63];
      text[3] = kAlphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
      std::uint32_t v = std::uint32_t{in[i]} << 16;
      if (left == 2) v |= std::uint32_t{in[i + 1]} << 8;
      text[0] = kAlphabet[(v >> 18) & 63];
      text[1] = kAlphabet[(v >> 12) & 63];
      text[2] = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
      text[3] = '=';
    }
    return size;
  });
  return out;
}

std::optional<std::string> decode_base64_canonical(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  if (!platform::try_reserve(out, text.size() / 4 * 3)) return std::nullopt;
  const std::size_t body = text.size() - padding;
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < body; ++i) {
    const std::uint8_t v = kValues[static_cast<unsigned char>(text[i])];
    if (v == 64) return std::nullopt;  // a stray "=" inside the text lands here too
    bits = (bits << 6) | v;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      out.push_back(static_cast<char>((bits >> bit_count) & 0xFF));
    }
  }
  // What is left over (2 bits before "==", 4 before "=") must be zero: otherwise two texts would
  // decode to the same bytes.
  if ((bits & ((1u << bit_count) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace norvex::core
