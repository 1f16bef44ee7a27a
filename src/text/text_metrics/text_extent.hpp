#pragma once

// The width and height a schematic text takes in a face, from the face's metrics alone:
// advances, kerning pairs and cell heights; no outline is read and no shaping done.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text::text_metrics {

struct TextExtent {
  double width = 0;
  double height = 0;
};

// Never fails: degenerate metrics give zero, infinite or NaN values, which the caller tests.
TextExtent measure_text_extent(std::u16string_view text, double size, const ttf_metrics::FaceMetrics& face);
// The extent of every prefix of the text in one pass: entry k equals measure_text_extent of the
// first k + 1 units, bit for bit, so that a painter that needs the width of each prefix (the bars
// over negated characters) does not measure the text once per prefix.
std::vector<TextExtent> measure_prefix_extents(std::u16string_view text, double size,
                                               const ttf_metrics::FaceMetrics& face);
// The summed kerning of each adjacent pair of the run.
std::int32_t run_kerning(const ttf_metrics::FaceMetrics& face, std::u32string_view run);

}  // namespace norvex::text::text_metrics
