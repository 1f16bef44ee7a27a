#pragma once

// Test helper: records framed by hand, as the record streams of both containers store them.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.hpp"

namespace norvex::sch::testing {

// One framed text record: a 4-byte little-endian length (the payload and its closing NUL), the
// payload and the NUL.
inline std::string text_record(std::string_view payload) {
  std::string out;
  core::append_le(out, static_cast<std::uint32_t>(payload.size() + 1));
  out.append(payload);
  out.push_back('\0');
  return out;
}

}  // namespace norvex::sch::testing
