#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>

#include "pcb/primitives/arc.hpp"
#include "pcb/primitives/fill.hpp"
#include "pcb/records/primitive_test_support.hpp"
#include "pcb/primitives/track.hpp"
#include "pcb/primitives/via.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// A payload with every byte distinct from zero and from its neighbours, so that a field
// written at a wrong offset or a byte lost on the way shows.
std::string patterned(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(0x11 + 7 * i);
  out[0] = 5;  // a Mid layer byte
  return out;
}

using RoundTrip = std::function<PcbResult<std::string>(const PrimitiveFrame&)>;

template <class Decode, class Serialize>
RoundTrip round_trip(Decode decode, Serialize serialize) {
  return [=](const PrimitiveFrame& frame) -> PcbResult<std::string> {
    auto decoded = decode(frame);
    if (!decoded) return platform::forward_error(decoded);
    return serialize(*decoded);
  };
}

TEST(SourceBackedPrimitives, UnchangedRecordsWriteBackByteForByte) {
  const auto via = [](const PrimitiveFrame& f) { return decode_via_for_extraction(f); };
  struct Case {
    const char* name;
    std::uint8_t object_id;
    RoundTrip round_trip;
  };
  const Case kinds[] = {
      {"Arc", 1, round_trip(decode_arc_primitive, serialize_source_backed_arc)},
      {"Track", 4, round_trip(decode_track_primitive, serialize_source_backed_track)},
      {"Fill", 6, round_trip(decode_fill_primitive, serialize_source_backed_fill)},
      {"Via", 3, round_trip(via, serialize_source_backed_via)},
  };
  // Empty, short (cut inside a field), exactly the base fields, and longer than any field read.
  for (const Case& kind : kinds) {
    for (std::size_t size : {0u, 4u, 16u, 30u, 45u, 57u, 90u, 321u}) {
      const std::string source = record(kind.object_id, {patterned(size)});
      auto stream = frame_stream(source);
      ASSERT_EQ(stream.frames.size(), 1u);
      auto written = kind.round_trip(stream.frames[0]);
      ASSERT_TRUE(written) << kind.name << " " << size << ": " << written.error().message();
      EXPECT_EQ(*written, source) << kind.name << " " << size;
    }
  }
  // A declared length beyond the record: the payload is what remains, and stays as it was.
  std::string clamped = record(4, {patterned(15)});
  core::store_le<std::uint32_t>(clamped.data() + 1, 1000);
  auto stream = frame_stream(clamped);
  ASSERT_EQ(stream.frames.size(), 1u);
  auto track = decode_track_primitive(stream.frames[0]);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->source.payload.size(), 15u);
  EXPECT_EQ(track->start_x, static_cast<std::int32_t>(core::load_le<std::uint16_t>(clamped.data() + 5 + 13)));
  EXPECT_EQ(track->end_y, 0);
  EXPECT_EQ(serialize_source_backed_track(*track), clamped);
}

TEST(SourceBackedPrimitives, HeaderDecodesNetComponentAndRawLayerByte) {
  Payload p(45);
  p.put<std::uint8_t>(0, 200).put<std::uint16_t>(3, 0xFFFE).put<std::uint16_t>(7, 0).put<std::uint32_t>(9, 0xA1B2C3D4);
  auto stream = frame_stream(record(1, {p}));
  auto arc = decode_arc_primitive(stream.frames[0]);
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->header.layer, PcbLayer::unknown(200));
  EXPECT_EQ(arc->header.net_index(), 65534);
  EXPECT_EQ(arc->header.component_index, 0);  // owned by component 0, not free
  EXPECT_EQ(arc->header.aux_word, 0xA1B2C3D4u);
  // An unknown layer byte passes the setter and is written back as it was.
  ASSERT_TRUE(arc_legacy_layer(*arc, PcbLayer::unknown(200)));
  EXPECT_EQ(serialize_source_backed_arc(*arc), record(1, {p}));

  p.put<std::uint16_t>(3, 0xFFFF).put<std::uint16_t>(7, 0xFFFF);
  auto free_stream = frame_stream(record(1, {p}));
  auto free_arc = decode_arc_primitive(free_stream.frames[0]);
  EXPECT_FALSE(free_arc->header.net_index());
  EXPECT_EQ(free_arc->header.component_index, 0xFFFF);
}

