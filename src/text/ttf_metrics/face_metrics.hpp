#pragma once

// The metrics of one face, read by our own table readers from the file the resolver found, and
// shared read-only by everyone who measures or draws text in that face.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/ttf_metrics/advance_metrics.hpp"
#include "text/ttf_metrics/character_map.hpp"
#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/table_directory.hpp"

namespace norvex::text::ttf_metrics {

struct FaceMetrics {
  std::string path;
  std::vector<std::uint16_t> advance_widths;
  std::vector<std::int16_t> left_side_bearings;
  std::vector<std::uint16_t> vertical_advances;
  std::vector<std::int32_t> glyph_widths;
  std::vector<std::int32_t> glyph_y_max;
  CharacterMap character_map;
  KerningPairs kerning_pairs;
  std::int32_t ascender = 0;
  std::int32_t descender = 0;  // a positive magnitude
  std::int32_t line_gap = 0;
  std::int32_t line_height = 0;
  std::int32_t cap_height = 0;
  std::int32_t typo_ascender = 0;
  std::int32_t typo_descender = 0;
  std::uint16_t units_per_em = 0;
  std::uint16_t number_of_h_metrics = 0;
  bool use_typo_metrics = false;
};

struct Os2Metrics {
  std::int16_t typo_ascender = 0;
  std::uint16_t typo_descender = 0;  // magnitude
  std::int16_t typo_line_gap = 0;
  std::uint16_t win_ascent = 0;
  std::uint16_t win_descent = 0;
  std::int16_t cap_height = 0;
  bool use_typo_metrics = false;
};
// Nothing without an OS/2 table of at least 78 bytes.
std::optional<Os2Metrics> read_os2_metrics(const FontTableDirectory& directory, std::string_view file);

struct LoadedFaceMetrics {
  std::shared_ptr<const FaceMetrics> metrics;
  // Per glyph, whether the selected variation instance's right side bearing is exact; present
  // only when an instance was selected.
  std::shared_ptr<const std::vector<bool>> variation_rsb_exact;
};

// How many loaded faces the cache keeps; the least recently used leaves first.
inline constexpr std::size_t kFaceMetricsCacheEntries = 32;

// The face of `family` in the font file at `path`, through the process-wide cache.
MetricsResult<LoadedFaceMetrics> parse_font_tables(std::string_view path, std::string_view family);
// The same from bytes already in memory, without the cache.
MetricsResult<LoadedFaceMetrics> parse_face_metrics(std::string_view file, std::string_view path,
                                                    std::string_view family);

}  // namespace norvex::text::ttf_metrics
