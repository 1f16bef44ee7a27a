#pragma once

// Dash repetitions a document may ask the renderer to draw, and the dashes laid out along a
// contour as pieces when the writer strokes them itself. The counters and totals are the
// document's, shared by every stroke.

#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/stroke/stroke_contour.hpp"

namespace norvex::schematic::svg {

inline constexpr std::uint64_t kDashRepetitionLimit = 100000;
inline constexpr std::uint64_t kExtendedDashRepetitionLimit = 100000000;
inline constexpr std::uint64_t kDashIterationLimit = 400000;
inline constexpr std::uint64_t kStrokePieceLimit = 200000;

struct StrokePiece {
  double start = 0;
  double end = 0;
  paint_ir::LineCap start_cap = paint_ir::LineCap::Flat;
  paint_ir::LineCap end_cap = paint_ir::LineCap::Flat;
};

StrokeResult<void> check_dash_budget(SvgWriterState& state, double total_length, const paint_ir::Stroke& stroke);
StrokeResult<std::vector<StrokePiece>> layout_dash_pieces(SvgWriterState& state, const StrokeContour& contour,
                                                          const paint_ir::Stroke& stroke);

}  // namespace norvex::schematic::svg
