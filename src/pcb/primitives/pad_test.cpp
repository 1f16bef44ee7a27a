/*
 * Checks how Pad records are decoded from a framed stream and written back, working on records
 * built byte by byte. An untouched Pad has to give back its source bytes exactly, even when
 * lengths are short or odd. Edits are then compared with the source patched at known offsets, so a
 * stray change elsewhere also fails. The remaining tests cover edits that change a payload's
 * length, such as a saved layer identity or new layer flags, and edits the source has no room for,
 * which must be refused.
 */
#include "pcb/primitives/pad.hpp"

#include <gtest/gtest.h>

#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// Bytes step by 13 and wrap at 256, so seed 3 gives 3, 16, 29 and so on. As 13 is odd, a value
// repeats only after 256 bytes, which makes a shifted or misplaced copy show up in a comparison.
std::string patterned_bytes(std::size_t size, int seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + 13 * i);
  return out;
}

// A Pad main payload with a top layer, a net, a component and distinct sizes.
Payload main_payload(std::size_t size) {
  Payload p(size);
  p.put<std::uint8_t>(0, 1).put<std::uint16_t>(3, 7).put<std::uint16_t>(7, 2);
  // Nine i32 values from offset 13, each 10 more than the last: x is 1000, the bottom height at
  // offset 41 is 1070 and the drill size at offset 45 is 1080. The size test drops values that
  // would not fit whole in a short payload.
  for (std::size_t i = 0; i < 9 && 13 + 4 * i + 4 <= size; ++i) p.put<std::int32_t>(13 + 4 * i, 1000 + 10 * i);
  if (size > 51) p.put<std::uint8_t>(49, 2).put<std::uint8_t>(50, 3).put<std::uint8_t>(51, 2);
  return p;
}

// A one-byte length and the text, as subrecord 1 holds a designator.
std::string pascal(std::string_view text) { return std::string(1, static_cast<char>(text.size())) + std::string(text); }

// Main is the fifth subrecord and by-layer the sixth. An empty by_layer still writes a length
// prefix of zero, which is not the same as leaving the subrecord out.
std::string pad_record(std::string_view main, std::string_view by_layer, std::string_view designator = pascal("A1")) {
  return record(2, {designator, std::string(1, '\0'), "\x04|&|0", std::string(1, '\0'), main, by_layer});
}

PadPrimitive decode(const testing::FramedStream& stream) {
  auto pad = decode_pad_primitive(stream.frames.at(0), stream.context, 0);
  EXPECT_TRUE(pad) << pad.error().message();
  return *pad;
}

TEST(PadRecord, DecodesEverySubrecordAndWritesBackUnchanged) {
  // The lengths stand for no payload, the 596-byte base, the base with 32 flags and a 23-byte tail
  // (651), and one with further bytes behind it.
  for (std::size_t by_layer : {0u, 596u, 651u, 700u}) {
    const std::string source = pad_record(patterned_bytes(118, 3), patterned_bytes(by_layer, 5));
    auto stream = frame_stream(source, "Pads6");
    PadPrimitive pad = decode(stream);
    EXPECT_EQ(pad.designator(), "A1");
    EXPECT_EQ(pad.source.payload.size(), 118u);
    EXPECT_EQ(pad.source.by_layer_payload.size(), by_layer);
    EXPECT_EQ(serialize_source_backed_pad(pad), source) << by_layer;
  }
  const std::string source = pad_record(main_payload(118).str(), "");
  auto stream = frame_stream(source, "Pads6");
  PadPrimitive pad = decode(stream);
  EXPECT_EQ(pad.header.layer, PcbLayer::of(PcbLayerKind::Top));
  EXPECT_EQ(pad.header.net_index(), 7);
  EXPECT_EQ(pad.x, 1000);
  EXPECT_EQ(pad.bottom_height, 1070);
  EXPECT_EQ(pad.drill_size, 1080);
  // main_payload writes nothing at offset 52, where the rotation sits, or at 114, where the
  // identity sits.
  EXPECT_FALSE(pad.rotation);
  EXPECT_FALSE(pad.v7_layer_id);

  // Edits go to their fixed offsets in the main payload.
  pad.x = -5;
  pad.rotation = 90.0;
  // Detaching clears both links, so the net word at 3 and the component word at 7 are expected as
  // 0xFFFF.
  pad.header.detach();
  auto written = serialize_source_backed_pad(pad);
  ASSERT_TRUE(written);
  std::string expected = source;
  // payload_offset points just past the length prefix, so offsets within the main payload can be
  // added to it directly.
  const std::size_t main_at = pad.source.payload_offset;
  core::store_le<std::int32_t>(expected.data() + main_at + 13, -5);
  core::store_le<double>(expected.data() + main_at + 52, 90.0);
  core::store_le<std::uint16_t>(expected.data() + main_at + 3, 0xFFFF);
  core::store_le<std::uint16_t>(expected.data() + main_at + 7, 0xFFFF);
  EXPECT_EQ(*written, expected);
}

