#pragma once

// Readers of what an author actually wrote in a record's field map, where a painter or the
// import compares the record layer's value with the original spelling. Only a plain decimal
// spelling qualifies; an object that depends on another one is not drawn.

#include <cstdint>
#include <optional>
#include <string_view>

#include "sch/fields/raw_fields.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

inline constexpr std::string_view kUnqualifiedOriginalSpelling = "unqualified_port_original_height_scalar_spelling";

// An optional sign and one or more ASCII digits; an absent field and a value outside the signed
// 32-bit range both read as 0.
SourceRenderResult<std::int32_t> parse_original_integer(std::uint64_t slot, std::optional<std::string_view> text);

// The native value of a key and its "_Frac" companion: the whole part taken as a signed 16-bit
// value, times 100000, plus the fraction, in wrapping 32-bit arithmetic.
SourceRenderResult<std::int32_t> read_original_coordinate(std::uint64_t slot, const sch::RawFields& fields,
                                                          std::string_view key);
// The import's name for the same reading of a scaled field.
inline SourceRenderResult<std::int32_t> read_custom_scaled_field(std::uint64_t slot, const sch::RawFields& fields,
                                                                 std::string_view key) {
  return read_original_coordinate(slot, fields, key);
}

}  // namespace norvex::schematic