TEST(SourceBackedPrimitives, DetachingWritesNoNetAndNoComponentOnly) {
  Payload p(57);
  p.put<std::uint8_t>(0, 1).put<std::uint16_t>(3, 12).put<std::uint16_t>(7, 3).put<std::int32_t>(13, 777);
  const std::string source = record(1, {p});
  auto stream = frame_stream(source);
  auto arc = decode_arc_primitive(stream.frames[0]);
  ASSERT_TRUE(arc);
  arc->header.detach();
  EXPECT_EQ(arc->header.net_value, 12);  // still held, no longer written
  auto written = serialize_source_backed_arc(*arc);
  ASSERT_TRUE(written);
  std::string expected = source;
  core::store_le<std::uint16_t>(expected.data() + 5 + 3, 0xFFFF);
  core::store_le<std::uint16_t>(expected.data() + 5 + 7, 0xFFFF);
  EXPECT_EQ(*written, expected);

  // A Via keeps its layer byte and the header bytes it does not model.
  Payload v(31);
  v.fill(0, 31, '\x42').put<std::uint8_t>(29, 1).put<std::uint8_t>(30, 32);
  const std::string via_source = record(3, {v});
  auto via_stream = frame_stream(via_source);
  auto via = decode_via_for_extraction(via_stream.frames[0]);
  ASSERT_TRUE(via);
  via->header.detach();
  expected = via_source;
  core::store_le<std::uint16_t>(expected.data() + 5 + 3, 0xFFFF);
  core::store_le<std::uint16_t>(expected.data() + 5 + 7, 0xFFFF);
  EXPECT_EQ(serialize_source_backed_via(*via), expected);
}

// The short-record rule: a field past the end of a short payload is written only as far as the
// payload reaches, and only when its missing bytes are zero.
TEST(SourceBackedPrimitives, ShortRecordsTakeOnlyValuesWhoseMissingBytesAreZero) {
  struct Case {
    const char* what;
    std::size_t payload;
    std::function<void(FillPrimitive&)> edit;
    bool accepted;
    std::size_t bytes_changed;  // payload bytes that differ after a successful write
  };
  const Case cases[] = {
      {"unchanged zero fields past the end", 20, [](FillPrimitive&) {}, true, 0},
      {"positive zero rotation past the end", 20, [](FillPrimitive& f) { f.rotation = 0.0; }, true, 0},
      {"negative zero rotation past the end", 20, [](FillPrimitive& f) { f.rotation = -0.0; }, false, 0},
      {"negative coordinate past the end", 20, [](FillPrimitive& f) { f.corner2_y = -1; }, false, 0},
      {"nonzero coordinate past the end", 20, [](FillPrimitive& f) { f.corner2_x = 1; }, false, 0},
      // corner1_y occupies 17..20; three of its bytes are present.
      {"value in the present bytes", 20, [](FillPrimitive& f) { f.corner1_y = 0x00ABCDEF; }, true, 3},
      {"value beyond the present bytes", 20, [](FillPrimitive& f) { f.corner1_y = 0x01000000; }, false, 0},
      // rotation 29..36 with four bytes present: low four bytes only.
      {"rotation in its present half", 33,
       [](FillPrimitive& f) { f.rotation = std::bit_cast<double>(0x00000000DEADBEEFull); }, true, 4},
      {"rotation needing its missing half", 33, [](FillPrimitive& f) { f.rotation = 1.0; }, false, 0},
      // v7_layer_id at 42..45: three bytes present in a 45-byte payload.
      {"layer identity below 2^24", 45, [](FillPrimitive& f) { f.v7_layer_id = 0x00010203; }, true, 3},
      {"layer identity above 2^24", 45, [](FillPrimitive& f) { f.v7_layer_id = 0x01000002; }, false, 0},
      {"stored byte right before the identity", 42, [](FillPrimitive& f) { f.stored_u8_at_41 = 9; }, true, 1},
  };
  for (const Case& c : cases) {
    const std::string source = record(6, {std::string(c.payload, '\0')});
    auto stream = frame_stream(source);
    auto fill = decode_fill_primitive(stream.frames[0]);
    ASSERT_TRUE(fill) << c.what;
    c.edit(*fill);
    auto written = serialize_source_backed_fill(*fill);
    ASSERT_EQ(written.has_value(), c.accepted) << c.what;
    if (c.accepted) {
      ASSERT_EQ(written->size(), source.size()) << c.what;
      std::size_t changed = 0;
      for (std::size_t i = 0; i < source.size(); ++i) changed += (*written)[i] != source[i];
      EXPECT_EQ(changed, c.bytes_changed) << c.what;
    } else {
      EXPECT_EQ(written.error().kind(), PcbErrorKind::InvalidValue) << c.what;
      EXPECT_EQ(written.error().message(),
                "invalid value: edited primitive field lies past the end of its short source record")
          << c.what;
      EXPECT_EQ(written.error().context().operation, "serialize source-backed Fill");
      EXPECT_EQ(written.error().context().record_type, 6u);
    }
  }
}

