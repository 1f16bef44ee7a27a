/*
 * Checks the authoring path for a Pad described field by field: the size prediction, the written
 * bytes and the validation that comes before both. The cases begin with the plain Pad from smd()
 * and change a few fields, so a result can be traced to those edits. Written records are framed
 * and decoded by the ordinary Pad reader, which ties the writer's offsets to the reader's. The
 * refusal table covers the order of the rules as well as their messages, and the last test holds
 * inputs that sit just inside a rule.
 */
#include "pcb/primitives/pad_authoring.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/primitives/pad.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using pcb::testing::layer;

// A plain round SMD Pad on the top layer: the smallest record there is.
SourceFreePad smd() {
  SourceFreePad pad;
  pad.designator = "12";
  pad.layer = layer(PcbLayer::of(PcbLayerKind::Top));
  // Width and height must match because the shape is left at its circular default; a case that
  // changes one alone has to change the shape too.
  pad.top_width = 600000;
  pad.top_height = 600000;
  return pad;
}

TEST(PadAuthoring, RecordSizesFollowWhatThePadCarries) {
  struct Case {
    const char* what;
    std::function<void(SourceFreePad&)> edit;
    std::size_t size;
  };
  // Sizes are the plain 153 bytes plus what an edit adds. The plain record is 151 bytes and the
  // two-byte designator "12". Hole tolerances lengthen the main payload by 84 bytes, from 118 to
  // 202, and byte 119 lengthens it by 2. A non-plain drill or a local stack adds a 596-byte
  // by-layer payload (153 + 596 = 749), and a rounded shape adds the 651-byte form (153 + 651 =
  // 804).
  const Case cases[] = {
      {"plain SMD", [](SourceFreePad&) {}, 153},
      {"hole tolerances",
       [](SourceFreePad& p) {
         p.drill_tolerance = SourceFreePad::HoleTolerance{100, 200};
       },
       237},
      {"square drill", [](SourceFreePad& p) { p.drill_shape = kPadDrillSquare, p.drill_size = 300000; }, 749},
      {"drill offset", [](SourceFreePad& p) { p.drill_offset_y = 10; }, 749},
      {"carried main byte 119", [](SourceFreePad& p) { p.main_byte_119 = true; }, 155},
      {"rounded shape", [](SourceFreePad& p) { p.top_shape = PadShape::Rounded, p.corner_radius_percent = 25; }, 804},
      {"local stack",
       [](SourceFreePad& p) {
         p.local_stack =
             SourceFreePad::LocalStack{{400000, 400000, PadShape::Circular}, {500000, 300000, PadShape::Shape1}};
       },
       749},
      {"255-byte designator", [](SourceFreePad& p) { p.designator = std::string(255, 'D'); }, 151 + 255},
  };
  for (const Case& c : cases) {
    // A fresh Pad for each case keeps one edit from leaking into the next size.
    SourceFreePad pad = smd();
    c.edit(pad);
    auto size = authored_pad_record_size(pad);
    ASSERT_TRUE(size) << c.what << ": " << size.error().message();
    EXPECT_EQ(*size, c.size) << c.what;
    // The written record has that size and reads back as a Pad that writes back unchanged.
    auto written = write_source_free_pad(pad);
    ASSERT_TRUE(written) << c.what;
    EXPECT_EQ(written->size(), c.size) << c.what;
    auto stream = testing::frame_stream(*written, "Pads6");
    // This has to stop the test on failure, because the next step indexes frame 0.
    ASSERT_EQ(stream.frames.size(), 1u) << c.what;
    auto decoded = decode_pad_primitive(stream.frames[0], stream.context, 0);
    ASSERT_TRUE(decoded) << c.what;
    EXPECT_EQ(decoded->designator(), pad.designator) << c.what;
    EXPECT_EQ(decoded->top_width, pad.top_width) << c.what;
    EXPECT_EQ(decoded->header.layer, PcbLayer::of(PcbLayerKind::Top)) << c.what;
    // An authored Pad starts with no net and no component; 0xFFFF is the component value for none.
    EXPECT_FALSE(decoded->header.net_index()) << c.what;
    EXPECT_EQ(decoded->header.component_index, 0xFFFF) << c.what;
    // Bytes 114 to 117 of the main payload hold the layer identity, here that of Top.
    EXPECT_EQ(core::load_le<std::uint32_t>(decoded->source.payload.data() + 114), 0x01000001u) << c.what;
    EXPECT_EQ(serialize_source_backed_pad(*decoded), *written) << c.what;
  }
}

