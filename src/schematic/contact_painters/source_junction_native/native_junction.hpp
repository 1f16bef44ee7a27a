#pragma once

// Junction dots: a filled circle and its hairline outline, drawn at a location where three or
// more conductors meet, from the junction tables of the contact analysis or from a manual
// Junction record.

#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/contacts/source_contacts/junction_tables.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// Fill, then outline, both the circle of `radius` about `location`.
SourceRenderResult<void> paint_junction_dot(std::uint64_t slot, const NativeShapeFrame& frame, NativeIntPoint location,
                                            std::int32_t radius, std::uint32_t color, PaintSink& sink);
// The wire dot and then the bus dot due at one location, if any.
SourceRenderResult<void> paint_junctions_at(std::uint64_t slot, const NativeShapeFrame& frame, NativeIntPoint location,
                                            const JunctionTables& tables, const JunctionStyle& style, PaintSink& sink);

// The same for the entries of both layers at the location, as a caller holding its own tables
// finds them (null: no entry).
SourceRenderResult<void> paint_junction_entries(std::uint64_t slot, const NativeShapeFrame& frame,
                                                NativeIntPoint location, const JunctionEntry* wire,
                                                const JunctionEntry* bus, const JunctionStyle& style,
                                                PaintSink& sink);

// The callers' bound on one visit: locations are handled while fewer than 16000 calls have
// succeeded, so a pathological sheet cannot make one object draw without limit; a location past
// the bound counts as success.
class JunctionVisit {
 public:
  static constexpr std::int32_t kMaxLocations = 16000;
  SourceRenderResult<void> paint_at(std::uint64_t slot, const NativeShapeFrame& frame, NativeIntPoint location,
                                    const JunctionTables& tables, const JunctionStyle& style, PaintSink& sink);
  std::int32_t handled() const { return handled_; }

 private:
  std::int32_t handled_ = 0;
};

// The same on an admitted view (the dot alone needs only its frame).
SourceRenderResult<void> paint_junction_dot(Slot slot, const SourceView& view, NativeIntPoint location, std::int32_t radius,
                                            std::uint32_t color, PaintSink& sink);
SourceRenderResult<void> paint_junctions_at(Slot slot, const SourceView& view, NativeIntPoint location,
                                            const JunctionTables& tables, const JunctionStyle& style, PaintSink& sink);

}  // namespace norvex::schematic
