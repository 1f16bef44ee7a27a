#pragma once

// The text side of strokes: colour, opacity, width, caps, join, miter limit and dashes as SVG
// attributes, the fill of cap and dot shapes, and point text, each held to the byte limit.
// The scene group sets fill none and round caps (and round joins when asked), so the shape
// attributes leave those out; the path attributes always write cap, join and miter limit.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/encoding/svg_encoding.hpp"

namespace norvex::schematic::svg {

template <class T>
using StrokeResult = std::expected<T, StrokeErrorKind>;

enum class NumberForm : std::uint8_t { Compact, Shortest };

StrokeResult<SvgNumberText> stroke_number(double value, NumberForm form);
// Appends all pieces or fails with AllocationLimit.
StrokeResult<void> push_stroke_text(std::string& text, std::uint64_t limit,
                                    std::initializer_list<std::string_view> pieces);

bool is_dashed(const paint_ir::Stroke& stroke);
paint_ir::LineCap effective_cap(const paint_ir::Stroke& stroke);

struct ScaledDashPattern {
  std::vector<double> entries;  // empty for an undashed stroke
  double cycle = 0;
};
// The dash values times the realized width; a product that is not finite, or a cycle that is
// not finite and positive, is DerivedDash.
StrokeResult<ScaledDashPattern> scaled_dash_pattern(const paint_ir::Stroke& stroke);

// The x text, "," and the y text.
StrokeResult<std::string> point_text(double x, double y, NumberForm form);
// The two numbers of a point's text, to be written where they go.
struct PointTexts {
  SvgNumberText x;
  SvgNumberText y;
};
StrokeResult<PointTexts> point_texts(double x, double y, NumberForm form);

StrokeResult<std::string> stroke_base_attributes(const paint_ir::Stroke& stroke, std::uint64_t limit);
StrokeResult<std::string> dash_attributes(const paint_ir::Stroke& stroke, NumberForm form, std::uint64_t limit);
StrokeResult<std::string> path_stroke_attributes(const paint_ir::Stroke& stroke, paint_ir::LineCap cap,
                                                 bool with_dashes, std::uint64_t limit);
StrokeResult<std::string> shape_stroke_attributes(const paint_ir::Stroke& stroke, bool with_joins,
                                                  bool sharp_corners, std::uint64_t limit);
StrokeResult<std::string> cap_fill_attributes(std::string_view colour, std::uint64_t limit);

}  // namespace norvex::schematic::svg