TEST(SourceBackedPrimitives, FieldWritesTakeThePresentBytesOnly) {
  // A record inside a larger buffer: filler, object id, declared length 14, payload.
  std::string out = "xx" + record(4, {std::string(14, '\0')});
  const auto u32 = [](std::uint32_t v) {
    std::array<unsigned char, 4> bytes;
    core::store_le(bytes.data(), v);
    return bytes;
  };
  // A 4-byte field at 13 has one byte present.
  EXPECT_TRUE(write_source_field(out, 2, 5, 13, u32(255), PrimitiveKind::Track, 9));
  EXPECT_EQ(static_cast<std::uint8_t>(out.back()), 255);
  auto refused = write_source_field(out, 2, 5, 13, u32(256), PrimitiveKind::Track, 9);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().byte_offset, 9u);
  EXPECT_EQ(refused.error().context().operation, "serialize source-backed Track");
  // A field wholly past the end takes zero only and writes nothing.
  const std::string before = out;
  EXPECT_TRUE(write_source_field(out, 2, 5, 20, u32(0), PrimitiveKind::Track, 9));
  EXPECT_EQ(out, before);
  // A range as wide as its value is written like a field; any other width is refused first.
  EXPECT_TRUE(write_source_field_range(out, 2, 5, 0, 4, u32(0x01020304), PrimitiveKind::Track, 9));
  EXPECT_EQ(core::load_le<std::uint32_t>(out.data() + 2 + 5), 0x01020304u);
  auto narrow = write_source_field_range(out, 2, 5, 0, 3, u32(0), PrimitiveKind::Pad, 9);
  ASSERT_FALSE(narrow);
  EXPECT_EQ(narrow.error().kind(), PcbErrorKind::Invariant);
  EXPECT_EQ(narrow.error().detail().message, "primitive field width differs from its serialized representation");
}

