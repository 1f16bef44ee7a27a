#pragma once

// Test helper: records framed by hand, as the record streams of both kinds of file store them,
// for inputs the writers would never produce.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"

namespace norvex::testing {

// A 32-bit value as its 4 little-endian bytes.
inline std::string u32(std::uint32_t value) {
  std::string out;
  core::append_le(out, value);
  return out;
}

// A 4-byte little-endian length, then the payload.
inline std::string framed(std::string_view payload) {
  std::string out;
  core::reserve_bounded(out, 4 + payload.size());
  core::append_le(out, static_cast<std::uint32_t>(payload.size()));
  out.append(payload);
  return out;
}

// One text record: the payload closed by a NUL, framed by the length of both.
inline std::string framed_text_record(std::string_view payload) {
  std::string out;
  core::reserve_bounded(out, 5 + payload.size());
  core::append_le(out, static_cast<std::uint32_t>(payload.size() + 1));
  out.append(payload);
  out.push_back('\0');
  return out;
}

}  // namespace norvex::testing
