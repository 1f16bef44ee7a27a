/*
 * Checks how layer values convert between one-byte legacy numbers, saved V7 identities and
 * upper-case names. Most tests walk a table whose rows sit on the edges of the numeric ranges, and
 * loops over the legacy bytes then confirm that converting there and back loses nothing. The tests
 * share no state, so they can run in any order. Changing a range or offset in the conversions
 * should make an edge row fail here first.
 */
#include "pcb/layers/layers.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb {
namespace {

// The ordinal is the byte less a fixed offset: 1 for Mid (31 gives 30), 38 for InternalPlane (54
// gives 16) and 56 for Mechanical (72 gives 16). Bytes from 83 up match no layer and keep their
// raw value as Unknown, which is what lets them be written back unchanged.
TEST(Layers, LegacyBytesDecodeAndEncodeBothWays) {
  struct Case {
    std::uint8_t byte;
    const char* layer;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "NoLayer"},          {1, "Top"},         {2, "Mid(1)"},
                                                   {31, "Mid(30)"},         {32, "Bottom"},     {33, "TopOverlay"},
                                                   {38, "BottomSolder"},    {39, "InternalPlane(1)"},
                                                   {54, "InternalPlane(16)"}, {55, "DrillGuide"}, {56, "Keepout"},
                                                   {57, "Mechanical(1)"},   {72, "Mechanical(16)"}, {73, "DrillDrawing"},
                                                   {74, "MultiLayer"},      {82, "ViaHole"},    {83, "Unknown(83)"},
                                                   {255, "Unknown(255)"}}) {
    const PcbLayer layer = decode_legacy_layer(c.byte);
    EXPECT_EQ(pcb_layer_debug_text(layer), c.layer);
    EXPECT_EQ(legacy_layer_byte(layer), c.byte) << c.layer;
  }
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(legacy_layer_byte(decode_legacy_layer(static_cast<std::uint8_t>(b))), b);
  }
}

TEST(Layers, EncodeGivesTheReferenceOfTheCanonicalLayer) {
  // An ordinal outside its range must fail instead of sliding onto a neighbour: Mid(31) with the
  // Mid offset of 1 would become byte 32, which is Bottom.
  for (PcbLayer bad : {PcbLayer::mid(31), PcbLayer::mid(0), PcbLayer::internal_plane(17), PcbLayer::mechanical(0)}) {
    const auto failed = encode_legacy_layer(bad);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "invalid layer: legacy layer has an invalid numbered ordinal");
  }
  const auto mid30 = encode_legacy_layer(PcbLayer::mid(30));
  ASSERT_TRUE(mid30);
  // Number 1 of the signal group is Top, so a Mid ordinal is stored one higher: 30 becomes 31.
  EXPECT_EQ(mid30->v7_identity, v7_identity(kSignalGroup, 31));
  EXPECT_EQ(mid30->legacy, PcbLayer::mid(30));
  EXPECT_EQ(mid30->ordinal, 30);
  EXPECT_EQ(mid30->family, LayerFamily::Signal);
  EXPECT_EQ(mid30->position, CopperPosition::Inner);
  // Encoding goes through the legacy byte, so a raw byte that does name a layer is resolved: 5
  // decodes as Mid(4) and both references are equal. Byte 200 names none and stays UnknownLegacy.
  EXPECT_EQ(*encode_legacy_layer(PcbLayer::unknown(5)), *encode_legacy_layer(PcbLayer::mid(4)));
  const auto unknown = encode_legacy_layer(PcbLayer::unknown(200));
  EXPECT_EQ(unknown->name, (V7LayerName{V7LayerName::Kind::UnknownLegacy, 200}));
  EXPECT_FALSE(unknown->v7_identity);
  EXPECT_EQ(unknown->family, LayerFamily::Unknown);
  const auto pad_hole = encode_legacy_layer(PcbLayer::of(PcbLayerKind::PadHole));
  EXPECT_EQ(pad_hole->name, (V7LayerName{V7LayerName::Kind::Special, 16}));
  // Special index 16 plus the offset of 6 gives number 22.
  EXPECT_EQ(pad_hole->v7_identity, v7_identity(kSpecialGroup, 22));
  // NoLayer encodes successfully yet has no identity, so success alone does not mean that
  // v7_identity is set.
  const auto none = encode_legacy_layer(PcbLayer::of(PcbLayerKind::NoLayer));
  EXPECT_FALSE(none->v7_identity);
  EXPECT_EQ(none->family, LayerFamily::None);
}

