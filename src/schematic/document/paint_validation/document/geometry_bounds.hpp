#pragma once

// The exact axis-aligned box a drawing command covers under a transform, without rasterising:
// points as given, arcs and ellipses by their extrema, rounded rectangles by edges and corner
// arcs, text by its anchor, images by their destination.

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_validation/paint_validation_error.hpp"

namespace norvex::schematic::paint_validation {

PaintValidationResult<AnalyticBounds> elliptical_arc_bounds(double cx, double cy, double rx, double ry, double start,
                                                            double sweep, const Affine& transform);
PaintValidationResult<AnalyticBounds> paint_command_bounds(const paint_ir::PaintCommand& command,
                                                           const Affine& transform);

}  // namespace norvex::schematic::paint_validation
