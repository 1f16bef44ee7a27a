#pragma once

// The last step of every painted object: the junction dots (and, when the sheet draws hotspots,
// the hotspot markers) at the object's contact hotspots, read from the page's contact analysis
// the view carries. Each visit handles at most 16000 hotspot points, so the dots of one
// pathological object stay bounded.

#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/contacts/source_contacts/junction_tables.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The page's junction settings and whether it draws hotspot markers.
struct PageJunctionSettings {
  JunctionStyle style;
  bool draw_hotspots = false;
};
// The standard junction dot, as the suite prints it: navy (native colour, red in the low byte),
// and on the wire layer never smaller than 40 mil across (a radius of 2 native units).
inline constexpr std::uint32_t kJunctionDotColor = 0x800000;
inline constexpr std::int32_t kMinimumWireDotRadius = 200000;

// What a page of the document draws its junctions with. The imported document carries no
// junction settings of its own: dots are shown on both layers in the standard junction colour,
// wire dots at the standard minimum radius, and no hotspot markers.
PageJunctionSettings page_junction_settings(const SourceDocument& document);

inline constexpr std::int32_t kHotspotsPerVisit = 16000;

// The automatic dots due at one point from the view's contact analysis (wire layer, then bus).
SourceRenderResult<void> paint_contact_dots_at(Slot slot, const SourceView& view, NativeIntPoint point,
                                               const JunctionStyle& style, PaintSink& sink);

// Junction dots at the object's contact hotspots.
SourceRenderResult<void> paint_slot_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                              PaintSink& sink);
// Hotspot markers (when the page draws them), then the junction dots.
SourceRenderResult<void> paint_contact_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 PaintSink& sink);
// Markers (with `draw_markers` and a page that draws them) and dots at the hotspots of a bus,
// bus entry, signal harness or harness object, which the contact analysis does not enumerate.
SourceRenderResult<void> paint_mixed_hotspots(const SourceDocument& document, Slot slot, const SourceView& view,
                                              bool draw_markers, PaintSink& sink);

// The settings-aware forms the tests drive directly.
SourceRenderResult<void> paint_slot_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const PageJunctionSettings& settings, PaintSink& sink);
SourceRenderResult<void> paint_contact_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 const PageJunctionSettings& settings, PaintSink& sink);
SourceRenderResult<void> paint_mixed_hotspots(const SourceDocument& document, Slot slot, const SourceView& view,
                                              bool draw_markers, const PageJunctionSettings& settings,
                                              PaintSink& sink);

}  // namespace norvex::schematic
