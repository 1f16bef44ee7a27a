#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

// Bodies shared by the text-bearing side streams: a 32-bit byte count and the text, narrow
// (one ASCII byte per character) or wide (UTF-16LE); the wide text is mostly a field text
// "|key=value|key=value".

// The byte count (saturated at 0xFFFFFFFF) followed by the bytes.
std::string prefix_byte_count(std::string_view bytes);
SchResult<std::string> decode_length_prefixed_text(std::string_view body, bool wide,
                                                   std::string_view stream_name);

// "|key=value" with '|' in the value written as U+00A6 and U+008E doubled.
std::string format_field_text(std::string_view key, std::string_view value);
// The value of the first field whose key matches (case-insensitively), still escaped.
std::optional<std::string_view> find_field_value(std::string_view text, std::string_view key);
// Field values are read back with core::unescape_pipe_characters.

// A kept PinDesc, PinMiscData or PinWideText stream: its bytes as read and its rows.
struct PinRowStream {
  std::string bytes;
  std::vector<AuxiliaryRow> rows;
};

enum class PinRowStreamSlot : std::uint8_t { Desc = 0, MiscData = 1, WideText = 2 };
inline constexpr std::array<std::string_view, 3> kPinRowStreamNames{"PinDesc", "PinMiscData",
                                                                    "PinWideText"};

// The stream bytes for new rows (the kept bytes when nothing changed), or none when there are
// no rows and the stream is to be removed.
SchResult<std::optional<std::string>> encode_pin_row_stream(
    const std::array<std::optional<PinRowStream>, 3>& kept, PinRowStreamSlot slot,
    std::vector<AuxiliaryRow> rows);

}  // namespace norvex::sch
