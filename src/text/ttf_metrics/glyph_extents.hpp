#pragma once

// The horizontal ink extent and top of every glyph, from the glyph headers of loca/glyf; no
// outline is decoded.

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/table_directory.hpp"

namespace norvex::text::ttf_metrics {

struct GlyphExtents {
  std::vector<std::int32_t> widths;  // xMax - xMin
  std::vector<std::int32_t> y_max;
};

MetricsResult<GlyphExtents> parse_glyph_extents(std::string_view file, const FontTableDirectory& directory);

sfnt::FieldResult<std::uint16_t> read_glyph_u16(std::string_view table, std::uint64_t offset, std::string_view label);

enum class OutlineEmptiness { empty, not_empty, undetermined };

// The tables glyph_outline_is_empty reads.
struct GlyphTables {
  std::string_view loca;
  std::string_view glyf;
  std::int16_t index_to_loc_format = 0;
  std::uint16_t glyph_count = 0;
};
OutlineEmptiness glyph_outline_is_empty(const GlyphTables& tables, std::uint32_t glyph);

}  // namespace norvex::text::ttf_metrics
