/*
 * Exercises the builder from both ends: what an add accepts or refuses at once, and what only
 * shows when the collected footprints are written. Footprints, tracks and bodies come from shared
 * test helpers, and a fresh builder is made for each table case, so no case sees names or
 * placements left by another. Refusals are checked by their exact message and by the context
 * section, which carries the footprint's name. One test also parses the built bytes again to see a
 * layer setting in the written library.
 */
#include "pcb/pcblib/pcblib_builder.hpp"

#include <gtest/gtest.h>

#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;

TEST(PcbLibBuilder, NamesAreCheckedAsFootprintsAreAdded) {
  EXPECT_EQ(PcbLibBuilder().build().error().detail().message, "PcbLibBuilder requires at least one footprint");
  struct Case {
    std::vector<std::string> names;
    const char* message;  // of the last name; nothing when all are accepted
  };
  // The limit of 255 bytes is the largest count a one-byte Pascal length can hold, so 255 passes
  // and 256 fails. The accented names are split into two literals because a hex escape would
  // otherwise swallow the digit 1 that follows it. They differ in their second byte, A9 against
  // 89, which ASCII folding leaves alone.
  const Case cases[] = {
      {{"SectionKeys"}, "footprint storage name conflicts with a reserved root entry"},
      {{"LIBRARY"}, "footprint storage name conflicts with a reserved root entry"},
      {{"FileVersionInfo"}, "footprint storage name conflicts with a reserved root entry"},
      {{"Library:"}, nullptr},
      {{"CHIP", "Chip"}, "footprint names must be unique ignoring ASCII case"},
      {{"\xC3\xA9" "1", "\xC3\x89" "1"}, nullptr},
      {{std::string(255, 'n')}, nullptr},
      {{std::string(256, 'n')}, "footprint name exceeds the 255-byte Pascal field"},
      {{"a|b"}, "footprint name must not contain a pipe"},
      {{"a\tb"}, "footprint name holds a control character"},
      {{"a\x7F"}, "footprint name holds a control character"},
      {{""}, "footprint name is empty"},
      {{"\xE4\xB8\xAD"}, "footprint name holds a character outside the PCB code page"},
  };
  for (const Case& c : cases) {
    PcbLibBuilder builder;
    PcbResult<std::reference_wrapper<PcbLibBuilder>> last = std::ref(builder);
    // Each add overwrites the result, so only the last name's outcome is kept. For CHIP and Chip
    // that is the refusal of the second.
    for (const std::string& name : c.names) last = builder.add_footprint(footprint(name));
    if (c.message == nullptr) {
      EXPECT_TRUE(last) << c.names.back() << ": " << last.error().message();
      continue;
    }
    ASSERT_FALSE(last) << c.message;
    EXPECT_EQ(last.error().detail().message, c.message);
    EXPECT_EQ(last.error().context().section, c.names.back());
    // This also proves that the earlier names went in: CHIP and Chip must leave 2 - 1 = 1
    // footprint.
    EXPECT_EQ(builder.footprints().size(), c.names.size() - 1) << "a refused footprint is not added";
  }

  // Only ASCII letters are folded when adding; the storage names collide when building.
  PcbLibBuilder accented;
  ASSERT_TRUE(accented.add_footprint(footprint("\xC3\xA9" "1")));
  ASSERT_TRUE(accented.add_footprint(footprint("\xC3\x89" "1")));
  EXPECT_EQ(accented.build().error().detail().message, "sanitized footprint storage name collides ignoring ASCII case");
}

