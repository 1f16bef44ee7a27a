#pragma once

// The width and height a schematic text takes in a face, from the face's metrics alone:
// advances, kerning pairs and cell heights; no outline is read and no shaping done.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text::text_metrics {

struct TextExtent {
  double width = 0;
  double height = 0;
};

// The raster a schematic is printed on: 300 dots to the inch. Each glyph of a printed text
// advances by a whole number of dots, so a printed word is up to half a dot per glyph wider or
// narrower than the face's own advances make it (at 10 points about 1.3% wider on average).
inline constexpr double kPrintedDotsPerMil = 0.3;

// Never fails: degenerate metrics give zero, infinite or NaN values, which the caller tests.
// With dots_per_em above 0 every advance is first rounded to whole dots of a raster with that
// many dots to the em (the size); 0 keeps the face's own advances.
TextExtent measure_text_extent(std::u16string_view text, double size, const ttf_metrics::FaceMetrics& face,
                               double dots_per_em = 0);
// The extent of every prefix of the text in one pass: entry k equals measure_text_extent of the
// first k + 1 units, bit for bit, so that a painter that needs the width of each prefix (the bars
// over negated characters) does not measure the text once per prefix.
std::vector<TextExtent> measure_prefix_extents(std::u16string_view text, double size,
                                               const ttf_metrics::FaceMetrics& face, double dots_per_em = 0);
// The length from the first glyph's origin to the end of the last glyph of a run set on such a
// raster: every advance but the last rounded to whole dots, the last one as the face has it (it
// ends the run, nothing is placed after it); with dots_per_em 0 (or below) the face's own
// advances. No kerning. Nothing when the run is empty or a code point has no glyph in the face (a
// viewer would draw it from another face).
std::optional<double> printed_run_length(std::u32string_view run, double size, const ttf_metrics::FaceMetrics& face,
                                         double dots_per_em);
// The summed kerning of each adjacent pair of the run.
std::int32_t run_kerning(const ttf_metrics::FaceMetrics& face, std::u32string_view run);

}  // namespace norvex::text::text_metrics
