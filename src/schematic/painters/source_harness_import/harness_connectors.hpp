#pragma once

// Where a harness connector's parts sit, read from the imported document: the connector's box,
// its primary connection point and brace radius, the point of each of its entries, the type
// label bound to it, and the arcs and stems of its brace. Takes the `SourceDocument` and a slot;
// gives native coordinates (signed 32-bit, y up) or a `SourceRenderError`. Includes no painter,
// so the contact analysis below the painters reads the same points the painters draw.

#include <array>
#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/source/source_document/source_document.hpp"
#include "sch/components/harness_connector.hpp"

namespace norvex::schematic {

using source_document::Slot;
using source_document::SourceDocument;

struct HarnessConnectorGeometry {
  const sch::HarnessConnector* record = nullptr;
  // The box's top-left corner and its size.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t side = 0;
  std::int32_t connection_x = 0;
  std::int32_t connection_y = 0;
  // The primary connection position after clamping, along the connector's side.
  std::int32_t primary = 0;
  std::int32_t brace_radius = 0;
};

struct HarnessEntryPlacement {
  // The edge the entry sits on: the one opposite the connector's side.
  std::uint8_t side = 0;
  const sch::HarnessEntry* record = nullptr;
  Slot connector = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t distance = 0;
};

struct HarnessTypeBinding {
  Slot slot = 0;
  const sch::TextItemRecord* record = nullptr;
};

struct HarnessBraceArc {
  NativeIntPoint centre;
  std::int32_t start_degrees = 0;
  friend bool operator==(const HarnessBraceArc&, const HarnessBraceArc&) = default;
};
struct HarnessBraceStem {
  NativeIntPoint from;
  NativeIntPoint to;
  friend bool operator==(const HarnessBraceStem&, const HarnessBraceStem&) = default;
};
// Four quarter circles of the brace radius, counter-clockwise from their start angles, and two
// stems parallel to the side. The first two arcs meet at the connection point.
struct HarnessBrace {
  std::array<HarnessBraceArc, 4> arcs{};
  std::array<HarnessBraceStem, 2> stems{};
  friend bool operator==(const HarnessBrace&, const HarnessBrace&) = default;
};

SourceRenderResult<HarnessConnectorGeometry> native_harness_connector_at(Slot slot, const SourceDocument& document);
SourceRenderResult<HarnessEntryPlacement> native_harness_entry_owner(Slot slot, const SourceDocument& document);
SourceRenderResult<HarnessTypeBinding> native_harness_type_of(Slot slot, const SourceDocument& document);

// The clamped primary position and the brace radius on an edge of `edge` units.
struct HarnessPrimary {
  std::int32_t primary = 0;
  std::int32_t brace_radius = 0;
  friend bool operator==(const HarnessPrimary&, const HarnessPrimary&) = default;
};
HarnessPrimary harness_primary_position(std::int32_t stored, std::int32_t edge);

HarnessBrace harness_connector_brace(std::uint8_t side, std::int32_t x, std::int32_t y, std::int32_t width,
                                     std::int32_t height, std::int32_t primary, std::int32_t q);

}  // namespace norvex::schematic