TEST(PcbLibBuilder, HighMechanicalLayersOfTracksArcsAndFillsBecomeSettings) {
  PcbLibBuilder builder;
  SourceFreeArc arc;
  arc.layer = mechanical(20);
  ASSERT_TRUE(builder.add_footprint(footprint("A", {track(mechanical(20), 5), track(mechanical(5), 5),
                                                    SourceFreePrimitive{{}, {}, arc}, SourceFreePrimitive{{}, {}, arc}})));
  // One entry per primitive on layer 20, the track and both arcs, with no merging of equal layers.
  // The track on layer 5 adds none.
  ASSERT_EQ(builder.mechanical_layer_settings.size(), 3u);
  for (const MechanicalLayerEntry& entry : builder.mechanical_layer_settings) {
    const auto& setting = std::get<MechanicalLayerSetting>(entry);
    EXPECT_EQ(setting.layer, 20);
    EXPECT_FALSE(setting.name);
    EXPECT_TRUE(setting.enabled);
  }
  auto bytes = builder.build();
  ASSERT_TRUE(bytes) << bytes.error().message();
  const PcbLibrary library = parse_bytes(*bytes);
  // The payload is the first subrecord of Library/Data as read back. The pipes on both sides make
  // the search match a whole property, not part of a longer key or value.
  EXPECT_NE(std::string(library.header_record_payload).find("|LAYERV7_3MECHENABLED=TRUE|"), std::string::npos);
}

TEST(PcbLibBuilder, FirstHighMechanicalLayerLooksOnlyAtSingleLayerKindsAbove16) {
  SourceFreeArc arc;
  arc.layer = mechanical(33);
  SourceFreeText text;
  text.layer = mechanical(40);
  const std::vector<SourceFreePrimitive> primitives{track(mechanical(16), 5), SourceFreePrimitive{{}, {}, text},
                                                    SourceFreePrimitive{{}, {}, arc}, track(mechanical(20), 5)};
  // List order decides, not the layer number: the arc on 33 comes before the track on 20. The
  // track on 16 is not above the limit, and the text on 40 is of a kind that is passed over.
  EXPECT_EQ(first_high_mechanical_layer(primitives), std::optional<std::uint8_t>(33));
  EXPECT_EQ(first_high_mechanical_layer(std::span(primitives).first(2)), std::nullopt);
  EXPECT_EQ(first_high_mechanical_layer({}), std::nullopt);
}

TEST(PcbLibBuilder, BodiesMustNameARegisteredModelPlacement) {
  PcbLibBuilder unregistered;
  // The add succeeds although no model is registered, because placements are compared only in the
  // build. Models may therefore be registered before or after the footprints that use them.
  ASSERT_TRUE(unregistered.add_footprint(footprint("B", {body(body_model())})));
  auto refused = unregistered.build();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "ComponentBody references an embedded model not registered with this builder");
  EXPECT_EQ(refused.error().context().section, "B");

  struct Case {
    std::function<void(primitives::SourceFreeBodyModel&)> edit;
    bool accepted;
  };
  // Each edit changes at most one field of a matching model, so a refusal can be traced to that
  // field. A rotation off by 0.0004 or an empty source still matches, while 45 degrees fits
  // neither registered placement.
  const Case cases[] = {
      {[](primitives::SourceFreeBodyModel&) {}, true},
      {[](primitives::SourceFreeBodyModel& m) { m.rotx = -0.0004; }, true},
      {[](primitives::SourceFreeBodyModel& m) { m.model_source = ""; }, true},
      {[](primitives::SourceFreeBodyModel& m) { m.rotz = 90; }, true},  // the second placement
      {[](primitives::SourceFreeBodyModel& m) { m.rotz = 45; }, false},
      {[](primitives::SourceFreeBodyModel& m) { m.checksum = 78; }, false},
      {[](primitives::SourceFreeBodyModel& m) { m.name = "Other.step"; }, false},
  };
  for (const Case& c : cases) {
    primitives::SourceFreeBodyModel model = body_model();
    c.edit(model);
    PcbLibBuilder builder;
    register_body_model(builder, {0, 90});
    ASSERT_TRUE(builder.add_footprint(footprint("B", {body(model)})));
    auto built = builder.build();
    EXPECT_EQ(built.has_value(), c.accepted);
    // The expectation above does not stop the test, so a case built against expectation still gets
    // here. The second condition keeps error() from being read on a success.
    if (!c.accepted && !built) {
      EXPECT_EQ(built.error().detail().message, "ComponentBody embedded-model metadata does not match the registered asset");
    }
  }
}

}  // namespace
}  // namespace norvex::pcb::pcblib
