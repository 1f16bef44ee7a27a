/*
 * Fills primitive structs with fixed sizes and layers, passes them to the footprint writers and
 * returns each serialized record as a string, so that a test gives positions and the few values it
 * cares about. Coordinates go into the structs unchanged, with outlines computed from them by
 * plain offsets. Every layer encoding and writer result passes through value_or_throw, so a
 * fixture that cannot be written ends in an exception where it is made.
 */
#pragma once

// Records for the boards of the extraction tests and benchmarks, written by the footprint-library
// writers, for the board builder to give an owning component and gather into the board's
// sections beside its component records.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/bytes.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/layers/layers.hpp"
#include "pcb/streams/ole_inventory.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/footprint_primitives.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/pad_authoring.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/via.hpp"

namespace norvex::pcb::extraction::testing {

// Takes the result by value so that its payload can be moved out. An error becomes a
// std::runtime_error with the same message, which keeps a test from going on with a record that
// was not written.
template <class T>
T value_or_throw(PcbResult<T> result) {
  if (!result) throw std::runtime_error(result.error().message());
  return std::move(*result);
}

// Throws when encode_legacy_layer has no encoding for the layer.
inline LayerReference layer_of(PcbLayer layer) { return value_or_throw(encode_legacy_layer(layer)); }
inline LayerReference top_layer() { return layer_of(PcbLayer::of(PcbLayerKind::Top)); }

// A square pad, 500000 on each side, on the top layer; fields not set here keep the defaults of
// SourceFreePad.
inline std::string pad_record(std::string designator, std::int32_t x, std::int32_t y) {
  primitives::SourceFreePad pad;
  pad.designator = std::move(designator);
  pad.layer = top_layer();
  pad.x = x;
  pad.y = y;
  pad.top_width = 500000;
  pad.top_height = 500000;
  return value_or_throw(primitives::write_source_free_pad(pad));
}

// The end points keep the order given and the width is fixed; only a test that needs another layer
// has to name one.
inline std::string track_record(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                                PcbLayer layer = PcbLayer::of(PcbLayerKind::TopOverlay)) {
  pcblib::SourceFreeTrack track;
  track.layer = layer_of(layer);
  track.start_x = x1;
  track.start_y = y1;
  track.end_x = x2;
  track.end_y = y2;
  track.width = 10000;
  return value_or_throw(pcblib::write_source_free_track(track));
}

// Both angles are passed on as given, without ordering or wrapping them here.
inline std::string arc_record(std::int32_t x, std::int32_t y, double start, double end) {
  pcblib::SourceFreeArc arc;
  arc.layer = layer_of(PcbLayer::of(PcbLayerKind::TopOverlay));
  arc.center_x = x;
  arc.center_y = y;
  arc.radius = 50000;
  arc.start_angle = start;
  arc.end_angle = end;
  arc.width = 10000;
  return value_or_throw(pcblib::write_source_free_arc(arc));
}

// The two corners are stored as given; they are not sorted into a lower and an upper one.
inline std::string fill_record(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  pcblib::SourceFreeFill fill;
  fill.layer = top_layer();
  fill.x1 = x1;
  fill.y1 = y1;
  fill.x2 = x2;
  fill.y2 = y2;
  return value_or_throw(pcblib::write_source_free_fill(fill));
}

// The two flags are independent, and with both left off the text is neither a designator nor a
// comment.
inline std::string text_record(std::string text, std::int32_t x, std::int32_t y, bool designator = false,
                               bool comment = false) {
  pcblib::SourceFreeText t;
  t.layer = layer_of(PcbLayer::of(PcbLayerKind::TopOverlay));
  t.x = x;
  t.y = y;
  t.height = 600000;
  t.stroke_width = 100000;
  t.designator = designator;
  t.comment = comment;
  t.text = std::move(text);
  return value_or_throw(pcblib::write_source_free_text(t));
}

// Runs from the top to the bottom layer with a hole half as wide as the via, 150000 in 300000.
inline std::string via_record(std::int32_t x, std::int32_t y) {
  primitives::SourceFreeVia via;
  via.start_layer = top_layer();
  via.end_layer = layer_of(PcbLayer::of(PcbLayerKind::Bottom));
  via.x = x;
  via.y = y;
  via.diameter = 300000;
  via.hole_size = 150000;
  return value_or_throw(primitives::write_source_free_via(via));
}

// A body on Mechanical 13; with a model identity, a body placing that model.
inline std::string body_record(std::string identifier, std::int32_t x, std::int32_t y,
                               std::string_view model_id = {}) {
  primitives::SourceFreeComponentBody body;
  if (!model_id.empty()) {
    primitives::SourceFreeBodyModel model;
    model.id = std::string(model_id);
    model.name = "part.step";
    model.model_source = "Undefined";
    body.model = std::move(model);
  }
  body.layer = layer_of(PcbLayer::mechanical(13));
  // A right triangle: for x = y = 0 its points are (0, 0), (100000, 0) and (100000, 50000). The
  // first point is not repeated at the end.
  body.outline = {{x, y}, {x + 100000, y}, {x + 100000, y + 50000}};
  body.identifier = std::move(identifier);
  body.overall_height = 12345;
  return value_or_throw(primitives::write_source_free_component_body(body));
}

using pcb::testing::kMil;

// The shape of Pad `pad_number` (1-based on the board): a square of 2 * half around (x, y).
inline std::string custom_shape_record(std::uint32_t pad_number, std::int32_t x, std::int32_t y, std::int32_t half) {
  primitives::SourceFreeRegion region;
  region.layer = top_layer();
  // For x = 1000, y = 2000 and half = 100 the corners are (900, 1900), (1100, 1900), (1100, 2100)
  // and (900, 2100).
  region.outline = {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
  region.custom_pad_index = pad_number;
  return value_or_throw(primitives::write_source_free_region(region));
}

// Leaves custom_pad_index at its default, unlike custom_shape_record, so this region names no pad.
// The outline is a right triangle with legs of 100 and 50 times kMil.
inline std::string plain_region_record(std::int32_t x, std::int32_t y) {
  primitives::SourceFreeRegion region;
  region.layer = layer_of(PcbLayer::mechanical(2));
  region.outline = {{x, y}, {x + 100 * kMil, y}, {x + 100 * kMil, y + 50 * kMil}};
  return value_or_throw(primitives::write_source_free_region(region));
}

// Boards are put together by the one board builder of the tests.
using pcb::testing::BoardBuilder;

}  // namespace norvex::pcb::extraction::testing