TEST(SourceBackedPrimitives, OptionalStoredFieldsAreWrittenOnlyWhenSet) {
  // An Arc of 57 bytes takes a saved layer identity at 52 to 55 and nothing else changes.
  const std::string source = record(1, {patterned(57)});
  auto stream = frame_stream(source);
  auto arc = decode_arc_primitive(stream.frames[0]);
  ASSERT_TRUE(arc);
  arc->v7_layer_id = 0x01000002;
  std::string expected = source;
  core::store_le<std::uint32_t>(expected.data() + 5 + 52, 0x01000002);
  EXPECT_EQ(serialize_source_backed_arc(*arc), expected);

  // A 45-byte Arc has no room for it: 0 is skipped, anything else refused.
  const std::string base = record(1, {patterned(45)});
  auto base_stream = frame_stream(base);
  auto short_arc = decode_arc_primitive(base_stream.frames[0]);
  short_arc->v7_layer_id = 0;
  EXPECT_EQ(serialize_source_backed_arc(*short_arc), base);
  short_arc->v7_layer_id = 7;
  EXPECT_FALSE(serialize_source_backed_arc(*short_arc));

  // Track: tail_aux is written before the points, so it is the error a short record reports.
  const std::string track_source = record(4, {std::string(4, '\0')});
  auto track_stream = frame_stream(track_source);
  auto track = decode_track_primitive(track_stream.frames[0]);
  ASSERT_TRUE(track);
  EXPECT_TRUE(track->header.net_index());  // bytes 3 and 4 are absent, so they read as net 0
  track->header.detach();
  auto refused = serialize_source_backed_track(*track);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context().byte_offset, 0u);
  EXPECT_EQ(refused.error().context().operation, "serialize source-backed Track");
}

TEST(SourceBackedPrimitives, LayerSettersRefuseLayersWithoutALegacyByte) {
  const std::string arc_source = record(1, {patterned(45)});
  const std::string track_source = record(4, {patterned(35)});
  const std::string fill_source = record(6, {patterned(37)});
  auto arcs = frame_stream(arc_source);
  auto tracks = frame_stream(track_source);
  auto fills = frame_stream(fill_source);
  auto arc = decode_arc_primitive(arcs.frames[0]);
  auto track = decode_track_primitive(tracks.frames[0]);
  auto fill = decode_fill_primitive(fills.frames[0]);
  ASSERT_TRUE(arc && track && fill);

  for (PcbLayer ok : {PcbLayer::mid(30), PcbLayer::mechanical(16), PcbLayer::of(PcbLayerKind::MultiLayer)}) {
    EXPECT_TRUE(arc_legacy_layer(*arc, ok)) << pcb_layer_debug_text(ok);
    EXPECT_EQ(arc->header.layer, ok);
  }
  for (PcbLayer bad : {PcbLayer::mid(31), PcbLayer::mid(0), PcbLayer::mechanical(17), PcbLayer::internal_plane(17)}) {
    auto refused = arc_legacy_layer(*arc, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "invalid value: legacy primitive layer has no serialized byte");
    EXPECT_EQ(refused.error().context().field, "legacy_layer");
    EXPECT_EQ(refused.error().context().record_type, 1u);
    EXPECT_EQ(arc->header.layer, PcbLayer::of(PcbLayerKind::MultiLayer));  // unchanged
  }
  EXPECT_EQ(track_legacy_layer(*track, PcbLayer::mid(31)).error().context().record_type, 4u);
  EXPECT_EQ(fill_legacy_layer(*fill, PcbLayer::mid(31)).error().context().record_type, 6u);

  // The new layer is written as its byte.
  ASSERT_TRUE(fill_legacy_layer(*fill, PcbLayer::mechanical(3)));
  auto written = serialize_source_backed_fill(*fill);
  ASSERT_TRUE(written);
  EXPECT_EQ(static_cast<std::uint8_t>((*written)[5]), 59);
}

