#pragma once

// The order a sheet symbol's children are drawn in (entries in child order, then the bound
// SheetName, then the bound FileName), the checks that each is in the state the import
// prepared, and the hotspot marks the sheet hotspot painter puts on them, at most 16,000 per
// painting run so a pathological sheet cannot draw without limit.

#include <cstdint>
#include <functional>

#include "schematic/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source_contacts/junction_tables.hpp"
#include "schematic/source_document/source_document.hpp"
#include "schematic/source_view/source_view.hpp"

namespace norvex::schematic {

// Draws one child of a sheet symbol (an entry, the SheetName or the FileName).
using SheetSymbolChildPainter = std::function<SourceRenderResult<void>(Slot child)>;

SourceRenderResult<void> paint_sheet_symbol_children(const SheetSymbolChildPainter& paint_child,
                                                     const SourceDocument& document, Slot symbol);

SourceRenderResult<source_document::SheetEntryAnchor> sized_sheet_entry(const SourceDocument& document, Slot entry,
                                                                        Slot symbol);
SourceRenderResult<void> check_bound_sheet_field(const SourceDocument& document, Slot field);

// Marks are drawn while the counter is at most 15,999.
struct HotspotCounter {
  static constexpr std::uint64_t kLastMark = 15999;
  std::uint64_t marks = 0;
};

struct HotspotJunctionContext {
  Slot symbol = 0;
  HotspotCounter* counter = nullptr;
  const SourceView* view = nullptr;
  const JunctionTables* tables = nullptr;
  const JunctionStyle* style = nullptr;
  PaintSink* sink = nullptr;
};
struct HotspotMarkerContext {
  Slot symbol = 0;
  HotspotCounter* counter = nullptr;
  const SourceView* view = nullptr;
  PaintSink* sink = nullptr;
};

SourceRenderResult<void> hotspot_junctions_at(const HotspotJunctionContext& context, NativeIntPoint point);
SourceRenderResult<void> hotspot_marker_at(const HotspotMarkerContext& context, NativeIntPoint point);
SourceRenderResult<void> child_hotspot_junctions(const SourceDocument& document, const HotspotJunctionContext& context,
                                                 Slot child);
SourceRenderResult<void> child_hotspot_marker(const SourceDocument& document, const HotspotMarkerContext& context,
                                              Slot child);

}  // namespace norvex::schematic
