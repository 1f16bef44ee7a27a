/*
 * Makes pads, tracks, texts and component bodies with fixed sizes, builds them into the bytes of a
 * library and parses such bytes back. The usual path runs from the primitive helpers through
 * footprint() and build_library() to parse_bytes(), which goes through inventory_of_bytes(). A
 * step that fails records a test failure and returns an empty value instead of stopping, so the
 * helpers belong inside a running test.
 */
#pragma once

// Small authored footprints and libraries for the footprint-library tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "pcb/streams/stream_test_support.hpp"
#include "pcb/pcblib/pcblib_builder.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::pcb::pcblib::testing {

using pcb::testing::layer;
inline LayerReference top() { return layer(PcbLayer::of(PcbLayerKind::Top)); }
inline LayerReference mechanical(std::uint16_t n) { return layer_reference_from_v7(v7_identity(kMechanicalGroup, n)); }

inline SourceFreePrimitive pad(std::string designator, std::int32_t x) {
  primitives::SourceFreePad p;
  p.designator = std::move(designator);
  p.layer = top();
  p.x = x;
  p.top_width = 600000;
  p.top_height = 600000;
  SourceFreePrimitive primitive{{}, "ABCDEFGH", p};
  // The first identity byte is the low byte of x: 300 gives 44. Pads whose x differ by a multiple
  // of 256 get the same identity.
  primitive.identity[0] = static_cast<std::uint8_t>(x & 0xFF);
  return primitive;
}

// Only end_x is set, so the start point and end_y keep the defaults of SourceFreeTrack.
inline SourceFreePrimitive track(LayerReference on, std::int32_t length) {
  SourceFreeTrack t;
  t.layer = on;
  t.end_x = length;
  t.width = 10000;
  return SourceFreePrimitive{{}, {}, t};
}

// The index is not derived from the string; the caller has to choose one that suits the other
// texts of the footprint.
inline SourceFreePrimitive text(std::string string, std::uint32_t index) {
  SourceFreeText t;
  t.layer = layer(PcbLayer::of(PcbLayerKind::TopOverlay));
  t.height = 600000;
  t.stroke_width = 100000;
  t.wide_string_index = index;
  t.text = std::move(string);
  return SourceFreePrimitive{{}, {}, t};
}

inline constexpr const char* kModelId = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

// Id, name, source and checksum are repeated in register_body_model() and have to stay equal
// there, or the body would refer to a model that is not the registered one.
inline primitives::SourceFreeBodyModel body_model(double rotz = 0) {
  primitives::SourceFreeBodyModel model;
  model.id = kModelId;
  model.name = "Body.step";
  model.model_source = "Undefined";
  model.checksum = 77;
  model.rotz = rotz;
  return model;
}

// Passing nullopt gives a body without a model. The outline is a triangle whose first corner is
// not repeated at the end.
inline SourceFreePrimitive body(std::optional<primitives::SourceFreeBodyModel> model) {
  primitives::SourceFreeComponentBody b;
  b.layer = layer(PcbLayer::mechanical(13));
  b.outline = {{0, 0}, {100000, 0}, {100000, 50000}};
  b.identifier = "B";
  b.overall_height = 12345;
  b.model = std::move(model);
  return SourceFreePrimitive{{}, {}, b};
}

inline SourceFreeFootprint footprint(std::string name, std::vector<SourceFreePrimitive> primitives = {}) {
  SourceFreeFootprint f;
  f.name = std::move(name);
  f.primitives = std::move(primitives);
  return f;
}

// Registers the model the bodies of body_model() refer to, with every placement they use.
inline void register_body_model(PcbLibBuilder& builder, std::initializer_list<double> rotations) {
  models::EmbeddedModel model;
  model.id = kModelId;
  model.name = "Body.step";
  model.model_source = "Undefined";
  model.checksum = 77;
  // The length is given because the payload contains zero bytes; without it the string would end
  // after three bytes.
  model.compressed_payload = std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
  builder.embedded_models.push_back(model);
  // Placements differ in rotation alone, so a body made by body_model(90) needs 90 in this list.
  for (double rotz : rotations) {
    builder.registered_model_placements[kModelId].push_back(ModelPlacement{"Body.step", "Undefined", 0, 0, rotz, 77, 0});
  }
}

inline std::string build_library(std::vector<SourceFreeFootprint> footprints,
                                 const std::function<void(PcbLibBuilder&)>& configure = {}) {
  PcbLibBuilder builder;
  // Runs before any footprint is added, so models and placements are already registered when the
  // bodies that use them arrive. The test for an empty function is needed since calling one
  // throws.
  if (configure) configure(builder);
  for (SourceFreeFootprint& f : footprints) {
    auto added = builder.add_footprint(std::move(f));
    EXPECT_TRUE(added) << added.error().message();
  }
  auto bytes = builder.build();
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? *bytes : std::string();
}

inline std::shared_ptr<const OleInventory> inventory_of_bytes(std::string bytes) {
  auto file = core::parse_compound_file(std::move(bytes));
  if (!file) {
    ADD_FAILURE() << file.error().message();
    // An empty inventory rather than a null pointer lets the caller go on after the recorded
    // failure.
    return std::make_shared<const OleInventory>();
  }
  auto inventory = capture_ole_inventory(*file);
  if (!inventory) {
    ADD_FAILURE() << inventory.error().message();
    return std::make_shared<const OleInventory>();
  }
  return std::make_shared<const OleInventory>(std::move(*inventory));
}

inline PcbLibrary parse_bytes(std::string bytes) {
  auto library = parse_pcblib(inventory_of_bytes(std::move(bytes)));
  if (!library) {
    ADD_FAILURE() << library.error().message();
    // This library has a null inventory, unlike one that was parsed.
    return PcbLibrary{};
  }
  return std::move(*library);
}

// Paths keep the order of the inventory, so a comparison checks that order too.
inline std::vector<std::string> stream_paths(const OleInventory& inventory) {
  std::vector<std::string> paths;
  for (const InventoryStream& stream : inventory.streams) paths.push_back(stream.path);
  return paths;
}

}  // namespace norvex::pcb::pcblib::testing