TEST(SourceBackedPrimitives, DecodersRefuseFramesOfAnotherKind) {
  struct Case {
    std::uint8_t stored_id;
    std::function<PcbResult<int>(const PrimitiveFrame&)> decode;
    const char* message;
    std::uint32_t record_type;
  };
  const auto as_int = [](auto result) -> PcbResult<int> {
    if (!result) return platform::forward_error(result);
    return 0;
  };
  const Case cases[] = {
      {2, [&](const PrimitiveFrame& f) { return as_int(decode_arc_primitive(f)); }, "physical primitive is not an Arc",
       2},
      {6, [&](const PrimitiveFrame& f) { return as_int(decode_track_primitive(f)); },
       "physical primitive is not a Track", 6},
      {4, [&](const PrimitiveFrame& f) { return as_int(decode_fill_primitive(f)); }, "physical primitive is not a Fill",
       4},
      {4, [&](const PrimitiveFrame& f) { return as_int(decode_via_for_extraction(f)); },
       "physical primitive is not a Via", 3},
  };
  for (const Case& c : cases) {
    const std::string data = record(1, {patterned(45)}) + record(c.stored_id, {patterned(40)});
    auto stream = frame_stream(data);
    ASSERT_EQ(stream.frames.size(), 2u);
    auto refused = c.decode(stream.frames[1]);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().kind(), PcbErrorKind::InvalidValue);
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().record_type, c.record_type) << c.message;
    EXPECT_EQ(refused.error().context().byte_offset, 50u);
    EXPECT_EQ(refused.error().context().field, "record_type");
  }
  // A record cut inside its length prefix is no frame at all; a stream cut after four length
  // bytes is, and every field of it reads as zero.
  auto cut = frame_stream(record(4, {""}));
  ASSERT_EQ(cut.frames.size(), 1u);
  auto empty_track = decode_track_primitive(cut.frames[0]);
  ASSERT_TRUE(empty_track);
  EXPECT_EQ(empty_track->header.layer, PcbLayer::of(PcbLayerKind::NoLayer));
  EXPECT_EQ(empty_track->header.net_index(), 0);
  EXPECT_EQ(serialize_source_backed_track(*empty_track), record(4, {""}));
}

TEST(SourceBackedPrimitives, ViaEndpointsNeedLegacyBytesAndShortViasTakeOnlyZeros) {
  Payload p(31);
  p.put<std::uint8_t>(29, 1).put<std::uint8_t>(30, 32);
  const std::string source = record(3, {p});
  auto via_stream = frame_stream(source);
  auto via = decode_via_primitive(via_stream.frames[0], via_stream.context, 4);
  ASSERT_TRUE(via);
  EXPECT_EQ(via->start_layer, PcbLayer::of(PcbLayerKind::Top));
  EXPECT_EQ(via->end_layer, PcbLayer::of(PcbLayerKind::Bottom));
  via->start_layer = PcbLayer::mid(31);
  auto refused = serialize_source_backed_via(*via);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "legacy Via span endpoint Mid(31) has no serialized byte");
  EXPECT_EQ(refused.error().context().byte_offset, 0u + 5 + 29);
  EXPECT_EQ(refused.error().context().field, "start_layer");

  // A 25-byte Via takes a drill size and endpoints of zero only.
  const std::string short_source = record(3, {std::string(25, '\0')});
  auto short_stream = frame_stream(short_source);
  auto short_via = decode_via_for_extraction(short_stream.frames[0]);
  ASSERT_TRUE(short_via);
  EXPECT_EQ(serialize_source_backed_via(*short_via), short_source);
  short_via->drill_size = 10;
  EXPECT_FALSE(serialize_source_backed_via(*short_via));
  short_via->drill_size = 0;
  short_via->end_layer = PcbLayer::of(PcbLayerKind::Top);
  EXPECT_FALSE(serialize_source_backed_via(*short_via));

  // Wrong kinds keep the caller's context and name the frame's index.
  auto not_via = decode_via_primitive(frame_stream(record(4, {"abcd"})).frames[0], via_stream.context, 9);
  ASSERT_FALSE(not_via);
  EXPECT_EQ(not_via.error().context().record_index, 9u);
  EXPECT_EQ(not_via.error().context().stream, "Tracks6/Data");
}

}  // namespace
}  // namespace norvex::pcb::primitives
