#pragma once

// The variation data read by hand where the numbers must be exact: the avar mapping of
// normalized coordinates, the HVAR bearing maps and the gvar delta of a glyph's horizontal
// origin (its first phantom point).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace norvex::text::ttf_metrics {

// 16.16 fixed-point a / b rounded to nearest, the sign applied after; a zero divisor saturates.
std::int32_t fixed_divide(std::int64_t a, std::int64_t b);

// Each 16.16 normalized coordinate mapped through avar's segment maps (a table shorter than 8
// bytes or one that cannot be read leaves them unchanged).
std::vector<std::int32_t> map_through_avar(std::string_view avar, std::vector<std::int32_t> coordinates);

// Whether HVAR has a left (or right) side bearing mapping, which then yields a delta for every
// glyph.
struct HvarBearingMaps {
  bool left = false;
  bool right = false;
};
std::optional<HvarBearingMaps> hvar_bearing_maps(std::string_view hvar);

// The x delta of the glyph's first phantom point at the normalized coordinates (F2Dot14): 0
// for a glyph without variation data; nothing when the data cannot be read.
std::optional<double> phantom_origin_delta(std::string_view gvar, std::string_view glyf, std::string_view loca,
                                           std::int16_t index_to_loc_format, std::uint32_t glyph,
                                           std::span<const int> coordinates);

}  // namespace norvex::text::ttf_metrics