TEST(PadRecord, FramesWithFewerSubrecordsDecodeAsFarAsTheyGo) {
  // Five subrecords: the stream ends before the by-layer payload.
  const std::string five = record(2, {"\x01P", "", "", "", main_payload(118).str()});
  auto stream = frame_stream(five, "Pads6");
  PadPrimitive pad = decode(stream);
  EXPECT_TRUE(pad.source.by_layer_payload.empty());
  EXPECT_FALSE(pad.source.has_by_layer_subrecord);
  EXPECT_EQ(pad.layer_flags, PadLayerFlags{});
  EXPECT_EQ(pad.x, 1000);
  EXPECT_EQ(serialize_source_backed_pad(pad), five);

  // Changed flags need the sixth subrecord's length prefix.
  pad.layer_flags[0] = true;
  auto refused = serialize_source_backed_pad(pad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), PcbErrorKind::Invariant);
  EXPECT_EQ(refused.error().detail().message, "Pad by-layer payload has no length prefix");

  // A record of the object id alone decodes with every field zero.
  auto bare = frame_stream(std::string("\x02\x00\x00\x00\x00", 5), "Pads6");
  ASSERT_EQ(bare.frames.size(), 1u);
  PadPrimitive empty = decode(bare);
  EXPECT_EQ(empty.header.layer, PcbLayer::of(PcbLayerKind::NoLayer));
  EXPECT_TRUE(empty.designator().empty());
}

TEST(PadRecord, ADesignatorLongerThanItsSubrecordStopsAtTheSubrecordEnd) {
  // The length byte announces 10 bytes, subrecord 1 holds 3: the designator must not run into
  // the following subrecords.
  const std::string source = pad_record(main_payload(118).str(), "", std::string(1, '\x0A') + "A12");
  auto stream = frame_stream(source, "Pads6");
  PadPrimitive pad = decode(stream);
  EXPECT_EQ(pad.designator(), "A12");
  EXPECT_TRUE(pad.source.designator_rest.empty());
  // The length byte 10 is written back as it was read, not corrected to 3.
  EXPECT_EQ(serialize_source_backed_pad(pad), source);
  // Bytes after a complete designator are kept beside it.
  auto with_rest = frame_stream(pad_record(main_payload(118).str(), "", pascal("B7") + "xyz"), "Pads6");
  PadPrimitive rest = decode(with_rest);
  EXPECT_EQ(rest.designator(), "B7");
  EXPECT_EQ(rest.source.designator_rest, "xyz");
}

