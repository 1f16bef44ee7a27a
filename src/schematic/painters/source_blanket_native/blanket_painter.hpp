#pragma once

// Blankets: a polygon over a region of the sheet with a small triangle that shows whether it is
// collapsed (a collapsed blanket is a small square at the triangle's place). Preparing finds
// the triangle's place, the first of the candidate squares at its vertices that lies inside the
// polygon; the back pass fills every blanket behind the items, the ordinary pass draws the
// outline and the triangle in the blanket's own group.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/page_context.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct BlanketRecord;
}

namespace norvex::schematic {

struct PreparedBlanket {
  Slot slot = 0;
  std::int64_t line_width = 0;
  std::int64_t line_style = 0;
  std::vector<NativeIntPoint> outline;
  std::array<NativeIntPoint, 3> marker{};
  bool transparent = false;
  bool collapsed = false;
};

// The corners of the winning marker square; both (0, 0) when no candidate lies inside.
struct BlanketMarkerSquare {
  NativeIntPoint first;
  NativeIntPoint opposite;
  bool operator==(const BlanketMarkerSquare&) const = default;
};

// Even-odd test of a point against the closed polygon of `vertices` (a ray toward +x).
bool blanket_contains(std::span<const NativeIntPoint> vertices, NativeIntPoint point);
// The candidate with the greatest first-corner y, then the smallest x, then the later one,
// among those whose centre lies inside.
BlanketMarkerSquare blanket_marker_square(std::span<const NativeIntPoint> vertices);

// The blanket at `slot` prepared for both passes.
SourceRenderResult<PreparedBlanket> prepare_blanket(const SourceDocument& document, const SourceView& view, Slot slot);
// Every slot of the blanket family in `order`, prepared in that order.
SourceRenderResult<std::vector<PreparedBlanket>> prepare_blankets(std::span<const Slot> order,
                                                                  const SourceDocument& document,
                                                                  const SourceView& view);
// The page walk's plan of a prepared blanket.
BlanketPlan blanket_plan(const PreparedBlanket& prepared, const sch::BlanketRecord& record);
PreparedBlanket prepared_from_plan(const BlanketPlan& plan);

// Outline, fill and marker base colour; a compile-masked slot takes the dimmed sheet colour
// for all three.
SourceRenderResult<BlanketColors> blanket_colors(const SourceDocument& document, Slot slot, std::uint32_t sheet_area);

// One filled figure of the outline in the fill colour with `alpha`; two points or fewer draw
// nothing.
SourceRenderResult<void> paint_blanket_fill(const SourceView& view, PaintSink& sink,
                                            std::span<const NativeIntPoint> outline, std::uint32_t fill_color,
                                            std::uint8_t alpha);
// The ordinary pass inside the blanket's open group: the fill of an opaque expanded blanket,
// the outline (one figure when solid, else one edge per side) and the marker triangle.
SourceRenderResult<void> paint_blanket(Slot slot, const SourceView& view, const PreparedBlanket& prepared,
                                       const BlanketColors& colors, PaintSink& sink);

// The marker's colour: each channel of the base moved a fifth of the way to the outline's,
// halves to even.
std::uint32_t blanket_marker_color(std::uint32_t base, std::uint32_t outline);

}  // namespace norvex::schematic
