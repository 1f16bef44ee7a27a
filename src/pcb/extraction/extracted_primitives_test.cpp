/*
 * Checks how board primitives change into footprint form: which layer and V7 identity they end up
 * with, how positions and angles mirror, and what happens to net and component. The primitive
 * tests build a payload byte by byte, frame it, decode it, run one extraction and then inspect the
 * edited primitive or the bytes written from it. Offsets passed to put count from the start of the
 * main block. The helper owned_payload stores a net and an owner, so a check that they were
 * cleared or kept has a real value to start from.
 */
#include "pcb/extraction/extracted_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/primitives/text.hpp"
#include "pcb/primitives/track.hpp"

namespace norvex::pcb::extraction {
namespace {

using pcb::testing::frame_stream;
using pcb::testing::Payload;
using pcb::testing::record;

// In decimal these are 16777217 and 16842751, the identities the table test below pairs with Top
// and Bottom.
constexpr std::uint32_t kTopId = 0x01000001;
constexpr std::uint32_t kBottomId = 0x0100FFFF;

// Enters each pair in both directions, so a lookup from either side finds its partner. The legacy
// map is keyed by layer number and the v7 map by identity; the two must describe the same pairs,
// or a primitive's layer and identity would flip to different sides.
LayerFlipPairs fixed_pairs() {
  LayerFlipPairs pairs;
  for (auto [a, b] : {std::pair<std::uint8_t, std::uint8_t>{1, 32}, {33, 34}, {35, 36}, {37, 38}}) {
    pairs.legacy[a] = b, pairs.legacy[b] = a;
  }
  for (auto [a, b] : {std::pair<std::uint32_t, std::uint32_t>{kTopId, kBottomId}, {16973830, 16973831},
                      {16973832, 16973833}, {16973834, 16973835}}) {
    pairs.v7[a] = b, pairs.v7[b] = a;
  }
  return pairs;
}

// The main block of a primitive owned by component 2 on net 5, on a legacy layer.
Payload owned_payload(std::size_t size, std::uint8_t layer) {
  Payload p(size);
  // Component 2 at offset 7 must differ from 0xFFFF, the value extraction leaves there, and net 5
  // at offset 3 must be a real net, so that later checks can tell a cleared field from one that
  // was never set.
  p.put<std::uint8_t>(0, layer).put<std::uint16_t>(3, 5).put<std::uint16_t>(7, 2);
  return p;
}

TEST(ExtractedPrimitives, LayerIdentityTables) {
  // The rows sit mainly at the ends of the numbered ranges, and each is checked in both
  // directions. Mid layers count up from Top, for example: 16777217 + 30 = 16777247 for mid 30.
  const std::pair<PcbLayer, std::uint32_t> known[] = {
      {PcbLayer::of(PcbLayerKind::Top), 16777217},       {PcbLayer::mid(30), 16777247},
      {PcbLayer::of(PcbLayerKind::Bottom), 16842751},    {PcbLayer::internal_plane(16), 16842768},
      {PcbLayer::mechanical(1), 16908289},               {PcbLayer::of(PcbLayerKind::TopOverlay), 16973830},
      {PcbLayer::of(PcbLayerKind::BottomSolder), 16973835}, {PcbLayer::of(PcbLayerKind::MultiLayer), 16973839},
      {PcbLayer::of(PcbLayerKind::Connect), 16973840},
  };
  for (const auto& [layer, id] : known) {
    EXPECT_EQ(v7_id_of_layer(layer), id) << id;
    EXPECT_EQ(layer_from_v7_id(id), layer) << id;
  }
  // Mid 31 and mechanical 17 lie one past the last number that has an identity.
  for (PcbLayer none : {PcbLayer::mid(31), PcbLayer::mechanical(17), PcbLayer::of(PcbLayerKind::Background),
                        PcbLayer::of(PcbLayerKind::NoLayer)}) {
    EXPECT_EQ(v7_id_of_layer(none), std::nullopt);
  }
  // The same limits seen from the identity side: 0x01000020 is 16777248, one above mid 30, and
  // 16973841 is one above Connect. These must give no layer rather than a neighbouring one.
  for (std::uint32_t id : {16908288u + 17, 16973841u, 0u, 0x01000020u}) EXPECT_EQ(layer_from_v7_id(id), std::nullopt) << id;
}

// Each row gives the stored layer and identity and the result expected from them. The rows differ
// in whether pairs exist, whether the component is mirrored, whether an identity was stored and
// whether the legacy layer is swapped back.
TEST(ExtractedPrimitives, FootprintLayers) {
  const LayerFlipPairs pairs = fixed_pairs();
  LayerFlipPairs mech = pairs;
  // A second set of pairs that also links mechanical 3 and 4, so the same mechanical layer can be
  // tried with and without a partner. Without one it stays where it is even on a mirrored
  // component.
  mech.legacy[59] = 60, mech.legacy[60] = 59;
  mech.v7[16908291] = 16908292, mech.v7[16908292] = 16908291;
  const PcbLayer top = PcbLayer::of(PcbLayerKind::Top);
  const PcbLayer bottom = PcbLayer::of(PcbLayerKind::Bottom);
  struct Case {
    const LayerFlipPairs* pairs;
    bool mirrored;
    PcbLayer layer;
    bool has_identity;
    std::uint32_t identity;
    bool swap_again;
    FootprintLayer out;
  };
  // The two swap_again rows differ only in the stored identity. Without one, Top goes to Bottom
  // and back to Top, and the identity is derived from that result. With one, the identity flips a
  // single time to Bottom and overrides the twice-swapped layer. The last row has no V7
  // counterpart for its layer, so has_identity stays false and the 7 passes through untouched.
  const Case cases[] = {
      {&pairs, true, top, true, kTopId, false, {bottom, true, kBottomId}},
      {nullptr, true, top, true, kTopId, false, {bottom, true, kBottomId}},  // the default swap
      {&pairs, true, top, false, 0, false, {bottom, true, kBottomId}},      // the layer's own identity
      {&pairs, false, top, false, 0, false, {top, true, kTopId}},
      {&pairs, true, top, false, 0, true, {top, true, kTopId}},             // swapped back
      {&pairs, true, top, true, kTopId, true, {bottom, true, kBottomId}},   // the identity decides
      {&mech, true, PcbLayer::mechanical(3), true, 16908291, false, {PcbLayer::mechanical(4), true, 16908292}},
      {&pairs, true, PcbLayer::mechanical(3), true, 16908291, false, {PcbLayer::mechanical(3), true, 16908291}},
      {nullptr, true, PcbLayer::mechanical(3), true, 16908291, false, {PcbLayer::mechanical(3), true, 16908291}},
      {&pairs, true, PcbLayer::of(PcbLayerKind::Background), false, 7, false,
       {PcbLayer::of(PcbLayerKind::Background), false, 7}},
  };
  for (const Case& c : cases) {
    // Origin and rotation are zero because only the mirror flag and the pairs bear on the layer.
    FootprintPlacement placement{0, 0, 0, c.mirrored, c.pairs};
    EXPECT_EQ(footprint_layer(placement, c.layer, c.has_identity, c.identity, c.swap_again), c.out)
        << c.identity << " " << c.mirrored << " " << c.swap_again;
  }
}

// Runs the same track with board pairs and with none. Both must agree, since the default swap also
// exchanges Top and Bottom.
TEST(ExtractedPrimitives, TracksMoveSideAndLoseTheirOwner) {
  const LayerFlipPairs pairs = fixed_pairs();
  for (const LayerFlipPairs* p : {&pairs, static_cast<const LayerFlipPairs*>(nullptr)}) {
    Payload main = owned_payload(46, 1);
    // Offsets 17 and 25 hold the two Y values, 2000 and 500. Mirroring about a zero origin negates
    // them, giving -2000 and -500.
    main.put<std::int32_t>(13, 1000).put<std::int32_t>(17, 2000).put<std::int32_t>(21, 3000).put<std::int32_t>(25, 500);
    main.put<std::uint32_t>(41, kTopId);
    auto stream = frame_stream(record(4, {main}), "Tracks6");
    auto track = primitives::decode_track_primitive(stream.frames[0]);
    ASSERT_TRUE(track);
    ASSERT_TRUE(extract_track({0, 0, 0, true, p}, *track));
    // Writing and decoding again proves that the edits reached the record bytes and not just the
    // decoded fields.
    auto written = primitives::serialize_source_backed_track(*track);
    ASSERT_TRUE(written);
    auto again = primitives::decode_track_primitive(frame_stream(*written, "Tracks6").frames[0]);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header.layer, PcbLayer::of(PcbLayerKind::Bottom));
    EXPECT_EQ(again->start_y, -2000);
    EXPECT_EQ(again->end_y, -500);
    EXPECT_EQ(again->header.component_index, 0xFFFF);
    EXPECT_FALSE(again->header.net_index());
    // The 5 skips the bytes ahead of the main block in the written record; 41 is the identity's
    // offset within that block.
    EXPECT_EQ(core::load_le<std::uint32_t>(written->data() + 5 + 41), kBottomId);
  }
  // Without a stored identity only the legacy layer moves.
  auto stream = frame_stream(record(4, {owned_payload(41, 1)}), "Tracks6");
  // A block of 41 bytes ends exactly where the identity would begin, so there is none to mirror,
  // and extraction must not invent one.
  auto short_track = primitives::decode_track_primitive(stream.frames[0]);
  ASSERT_TRUE(short_track);
  ASSERT_TRUE(extract_track({0, 0, 0, true, &pairs}, *short_track));
  EXPECT_EQ(short_track->header.layer, PcbLayer::of(PcbLayerKind::Bottom));
  EXPECT_EQ(short_track->v7_layer_id, std::nullopt);
}

// Mirroring negates both angles and exchanges them, because the arc now runs the other way. The
// stored 0 to 90 becomes 270 to 0: the new start is -90 reduced to 270, the new end is the negated
// 0.
TEST(ExtractedPrimitives, ArcsOfMirroredComponentsExchangeTheirAngles) {
  LayerFlipPairs pairs = fixed_pairs();
  pairs.legacy[59] = 60, pairs.legacy[60] = 59;
  pairs.v7[16908291] = 16908292, pairs.v7[16908292] = 16908291;
  Payload main = owned_payload(56, 59);
  main.put<double>(25, 0.0).put<double>(33, 90.0).put<std::uint32_t>(52, 16908291);
  auto stream = frame_stream(record(1, {main}), "Arcs6");
  auto arc = primitives::decode_arc_primitive(stream.frames[0]);
  ASSERT_TRUE(arc);
  ASSERT_TRUE(extract_arc({0, 0, 0, true, &pairs}, *arc));
  EXPECT_EQ(arc->start_angle, 270);
  EXPECT_EQ(arc->end_angle, 0);
  // Negating 0.0 gives -0.0, which compares equal to 0, so the sign needs a check of its own.
  EXPECT_FALSE(std::signbit(arc->end_angle));
  EXPECT_EQ(arc->header.layer, PcbLayer::mechanical(4));
  EXPECT_EQ(arc->v7_layer_id, 16908292u);
}

// One length byte followed by the text, the form the pad's first block takes here. The length must
// fit in that byte.
std::string pascal(std::string_view text) { return std::string(1, static_cast<char>(text.size())) + std::string(text); }

// Three block sizes decide the outcome. With 114 bytes no identity is stored, so the legacy layer
// is swapped twice and stays Top. With 120 bytes the stored identity at offset 114 is mirrored
// once and decides for Bottom. With 100 bytes extraction returns an error.
TEST(ExtractedPrimitives, PadsSwapBackTheirLegacyLayerAndMirrorTheirIdentityOnce) {
  const LayerFlipPairs pairs = fixed_pairs();
  const FootprintPlacement mirrored{0, 0, 0, true, &pairs};
  {
    auto stream = frame_stream(record(2, {pascal("1"), "", "", "", owned_payload(114, 1), ""}), "Pads6");
    auto pad = primitives::decode_pad_for_extraction(stream.frames[0]);
    ASSERT_TRUE(pad);
    ASSERT_TRUE(extract_pad(mirrored, *pad));
    EXPECT_EQ(pad->header.layer, PcbLayer::of(PcbLayerKind::Top));
    // The identity is filled in from the final layer although the stored block ended before offset
    // 114, and the pad must still serialize afterwards.
    EXPECT_EQ(pad->v7_layer_id, kTopId);
    auto written = primitives::serialize_source_backed_pad(*pad);
    ASSERT_TRUE(written) << written.error().message();
  }
  {
    Payload main = owned_payload(120, 1);
    main.put<std::uint32_t>(114, kTopId);
    auto stream = frame_stream(record(2, {pascal("1"), "", "", "", main, ""}), "Pads6");
    auto pad = primitives::decode_pad_for_extraction(stream.frames[0]);
    ASSERT_TRUE(pad);
    ASSERT_TRUE(extract_pad(mirrored, *pad));
    EXPECT_EQ(pad->header.layer, PcbLayer::of(PcbLayerKind::Bottom));
    EXPECT_EQ(pad->v7_layer_id, kBottomId);
    EXPECT_EQ(pad->header.component_index, 0xFFFF);
  }
  {
    auto stream = frame_stream(record(2, {pascal("1"), "", "", "", owned_payload(100, 1), ""}), "Pads6");
    auto pad = primitives::decode_pad_for_extraction(stream.frames[0]);
    ASSERT_TRUE(pad);
    auto refused = extract_pad(mirrored, *pad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().detail().message, "Pad payload lacks complete v7_layer_id storage");
  }
}

// An override is set only if the reduced rotation differs from the stored one bit for bit. So 0
// and 30 leave it empty, while 360 becomes 0 and -0.0 becomes 0.0 even though those two compare
// equal.
TEST(ExtractedPrimitives, PadRotationsChangeOnlyWhenTheirBitsDo) {
  const LayerFlipPairs pairs = fixed_pairs();
  const FootprintPlacement placement{0, 0, 0, false, &pairs};
  const std::pair<double, std::optional<double>> cases[] = {{0.0, std::nullopt}, {360.0, 0.0}, {-0.0, 0.0}, {30.0, std::nullopt}};
  for (const auto& [stored, override] : cases) {
    // 118 bytes is just enough for the 4-byte identity at offset 114.
    Payload main = owned_payload(118, 1);
    main.put<double>(52, stored).put<std::uint32_t>(114, kTopId);
    auto stream = frame_stream(record(2, {pascal("1"), "", "", "", main, ""}), "Pads6");
    auto pad = primitives::decode_pad_for_extraction(stream.frames[0]);
    ASSERT_TRUE(pad);
    // Cleared first, so that a value found afterwards can only have come from the extraction.
    pad->rotation.reset();
    ASSERT_TRUE(extract_pad(placement, *pad));
    EXPECT_EQ(pad->rotation, override) << stored;
    if (override) EXPECT_FALSE(std::signbit(*pad->rotation));
  }
}

}  // namespace
}  // namespace norvex::pcb::extraction