TEST(PadRecord, ASavedLayerIdentityGrowsA114ByteMainPayloadTo118) {
  const std::string by_layer = patterned_bytes(596, 9);
  const std::string source = pad_record(main_payload(114).str(), by_layer);
  auto stream = frame_stream(source, "Pads6");
  PadPrimitive pad = decode(stream);
  // Rotation takes bytes 52 to 59, so a payload must have at least 60 bytes to hold it; 114 is
  // enough, and 59 below is one short.
  ASSERT_TRUE(require_pad_payload_field(pad, 60, "rotation"));
  pad.v7_layer_id = 0x01000001;
  auto written = serialize_source_backed_pad(pad);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), source.size() + 4);
  const std::size_t main_at = pad.source.payload_offset;
  // The length prefix must grow with the payload, or a reader would take the four new bytes for
  // the next subrecord's length.
  EXPECT_EQ(core::load_le<std::uint32_t>(written->data() + main_at - 4), 118u);
  EXPECT_EQ(written->substr(0, main_at - 4), source.substr(0, main_at - 4));
  EXPECT_EQ(written->substr(main_at, 114), source.substr(main_at, 114));
  EXPECT_EQ(core::load_le<std::uint32_t>(written->data() + main_at + 114), 0x01000001u);
  EXPECT_EQ(written->substr(main_at + 118), source.substr(main_at + 114));  // by-layer subrecord unchanged
  // The grown record reads back with the identity in place.
  auto reread = frame_stream(*written, "Pads6");
  EXPECT_EQ(decode(reread).source.payload.size(), 118u);

  // Other short main payloads take no identity and no rotation beyond their end.
  auto short_stream = frame_stream(pad_record(main_payload(59).str(), ""), "Pads6");
  PadPrimitive short_pad = decode(short_stream);
  auto lacking = require_pad_payload_field(short_pad, 60, "rotation");
  ASSERT_FALSE(lacking);
  EXPECT_EQ(lacking.error().detail().message, "Pad payload lacks complete rotation storage");
  EXPECT_EQ(lacking.error().context().field, "rotation");
  auto fifty_six = frame_stream(pad_record(main_payload(56).str(), ""), "Pads6");
  PadPrimitive rotated = decode(fifty_six);
  // A 56-byte payload holds only the low four bytes of the rotation. This value has its set bits
  // there, so nothing is lost by cutting it. 45.0 is 0x4046800000000000, whose set bits all lie in
  // the missing half, so writing it must fail.
  rotated.rotation = std::bit_cast<double>(std::uint64_t{0x00000000FFFFFFFF});  // bytes 56 to 59 zero
  EXPECT_TRUE(serialize_source_backed_pad(rotated));
  rotated.rotation = 45.0;
  EXPECT_EQ(serialize_source_backed_pad(rotated).error().detail().message,
            "edited primitive field lies past the end of its short source record");
}

