#pragma once

// Per-glyph advances and bearings (hmtx), kerning pairs (the classic kern table) and vertical
// advances (vhea, vmtx).

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/ttf_metrics/font_metrics_error.hpp"
#include "text/ttf_metrics/table_directory.hpp"

namespace norvex::text::ttf_metrics {

struct HorizontalMetrics {
  std::vector<std::uint16_t> advance_widths;
  std::vector<std::int16_t> left_side_bearings;
};

// (left glyph << 32 | right glyph) to the summed value in font units.
class KerningPairs {
 public:
  std::int32_t value(std::uint32_t left, std::uint32_t right) const {
    const auto found = pairs_.find(key(left, right));
    return found == pairs_.end() ? 0 : found->second;
  }
  // Adds `value` `times` times, in 32-bit arithmetic that wraps as repeated addition would.
  void add(std::uint32_t left, std::uint32_t right, std::int32_t value, std::uint32_t times = 1);
  bool empty() const { return pairs_.empty(); }
  std::size_t size() const { return pairs_.size(); }

 private:
  static std::uint64_t key(std::uint32_t left, std::uint32_t right) { return (std::uint64_t{left} << 32) | right; }
  std::unordered_map<std::uint64_t, std::int32_t> pairs_;
};

MetricsResult<HorizontalMetrics> parse_horizontal_metrics(std::string_view file, const FontTableDirectory& directory,
                                                          std::uint16_t number_of_h_metrics);
MetricsResult<KerningPairs> parse_kerning_pairs(std::string_view file, const FontTableDirectory& directory);
MetricsResult<std::vector<std::uint16_t>> parse_vertical_advances(std::string_view file,
                                                                  const FontTableDirectory& directory);

// numGlyphs of a maxp table of at least 6 bytes.
std::optional<std::uint16_t> glyph_count(std::string_view file, const FontTableDirectory& directory);

}  // namespace norvex::text::ttf_metrics
