/*
 * Checks the authoring of vias from a description: the derived mask values, the bytes of the
 * finished record and the refusal of bad input. The record and refusal tests start from the same
 * valid via and change only what they need. The written record is also framed, decoded and
 * serialized again, which ties the authoring layout to the offsets the decoder uses.
 */
#include <gtest/gtest.h>

#include <functional>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/primitives/via.hpp"

namespace norvex::pcb::primitives {
namespace {

using pcb::testing::layer;

// A valid via with no optional value set. Top to Mid 2 covers legacy bytes 1 to 3, a span short
// enough for a test to see which diameter entries stay empty.
SourceFreeVia through_via() {
  SourceFreeVia via;
  via.start_layer = layer(PcbLayer::of(PcbLayerKind::Top));
  via.end_layer = layer(PcbLayer::mid(2));
  via.x = 100;
  via.y = -200;
  via.diameter = 50000;
  via.hole_size = 25000;
  return via;
}

TEST(ViaAuthoring, MaskExpansionDefaultsFollowTheMaskFlags) {
  struct Case {
    std::optional<std::int32_t> a, b;
    bool flag;
    ViaMaskExpansion out;
  };
  // The second row has only a: b falls back to 0, so the mode is 2 but the values do not count as
  // equal. The last row gives a the fallback value itself, and the flag lets the pair count as
  // equal although b was left out.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true, {40000, 40000, 2, 1}}, {5, std::nullopt, false, {5, 0, 2, 0}},
      {std::nullopt, std::nullopt, false, {0, 0, 0, 0}},        {7, 7, false, {7, 7, 2, 1}},
      {40000, std::nullopt, true, {40000, 40000, 2, 1}},
  };
  for (const Case& c : cases) {
    // The flag is passed as the top one only. The function combines the two flags with "or", so
    // the bottom one would give the same results.
    const ViaMaskExpansion got = via_mask_expansion(c.a, c.b, c.flag, false);
    EXPECT_EQ(got.a, c.out.a);
    EXPECT_EQ(got.b, c.out.b);
    EXPECT_EQ(got.mode, c.out.mode);
    EXPECT_EQ(got.equal, c.out.equal);
  }
}

TEST(ViaAuthoring, WritesTheFixedPayloadAndReadsBack) {
  SourceFreeVia via = through_via();
  via.mask_flag_top = true;
  via.propagation_delay_ps = 12.5;
  via.ipc4761_type = 3;
  auto written = write_source_free_via(via);
  ASSERT_TRUE(written) << written.error().message();
  ASSERT_EQ(written->size(), 326u);
  EXPECT_EQ((*written)[0], 3);
  EXPECT_EQ(core::load_le<std::uint32_t>(written->data() + 1), 321u);
  const char* p = written->data() + 5;
  EXPECT_EQ(p[0], 74);
  // 0x04 is always present and the top mask flag adds 0x20.
  EXPECT_EQ(static_cast<std::uint8_t>(p[1]), 0x24);
  EXPECT_EQ(std::string(p + 3, 10), std::string(10, '\xFF'));
  // Entries 0 to 2 (Top, Mid 1, Mid 2) take the diameter; the others stay zero.
  for (std::size_t k = 0; k < 32; ++k) {
    EXPECT_EQ(core::load_le<std::int32_t>(p + 75 + 4 * k), k <= 2 ? 50000 : 0) << k;
  }
  EXPECT_EQ(core::load_le<std::uint32_t>(p + 203), 0x0103000Fu);
  EXPECT_EQ(core::load_le<std::int32_t>(p + 54), 40000);
  // The second expansion is stored far from the first, at 242 instead of 54. Both are the flag's
  // fallback, as the via gives neither.
  EXPECT_EQ(core::load_le<std::int32_t>(p + 242), 40000);
  EXPECT_EQ(p[241], 1);
  // The via has no hole tolerance, so the sentinel for an unset one is stored.
  EXPECT_EQ(core::load_le<std::int32_t>(p + 291), 0x7FFFFFFF);
  // 12.5 ps is compared after rounding to float, because the field has only single precision.
  EXPECT_EQ(core::load_le<float>(p + 316), static_cast<float>(12.5e-12));
  EXPECT_EQ(p[320], 1);

  auto stream = testing::frame_stream(*written, "Vias6");
  auto decoded = decode_via_primitive(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->start_layer, PcbLayer::of(PcbLayerKind::Top));
  EXPECT_EQ(decoded->end_layer, PcbLayer::mid(2));
  EXPECT_EQ(decoded->y, -200);
  // The decoder reads only the first 31 payload bytes, so an exact match shows that the remaining
  // bytes are carried over from the source record.
  EXPECT_EQ(serialize_source_backed_via(*decoded), *written);
}

TEST(ViaAuthoring, ChecksInTheBuildersOrder) {
  struct Case {
    std::function<void(SourceFreeVia&)> edit;
    PcbErrorKind kind;
    const char* message;
  };
  // Each case breaks one field of an otherwise valid via. Signal layer 40 passes the family check
  // but has no legacy byte, and 2147483648 is the first value beyond a signed 32-bit field.
  const Case cases[] = {
      {[](SourceFreeVia& v) { v.start_layer = layer(PcbLayer::mechanical(1)); }, PcbErrorKind::InvalidLayer,
       "source-free Via start layer must be a signal layer"},
      {[](SourceFreeVia& v) { v.end_layer = layer_reference_from_v7(v7_identity(kSignalGroup, 40)); },
       PcbErrorKind::InvalidLayer, "source-free Via end layer has no legacy storage byte"},
      {[](SourceFreeVia& v) { v.diameter = 2147483648u; }, PcbErrorKind::InvalidValue,
       "source-free Via diameter does not fit signed i32 storage"},
      {[](SourceFreeVia& v) { v.hole_size = 2147483648u; }, PcbErrorKind::InvalidValue,
       "source-free Via hole size does not fit signed i32 storage"},
      {[](SourceFreeVia& v) {
         // This value would fit the field, but it would read back as no tolerance.
         v.hole_tolerance = SourceFreeVia::HoleTolerance{2147483647, 0};
       },
       PcbErrorKind::InvalidValue, "source-free Via positive hole tolerance collides with the unset sentinel"},
      {[](SourceFreeVia& v) {
         // The positive side is valid here, so the check moves on to the negative one.
         v.hole_tolerance = SourceFreeVia::HoleTolerance{0, 4000000000u};
       },
       PcbErrorKind::InvalidValue, "source-free Via negative hole tolerance does not fit signed i32 storage"},
      {[](SourceFreeVia& v) { v.propagation_delay_ps = std::numeric_limits<double>::infinity(); },
       PcbErrorKind::InvalidValue, "source-free Via propagation delay must be finite"},
      {[](SourceFreeVia& v) { v.propagation_delay_ps = 1e40; }, PcbErrorKind::InvalidValue,
       "source-free Via propagation delay does not fit f32 seconds storage"},
      {[](SourceFreeVia& v) { v.ipc4761_type = 13; }, PcbErrorKind::InvalidValue,
       "source-free Via IPC-4761 type must be one of the known values 0 through 12"},
  };
  for (const Case& c : cases) {
    SourceFreeVia via = through_via();
    c.edit(via);
    auto refused = write_source_free_via(via);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().kind(), c.kind) << c.message;
    // The detail holds the bare message, without the text for the error kind that message() puts
    // in front.
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().operation, "author source-free Via");
    EXPECT_EQ(refused.error().context().record_type, 3u);
  }
  // These are the largest values accepted: a tolerance stops one below a plain field, whose limit
  // is the sentinel value itself. Bottom, 32, is the highest endpoint byte.
  EXPECT_EQ(check_via_hole_tolerance(2147483646u, "positive"), 2147483646);
  EXPECT_EQ(check_via_i32_field(2147483647u, "diameter"), 2147483647);
  EXPECT_EQ(check_via_layers(layer(PcbLayer::of(PcbLayerKind::Bottom)), "end"), 32);
}

}  // namespace
}  // namespace norvex::pcb::primitives