TEST(PadRecord, ChangedLayerFlagsReframeTheByLayerPayload) {
  const std::string by_layer = patterned_bytes(596, 9);
  const std::string source = pad_record(main_payload(118).str(), by_layer);
  auto stream = frame_stream(source, "Pads6");
  PadPrimitive pad = decode(stream);
  pad.layer_flags[3] = true;
  auto written = serialize_source_backed_pad(pad);
  ASSERT_TRUE(written);
  // 55 is the 32 flag bytes plus the 23-byte tail, taking the payload from 596 to 651.
  ASSERT_EQ(written->size(), source.size() + 55);
  const std::size_t at = pad.source.by_layer_offset;
  EXPECT_EQ(core::load_le<std::uint32_t>(written->data() + at - 4), 651u);
  EXPECT_EQ(written->substr(at, 596), by_layer);
  std::string flags(32, '\0');
  flags[3] = 1;
  EXPECT_EQ(written->substr(at + 596, 32), flags);
  Payload tail(23);
  // The pattern gives 9 + 13 * 532 = 6925, which is 13 modulo 256. A 9 here would mark a rounded
  // Pad, for which the expected tail below would not hold.
  const bool rounded = static_cast<std::uint8_t>(by_layer[532]) == 9;
  ASSERT_FALSE(rounded);
  // The byte at 12 is the top shape, 2 in main_payload, followed by the top width and height.
  tail.put<std::uint32_t>(0, 1).put<std::uint32_t>(4, 15).put<std::uint16_t>(8, 4).put<std::uint16_t>(10, 384);
  tail.put<std::uint8_t>(12, 2).put<std::int32_t>(13, pad.top_width).put<std::int32_t>(17, pad.top_height);
  tail.put<std::uint16_t>(21, 50);
  EXPECT_EQ(written->substr(at + 628), tail.str());
  auto reread = frame_stream(*written, "Pads6");
  EXPECT_EQ(decode(reread).layer_flags, pad.layer_flags);

  // Without by-layer bytes the leading 596 are made from the main payload.
  auto bare_stream = frame_stream(pad_record(main_payload(118).str(), ""), "Pads6");
  PadPrimitive bare = decode(bare_stream);
  bare.layer_flags[31] = true;
  auto synthesized = serialize_source_backed_pad(bare);
  ASSERT_TRUE(synthesized);
  const std::string_view made = std::string_view(*synthesized).substr(bare.source.by_layer_offset);
  ASSERT_EQ(made.size(), 651u);
  EXPECT_EQ(core::load_le<std::int32_t>(made.data()), bare.middle_width);
  // The middle width fills 29 i32 slots from offset 0, the last at 112. The heights begin at 116
  // and the shape bytes at 232.
  EXPECT_EQ(core::load_le<std::int32_t>(made.data() + 4 * 28), bare.middle_width);
  EXPECT_EQ(core::load_le<std::int32_t>(made.data() + 116), bare.middle_height);
  EXPECT_EQ(made[232], 3);  // the middle shape byte
  EXPECT_EQ(made[532], 1);
  // Flag 31 is the last one, at byte 627, directly before the tail.
  EXPECT_EQ(made[596 + 31], 1);

  // A by-layer payload of a length no rule re-frames is refused, not overrun.
  auto odd_stream = frame_stream(pad_record(main_payload(118).str(), patterned_bytes(300, 1)), "Pads6");
  PadPrimitive odd = decode(odd_stream);
  odd.layer_flags[0] = true;
  auto refused = serialize_source_backed_pad(odd);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "Pad by-layer payload of 300 bytes cannot hold edited layer flags");
  // A longer one keeps its bytes after the flags.
  auto long_stream = frame_stream(pad_record(main_payload(118).str(), patterned_bytes(700, 1)), "Pads6");
  PadPrimitive long_pad = decode(long_stream);
  // Toggling guarantees a real change whichever value the pattern gave this flag.
  long_pad.layer_flags[0] = !long_pad.layer_flags[0];
  auto kept = serialize_source_backed_pad(long_pad);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), long_stream.data->size());
  // Flags occupy bytes 596 to 627 and are replaced in place, so the length stays the same and
  // bytes from 628 on must survive.
  EXPECT_EQ(kept->substr(long_pad.source.by_layer_offset + 628), patterned_bytes(700, 1).substr(628));
}

TEST(PadRecord, LayerAndKindErrors) {
  auto stream = frame_stream(pad_record(main_payload(118).str(), ""), "Pads6");
  PadPrimitive pad = decode(stream);
  auto refused = pad_legacy_layer(pad, PcbLayer::internal_plane(17));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid value: legacy Pad layer has no serialized byte");
  EXPECT_EQ(refused.error().context().record_type, 2u);
  ASSERT_TRUE(pad_legacy_layer(pad, PcbLayer::of(PcbLayerKind::Bottom)));
  // The layer is the first byte of the main payload, and Bottom is stored there as 32.
  EXPECT_EQ(static_cast<std::uint8_t>((*serialize_source_backed_pad(pad))[pad.source.payload_offset]), 32);

  auto track = frame_stream(record(4, {"abcd"}), "Pads6");
  auto not_pad = decode_pad_primitive(track.frames[0], track.context, 5);
  ASSERT_FALSE(not_pad);
  EXPECT_EQ(not_pad.error().message(), "invalid value: physical primitive is not a Pad [stream=Pads6/Data, offset=0]");
  // The index comes from the caller's argument 5, not from the frame's place in the stream, which
  // is 0.
  EXPECT_EQ(not_pad.error().context().record_index, 5u);
  EXPECT_EQ(not_pad.error().context().record_type, 2u);
  EXPECT_FALSE(decode_pad_for_extraction(track.frames[0]).error().context().stream);
}

}  // namespace
}  // namespace norvex::pcb::primitives
