/*
 * Runs the layer and width checks on both sides of their limits. The layer table lists accepted
 * and refused layers with the exact message, and one loop checks either the stored pair or the
 * error's kind, text and context.
 */
#include "pcb/primitives/authored_storage.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb::primitives {
namespace {

// Dereferences the encoding, so pass only layers that have one.
LayerReference legacy(PcbLayer layer) { return *encode_legacy_layer(layer); }
// Builds the layer from its V7 identity, so a refusal in the table comes from the missing byte and
// not from a missing identity.
LayerReference mechanical(std::uint16_t n) { return layer_reference_from_v7(v7_identity(kMechanicalGroup, n)); }

TEST(AuthoredStorage, LayersOfSourceFreePrimitives) {
  struct Case {
    LayerReference layer;
    PrimitiveKind kind;
    std::optional<std::uint8_t> byte;  // nothing: refused
    const char* message;
  };
  // Mechanical 17 and 53 are the ends of the shared-byte range, with 54 just past it. Text on
  // Mechanical 17 fails because only Arcs, Tracks and Fills may share the byte. The last two
  // layers have a byte but no identity, so they reach the second check.
  const Case cases[] = {
      {legacy(PcbLayer::of(PcbLayerKind::Top)), PrimitiveKind::Pad, 1, ""},
      {mechanical(17), PrimitiveKind::Track, 72, ""},
      {mechanical(17), PrimitiveKind::Arc, 72, ""},
      {mechanical(53), PrimitiveKind::Fill, 72, ""},
      {mechanical(54), PrimitiveKind::Fill, std::nullopt, "source-free Fill layer has no legacy storage byte"},
      {mechanical(17), PrimitiveKind::Text, std::nullopt, "source-free Text layer has no legacy storage byte"},
      {layer_reference_from_v7(v7_identity(kSignalGroup, 32)), PrimitiveKind::Track, std::nullopt,
       "source-free Track layer has no legacy storage byte"},  // Mid 31
      {legacy(PcbLayer::unknown(200)), PrimitiveKind::Region, std::nullopt,
       "source-free Region layer has no saved V7 identity"},
      {legacy(PcbLayer::of(PcbLayerKind::NoLayer)), PrimitiveKind::ComponentBody, std::nullopt,
       "source-free ComponentBody layer has no saved V7 identity"},
  };
  for (const Case& c : cases) {
    auto storage = source_free_layer_storage(c.layer, c.kind);
    if (c.byte) {
      ASSERT_TRUE(storage) << storage.error().message();
      EXPECT_EQ(storage->legacy_byte, *c.byte);
      EXPECT_EQ(storage->v7_identity, *c.layer.v7_identity);
      continue;
    }
    ASSERT_FALSE(storage) << c.message;
    EXPECT_EQ(storage.error().kind(), PcbErrorKind::InvalidLayer);
    EXPECT_EQ(storage.error().detail().message, c.message);
    EXPECT_EQ(storage.error().context().record_type, primitive_object_id(c.kind)) << c.message;
    // The fallback "Track" fits the one refused kind that the chain does not name; a refused case
    // of another kind needs its own branch.
    EXPECT_EQ(storage.error().context().operation,
              std::string("author source-free ") + (c.kind == PrimitiveKind::ComponentBody ? "ComponentBody"
                                                    : c.kind == PrimitiveKind::Region      ? "Region"
                                                    : c.kind == PrimitiveKind::Text        ? "Text"
                                                    : c.kind == PrimitiveKind::Fill        ? "Fill"
                                                                                           : "Track"));
  }
  // Pins the number itself, since the loop compares the identity only with the one the layer
  // carries.
  EXPECT_EQ(source_free_layer_storage(legacy(PcbLayer::of(PcbLayerKind::Top)), PrimitiveKind::Pad)->v7_identity,
            0x01000001u);
}

TEST(AuthoredStorage, TrackAndArcWidthsAreSignedStorage) {
  EXPECT_TRUE(check_track_arc_width(0));
  // The largest i32 passes and the next value up fails.
  EXPECT_TRUE(check_track_arc_width(2147483647u));
  auto refused = check_track_arc_width(2147483648u);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid value: Track/Arc width exceeds Norvex's signed 32-bit range");
  EXPECT_EQ(refused.error().context().field, "width");
}

}  // namespace
}  // namespace norvex::pcb::primitives
