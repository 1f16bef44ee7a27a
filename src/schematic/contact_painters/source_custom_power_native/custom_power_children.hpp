#pragma once

// The children of a custom power port (its Line and Polygon records) as the import turns them
// into placed copies in sheet coordinates: their aliases checked, each copy rotated and moved to
// the port, their common bounds measured and the port's name placed beside them.

#include <cstdint>
#include <span>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic {

// A native rectangle; the empty one is x0 = y0 = 2147483647, x1 = y1 = -2147483647.
using NativeRect = source_document::IntRect;

struct NativeSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const NativeSize&) const = default;
};

// Each present UniqueID is ASCII, at most 35 bytes and free of "_", and no two children of the
// same RECORD number share one (two absent ones are equal).
SourceRenderResult<void> check_custom_power_aliases(std::uint64_t port_slot, std::span<const sch::SchRecord> children);

// `point` turned by k quarter turns counter-clockwise about the origin, then moved to `to`, in
// wrapping 32-bit arithmetic.
NativeIntPoint place_power_point(NativeIntPoint point, std::int64_t k, NativeIntPoint to);

// Changes the copy in place: its points turned by the port's orientation k and moved to the
// port's location; a Polygon's vertex tables are charged to the import's budget first.
SourceRenderResult<void> place_custom_power_child(std::uint64_t port_slot, sch::SchRecord& child, std::int64_t k,
                                                  NativeIntPoint location, source_document::NativeBudget& budget);

SourceRenderResult<NativeSize> custom_power_bounds(std::uint64_t port_slot, std::span<const sch::SchRecord> placed);

// Where the port's name goes: beside the symbol of width `offset`, the text `width` by `height`.
NativeRect custom_power_name_box(NativeIntPoint location, std::int64_t k, std::int32_t offset, std::int32_t width,
                                 std::int32_t height);

}  // namespace norvex::schematic