TEST(PadAuthoring, TheWrittenRecordCarriesTheValidatedValues) {
  SourceFreePad pad = smd();
  pad.top_shape = PadShape::Rounded;
  pad.top_width = 800000;
  pad.corner_radius_percent = 40;
  // The two masks take different paths. Mode 3 is expected as byte 2 with its value -25000 kept,
  // while mode 1 stays 1 and its value 99 is written as 0.
  pad.paste_mask = {3, -25000};
  pad.solder_mask = {1, 99};
  pad.drill_tolerance = SourceFreePad::HoleTolerance{5, 6};
  pad.flags1_bit7 = true;
  auto written = write_source_free_pad(pad);
  ASSERT_TRUE(written);
  auto stream = testing::frame_stream(*written, "Pads6");
  auto decoded = decode_pad_primitive(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(decoded);
  const std::string_view main = decoded->source.payload;
  ASSERT_EQ(main.size(), 202u);
  // 0x8C is 0x80 from flags1_bit7 plus 0x0C, which the writer sets without any field of the
  // description asking for it.
  EXPECT_EQ(static_cast<std::uint8_t>(main[1]), 0x8C);
  EXPECT_EQ(main[49], 1);  // a rounded shape is stored as the plain shape byte
  EXPECT_EQ(main[101], 2);
  EXPECT_EQ(core::load_le<std::int32_t>(main.data() + 86), -25000);
  EXPECT_EQ(main[102], 1);
  EXPECT_EQ(core::load_le<std::int32_t>(main.data() + 90), 0);
  EXPECT_EQ(core::load_le<std::int32_t>(main.data() + 162), 5);
  EXPECT_EQ(core::load_le<std::int32_t>(main.data() + 166), 6);
  const std::string_view by_layer = decoded->source.by_layer_payload;
  ASSERT_EQ(by_layer.size(), 651u);
  // Byte 532 marks the rounded shape with 9, since main byte 49 can't tell it from a plain
  // circular one. The corner radius stands at 564 and again at 649, inside the 23-byte tail that
  // follows the 32 layer flags (596 + 32 = 628).
  EXPECT_EQ(by_layer[532], 9);
  EXPECT_EQ(by_layer[564], 40);
  EXPECT_EQ(by_layer[640], 9);
  EXPECT_EQ(core::load_le<std::int32_t>(by_layer.data() + 641), 800000);
  EXPECT_EQ(core::load_le<std::uint16_t>(by_layer.data() + 649), 40);
}

TEST(PadAuthoring, ValidationNamesTheFirstBrokenRule) {
  struct Case {
    std::function<void(SourceFreePad&)> edit;
    const char* message;
  };
  const double nan = std::nan("");
  // Several entries break two rules at once and so pin the order. A width of -1 also differs from
  // the height, yet the storage rule is reported. A square drill with slot size 1 and no hole size
  // is refused for its slot geometry, not its hole size. A slot size of 0 is reported as not
  // positive before it is compared with the hole size 30. The rotation -0.0 compares equal to 0.0
  // but still counts as slot geometry.
  const Case cases[] = {
      {[](SourceFreePad& p) { p.designator = std::string(256, 'D'); },
       "source-free Pad designator exceeds 255 PCB code-page bytes"},
      {[](SourceFreePad& p) { p.top_width = 10, p.top_height = 20; },
       "source-free circular Pad requires equal width and height"},
      {[](SourceFreePad& p) { p.top_width = -1; }, "source-free Pad width does not fit signed i32 storage"},
      {[&](SourceFreePad& p) { p.rotation = nan; }, "source-free Pad rotation must be finite"},
      {[](SourceFreePad& p) { p.slot_size = 0x80000000u; },
       "source-free Pad slot size does not fit signed i32 storage"},
      {[](SourceFreePad& p) { p.drill_size = 0x80000000u; },
       "source-free Pad hole size does not fit signed i32 storage"},
      {[](SourceFreePad& p) { p.slot_rotation = -0.0; }, "source-free Pad slot geometry requires Slot hole shape"},
      {[](SourceFreePad& p) { p.drill_shape = kPadDrillSquare; },
       "source-free square Pad drill requires a positive hole size"},
      {[](SourceFreePad& p) { p.drill_shape = kPadDrillSquare, p.slot_size = 1; },
       "source-free square Pad drill cannot carry slot geometry"},
      {[](SourceFreePad& p) { p.drill_shape = kPadDrillSlot, p.drill_size = 30, p.slot_size = 29; },
       "source-free Pad slot size must be greater than or equal to hole size"},
      {[](SourceFreePad& p) { p.drill_shape = kPadDrillSlot, p.drill_size = 30; },
       "source-free Pad Slot hole shape requires a positive slot size"},
      {[&](SourceFreePad& p) {
         // Equal hole and slot sizes satisfy the size rules, leaving the rotation as the only
         // fault.
         p.drill_shape = kPadDrillSlot, p.drill_size = 30, p.slot_size = 30, p.slot_rotation = nan;
       },
       "source-free Pad slot rotation must be finite"},
      {[](SourceFreePad& p) { p.drill_shape = 7; }, "source-free Pad drill shape 7 is unsupported"},
      {[](SourceFreePad& p) {
         // Zero by zero passes the equal-sides rule and is refused only because a local stack is
         // present.
         p.top_width = p.top_height = 0;
         p.local_stack = SourceFreePad::LocalStack{{1, 1, PadShape::Circular}, {1, 1, PadShape::Circular}};
       },
       "source-free Pad top width must be positive"},
      {[](SourceFreePad& p) {
         p.local_stack = SourceFreePad::LocalStack{{1, 1, PadShape::Custom}, {1, 1, PadShape::Circular}};
       },
       "source-free local-stack Pad body does not support custom shape"},
      {[](SourceFreePad& p) {
         // The middle body is valid, so the message has to name the bottom one.
         p.local_stack = SourceFreePad::LocalStack{{1, 1, PadShape::Circular}, {2, 1, PadShape::Circular}};
       },
       "source-free circular Pad bottom body requires equal width and height"},
      {[](SourceFreePad& p) { p.top_shape = PadShape::Rounded, p.corner_radius_percent = 101; },
       "source-free Pad corner radius percent must be between 0 and 100"},
      {[&](SourceFreePad& p) { p.top_shape = PadShape::Rounded, p.exact_corner_radius_percent = nan; },
       "source-free Pad exact corner radius percent must be finite and between 0 and 100"},
      {[](SourceFreePad& p) {
         // 50 is within range, so the layer is what gets refused.
         p.top_shape = PadShape::Rounded, p.exact_corner_radius_percent = 50;
         p.layer = layer(PcbLayer::mid(1));
       },
       "source-free Pad exact corner radius percent requires the Top or Bottom layer"},
      {[](SourceFreePad& p) {
         p.top_shape = PadShape::Rounded, p.exact_corner_radius_percent = 50;
         p.local_stack = SourceFreePad::LocalStack{{1, 1, PadShape::Circular}, {1, 1, PadShape::Circular}};
       },
       "source-free Pad exact corner radius percent is not supported with a local stack"},
      {[](SourceFreePad& p) {
         // The largest i32 would fit the field, but it is reserved to mean that no tolerance is
         // set.
         p.drill_tolerance = SourceFreePad::HoleTolerance{2147483647, 0};
       },
       "source-free Pad positive hole tolerance collides with the unset sentinel"},
      {[](SourceFreePad& p) {
         // One past the largest i32: the unsigned field can hold it, the stored signed one can't.
         p.drill_tolerance = SourceFreePad::HoleTolerance{0, 2147483648u};
       },
       "source-free Pad negative hole tolerance does not fit signed i32 storage"},
  };
  for (const Case& c : cases) {
    SourceFreePad pad = smd();
    c.edit(pad);
    auto refused = validate_source_free_pad(pad);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().kind(), PcbErrorKind::InvalidValue) << c.message;
    // The detail message is the bare rule text, without the kind prefix that message() puts in
    // front.
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().operation, "author source-free Pad");
    EXPECT_EQ(refused.error().context().record_type, 2u);
    // The writer validates first, so a refused description gives no bytes.
    EXPECT_FALSE(write_source_free_pad(pad)) << c.message;
  }
  // Layers are checked by the storage rule of authored primitives.
  SourceFreePad high = smd();
  high.layer = layer_reference_from_v7(v7_identity(kSignalGroup, 40));  // Mid 39: no legacy byte
  auto refused = validate_source_free_pad(high);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), PcbErrorKind::InvalidLayer);
  EXPECT_EQ(refused.error().detail().message, "source-free Pad layer has no legacy storage byte");
}

TEST(PadAuthoring, RulesThatPass) {
  SourceFreePad zero = smd();
  zero.top_width = zero.top_height = 0;  // no positivity rule without a local stack
  EXPECT_TRUE(validate_source_free_pad(zero));
  SourceFreePad slot = smd();
  slot.drill_shape = kPadDrillSlot, slot.drill_size = 30, slot.slot_size = 30;
  EXPECT_TRUE(validate_source_free_pad(slot));
  SourceFreePad unrounded = smd();
  // 200 is outside 0 to 100, but the range applies only when a shape is rounded. For other shapes
  // the validated percent comes out as 0.
  unrounded.corner_radius_percent = 200;
  auto checked = validate_source_free_pad(unrounded);
  ASSERT_TRUE(checked);
  EXPECT_FALSE(checked->has_rounded_shape);
  EXPECT_EQ(checked->corner_radius_percent, 0);
  SourceFreePad exact = smd();
  exact.top_shape = PadShape::Rounded, exact.exact_corner_radius_percent = 50;
  EXPECT_TRUE(validate_source_free_pad(exact));
}

}  // namespace
}  // namespace norvex::pcb::primitives
