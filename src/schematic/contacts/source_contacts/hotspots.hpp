#pragma once

// The electrical hotspots of one record and, through it, of its children, handed one by one to
// the painter's drawing operation (junction dots or hotspot markers). One counter per page
// bounds the drawing: past 16000 hotspots nothing more is drawn and visiting still succeeds,
// so a pathological sheet cannot make the drawing cost grow without bound.

#include <cstdint>
#include <functional>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_contacts {

inline constexpr std::int32_t kHotspotDrawLimit = 16000;

// Draws at one hotspot, in native coordinates; the painter binds its slot, view and sink.
using HotspotDraw = std::function<SourceRenderResult<void>(NativeIntPoint point)>;

// Draws at the point and counts it while the counter is below the limit; past it, nothing.
SourceRenderResult<void> hotspot_step(std::int32_t& counter, NativeIntPoint point, const HotspotDraw& draw);

// Every eligible child Parameter (shown, not auto-positioned) of a pin, No-ERC marker or
// parameter set; any other child is InvalidSource "contact hotspot child differs".
SourceRenderResult<void> paint_child_junctions(const source_document::SourceDocument& document,
                                               source_document::Slot slot, std::int32_t& counter,
                                               const HotspotDraw& draw);
SourceRenderResult<void> paint_child_hotspot_markers(const source_document::SourceDocument& document,
                                                     source_document::Slot slot, std::int32_t& counter,
                                                     const HotspotDraw& draw);

// The record's hotspots (a component's through its visible pins of the current part and
// display mode, a template's through its members) with junction dots or hotspot markers.
SourceRenderResult<void> paint_hotspot_junctions(const source_document::SourceDocument& document,
                                                 source_document::Slot slot, std::int32_t& counter,
                                                 const HotspotDraw& draw);
SourceRenderResult<void> paint_hotspot_markers(const source_document::SourceDocument& document,
                                               source_document::Slot slot, std::int32_t& counter,
                                               const HotspotDraw& draw);

}  // namespace norvex::schematic::source_contacts
