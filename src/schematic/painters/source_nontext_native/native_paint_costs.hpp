#pragma once

// The cost arithmetic of painters that push runs of commands: a run's whole cost is tested once
// before its first command, so that an object that cannot fit adds nothing.

#include <cstdint>
#include <span>

#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::schematic {

// Each counter times n, checked for 64-bit overflow in the order commands, geometry points,
// style elements, UTF-16 units; no budget is consulted.
SourceRenderResult<PaintCost> scale_paint_cost(const PaintCost& cost, std::uint64_t n);
// add_paint_cost folded over the list; an empty list costs nothing.
SourceRenderResult<PaintCost> sum_paint_costs(std::span<const PaintCost> costs);
// The sink's budget test of a cost with the bounds of every group still to be written.
SourceRenderResult<void> check_run_cost(const PaintSink& sink, PaintCost cost);

}  // namespace norvex::schematic