TEST(Layers, SavedIdentities) {
  struct Case {
    std::uint32_t identity;
    const char* name;
    std::optional<PcbLayer> legacy;
    LayerFamily family;
  };
  // The two decimal identities are 0x01000001 and 0x0100FFFF, the first and last numbers of the
  // signal group. A null legacy beside a known family marks a layer that V7 can name but no legacy
  // byte can hold, such as MID126 or MECHANICAL65535.
  for (const Case& c : std::initializer_list<Case>{
           {16777217, "TOP", PcbLayer::of(PcbLayerKind::Top), LayerFamily::Signal},
           {16842751, "BOTTOM", PcbLayer::of(PcbLayerKind::Bottom), LayerFamily::Signal},
           {v7_identity(kSignalGroup, 31), "MID30", PcbLayer::mid(30), LayerFamily::Signal},
           {v7_identity(kSignalGroup, 127), "MID126", std::nullopt, LayerFamily::Signal},
           {v7_identity(kSignalGroup, 128), "UNKNOWN_SAVED_01000080", std::nullopt, LayerFamily::Unknown},
           {v7_identity(kSignalGroup, 0), "UNKNOWN_SAVED_01000000", std::nullopt, LayerFamily::Unknown},
           {v7_identity(kPlaneGroup, 16), "PLANE16", PcbLayer::internal_plane(16), LayerFamily::Plane},
           {v7_identity(kPlaneGroup, 17), "UNKNOWN_SAVED_01010011", std::nullopt, LayerFamily::Unknown},
           {v7_identity(kMechanicalGroup, 0), "UNKNOWN_SAVED_01020000", std::nullopt, LayerFamily::Unknown},
           {v7_identity(kMechanicalGroup, 16), "MECHANICAL16", PcbLayer::mechanical(16), LayerFamily::Mechanical},
           {v7_identity(kMechanicalGroup, 65535), "MECHANICAL65535", std::nullopt, LayerFamily::Mechanical},
           {v7_identity(kSpecialGroup, 5), "UNKNOWN_SAVED_01030005", std::nullopt, LayerFamily::Unknown},
           {v7_identity(kSpecialGroup, 6), "TOPOVERLAY", PcbLayer::of(PcbLayerKind::TopOverlay), LayerFamily::Special},
           {v7_identity(kSpecialGroup, 23), "VIAHOLES", PcbLayer::of(PcbLayerKind::ViaHole), LayerFamily::Special},
           {v7_identity(kSpecialGroup, 26), "DRCDETAILMARKERS", std::nullopt, LayerFamily::Special},
           {v7_identity(kDielectricGroup, 5), "UNKNOWN_SAVED_01040005", std::nullopt, LayerFamily::Unknown},
       }) {
    const LayerReference r = layer_reference_from_v7(c.identity);
    EXPECT_EQ(layer_text_to_string(r.name), c.name) << c.identity;
    EXPECT_EQ(r.legacy, c.legacy) << c.identity;
    EXPECT_EQ(r.family, c.family) << c.identity;
    // The identity is kept even when the layer is not recognised, so the stored number is never
    // lost.
    EXPECT_EQ(r.v7_identity, c.identity);
  }
  // Every legacy layer that has a V7 identity comes back as itself.
  for (int b = 1; b < 83; ++b) {
    const auto encoded = encode_legacy_layer(decode_legacy_layer(static_cast<std::uint8_t>(b)));
    ASSERT_TRUE(encoded && encoded->v7_identity);
    EXPECT_EQ(layer_reference_from_v7(*encoded->v7_identity), *encoded) << b;
  }
}

TEST(Layers, LegacyNamesAndTheirParser) {
  struct Case {
    PcbLayer layer;
    std::optional<std::string> name;
  };
  for (const Case& c : std::initializer_list<Case>{{PcbLayer::of(PcbLayerKind::Top), "TOP"},
                                                   {PcbLayer::mid(30), "MID30"},
                                                   {PcbLayer::internal_plane(2), "PLANE2"},
                                                   {PcbLayer::mechanical(16), "MECHANICAL16"},
                                                   {PcbLayer::of(PcbLayerKind::Connect), "CONNECT"},
                                                   {PcbLayer::of(PcbLayerKind::Keepout), "KEEPOUT"},
                                                   {PcbLayer::mechanical(17), std::nullopt},
                                                   {PcbLayer::of(PcbLayerKind::Background), std::nullopt},
                                                   {PcbLayer::of(PcbLayerKind::NoLayer), std::nullopt},
                                                   {PcbLayer::unknown(90), std::nullopt}}) {
    EXPECT_EQ(legacy_layer_name(c.layer), c.name) << pcb_layer_debug_text(c.layer);
    // Only rows with a name can be parsed back; the result must equal the layer exactly, ordinal
    // included.
    if (c.name) EXPECT_EQ(parse_legacy_layer_name(*c.name), c.layer);
  }
  EXPECT_EQ(parse_legacy_layer_name("mid7"), PcbLayer::mid(7));
  EXPECT_EQ(parse_legacy_layer_name("keepout"), PcbLayer::of(PcbLayerKind::Keepout));
  // The parser accepts one spelling per ordinal, apart from case: no leading zero, sign, space,
  // trailing character or missing number. Ordinals beyond the legacy range fail too, and 300 does
  // not even fit the one-byte ordinal.
  for (const char* absent : {"Mid07", "MID0", "MID31", "PLANE17", "MECHANICAL17", "MID3A", "MID 3", "MECHANICAL",
                             "NOLAYER", "BACKGROUND", "MID+3", "MID300"}) {
    EXPECT_FALSE(parse_legacy_layer_name(absent)) << absent;
  }
}

TEST(Layers, TextNamesAndOrdinalError) {
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::UnknownLegacy, 7}), "UNKNOWN_LEGACY_07");
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::UnknownSaved, 0x01040005}), "UNKNOWN_SAVED_01040005");
  // V7 names are not bound by the legacy limit of 16, so Mechanical 40 has a text although
  // legacy_layer_name gives none above 16.
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::Mechanical, 40}), "MECHANICAL40");
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::Special, 18}), "TOPPADMASTER");
  // Unknown kinds print their value in zero-padded hex, two digits for a legacy byte and eight for
  // 32-bit values, while UnknownText prints no number.
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::UnknownTextV7, 0xAB}), "UNKNOWN_TV7_000000AB");
  EXPECT_EQ(layer_text_to_string({V7LayerName::Kind::UnknownText, 0}), "UNKNOWN_TEXT");
  EXPECT_EQ(layer_ordinal_error("mechanical", 0, 65535).message(),
            "invalid layer: mechanical ordinal 0 is outside 1..=65535");
}

}  // namespace
}  // namespace norvex::pcb