namespace norvex::pcb::extraction {
namespace {

// A shape-based body: a 2-vertex outline (the second an arc), one hole of one vertex, the
// property text, and `after` between the text and the outline count.
std::string shape_based_body(std::string_view properties, std::string_view after, std::string_view trailing) {
  Payload head = owned_payload(18, 1);
  head.put<std::uint16_t>(14, 1);
  std::string main = head.str();
  core::append_le<std::uint32_t>(main, static_cast<std::uint32_t>(properties.size()));
  main += properties;
  main += after;
  // The outline count is 1 although two 37-byte vertices follow, so it is one less than the
  // vertices stored. The hole count further down is the plain number, 1 for one vertex.
  core::append_le<std::uint32_t>(main, 1);
  Payload straight(37);
  straight.put<std::int32_t>(1, 110).put<std::int32_t>(5, 7);
  Payload arc(37);
  // The flag is 9 rather than 1, so the test can see extraction normalize it.
  arc.put<std::uint8_t>(0, 9).put<std::int32_t>(1, 100).put<std::int32_t>(5, 10).put<double>(21, 0).put<double>(29, 90);
  main += straight.str() + arc.str();
  core::append_le<std::uint32_t>(main, 1);
  core::append_le<double>(main, 105);
  core::append_le<double>(main, 3);
  main += trailing;
  return record(12, {main});
}

// The placement's origin is at X 100 and it is mirrored, so X loses 100 and Y changes sign: (110,
// 7) becomes (10, -7) and the hole's (105, 3) becomes (5, -3).
TEST(ExtractedPrimitives, ShapeBasedBodiesInFootprintForm) {
  const FootprintPlacement placement{100, 0, 0, true, nullptr};
  auto stream = frame_stream(shape_based_body("A=1", std::string(1, '\0'), ""), "ShapeBasedComponentBodies6");
  auto body = decode_shape_based_component_body(stream.frames[0], stream.context, 4);
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(body->property_nul, std::string_view("\0", 1));
  auto written = extract_shape_based_component_body(*body, placement, PcbLayer::of(PcbLayerKind::Bottom), "B=22");
  ASSERT_TRUE(written) << written.error().message();
  const std::string& out = *written;
  ASSERT_EQ(out[0], 12);
  EXPECT_EQ(out[5], 32);                                         // the footprint layer
  EXPECT_EQ(core::load_le<std::uint16_t>(out.data() + 5 + 3), 5);  // the net stays
  EXPECT_EQ(core::load_le<std::uint16_t>(out.data() + 5 + 7), 0xFFFF);
  EXPECT_EQ(core::load_le<std::uint32_t>(out.data() + 5 + 18), 4u);
  EXPECT_EQ(out.substr(5 + 22, 5), std::string("B=22\0", 5));  // the NUL follows, outside the count
  // The contour starts 27 bytes into the main block: 18 of head, 4 of text length, 4 of text and 1
  // NUL. The replacement text is longer than the stored one, so everything behind it has to shift.
  const char* contour = out.data() + 5 + 27;
  EXPECT_EQ(core::load_le<std::uint32_t>(contour), 1u);
  EXPECT_EQ(core::load_le<std::int32_t>(contour + 4 + 1), 10);  // (110, 7) mirrored about the origin
  EXPECT_EQ(core::load_le<std::int32_t>(contour + 4 + 5), -7);
  EXPECT_EQ(contour[4 + 37], 1);                                 // the arc flag normalized
  EXPECT_EQ(core::load_le<double>(contour + 4 + 37 + 21), 270);  // angles negated and exchanged
  EXPECT_EQ(core::load_le<double>(contour + 4 + 37 + 29), 0);
  // Skips the outline count and two vertices of 37 bytes each.
  const char* hole = contour + 4 + 74;
  EXPECT_EQ(core::load_le<std::uint32_t>(hole), 1u);
  EXPECT_EQ(core::load_le<double>(hole + 4), 5);
  EXPECT_EQ(core::load_le<double>(hole + 12), -3);
  // The exact size shows that nothing was dropped or added after the single 16-byte hole vertex.
  EXPECT_EQ(out.size(), 5 + 27 + 4 + 74 + 4 + 16u);

  // A text that ends in NUL takes no second one.
  auto ended = frame_stream(shape_based_body(std::string("A=1\0", 4), "", ""), "ShapeBasedComponentBodies6");
  auto ended_body = decode_shape_based_component_body(ended.frames[0], ended.context, 0);
  ASSERT_TRUE(ended_body);
  EXPECT_TRUE(ended_body->property_nul.empty());

  // Bytes after the holes are refused.
  auto trailing = frame_stream(shape_based_body("A=1", "", "x"), "ShapeBasedComponentBodies6");
  auto trailing_body = decode_shape_based_component_body(trailing.frames[0], trailing.context, 3);
  // Decoding accepts the extra byte; the refusal comes at extraction and carries the frame index 3
  // that was given to the decoder.
  ASSERT_TRUE(trailing_body);
  auto refused = extract_shape_based_component_body(*trailing_body, placement, PcbLayer::of(PcbLayerKind::Top), "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().field, "contour_trailing_bytes");
  EXPECT_EQ(refused.error().context().record_index, 3u);

  // A Region frame is not a body.
  auto region = frame_stream(record(11, {std::string(30, '\0')}), "Regions6");
  auto wrong = decode_shape_based_component_body(region.frames[0], region.context, 0);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().detail().message, "physical primitive is not ComponentBody");
}

}  // namespace
}  // namespace norvex::pcb::extraction
