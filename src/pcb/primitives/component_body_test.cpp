/*
 * Builds ComponentBody records byte by byte, frames them as a "ComponentBodies6" stream, and
 * checks decoding, extraction to footprint coordinates and authoring from scratch. One helper lays
 * out a payload and another a counted vertex list, so every expected offset and size can be worked
 * out by hand from those layouts. Authoring is also checked by a round trip: the written record
 * goes back through the decoder and must give the same property text, layer and checksum. Expected
 * bytes and messages are compared exactly, so a change in number formatting, key order or wording
 * fails here.
 */
#include "pcb/primitives/component_body.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// Lays out a payload as an 18-byte header, a 32-bit property length, the property text and then
// the rest unchanged. The text therefore starts at payload offset 22, and the length counts a NUL
// only if the caller put one in the text.
std::string body_payload(std::uint16_t holes, std::string_view properties, std::string_view rest) {
  Payload header(18);
  // Byte 0 is the layer, offset 3 the net, offset 7 the component index and offset 14 the hole
  // count. The nonzero net and component let later tests see which of them extraction keeps.
  header.put<std::uint8_t>(0, 57).put<std::uint16_t>(3, 4).put<std::uint16_t>(7, 9).put<std::uint16_t>(14, holes);
  std::string out = header.str();
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out += properties;
  out += rest;
  return out;
}

// Writes a 32-bit count and then two binary64 values per vertex, so n vertices take 4 + 16n bytes:
// 68 for a square, 52 for a triangle. The same form serves for the outline and for each hole.
std::string points(std::initializer_list<std::pair<double, double>> list) {
  std::string out;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(list.size()));
  for (auto [x, y] : list) {
    core::append_le<double>(out, x);
    core::append_le<double>(out, y);
  }
  return out;
}

// Each payload stops inside a different part, and the error must name that part and its position.
// Both decoders must give the same message, but only the library one adds the stream context and
// record index.
TEST(ComponentBodyRecord, DecodesOrStopsAtTheFirstShortPart) {
  const std::string square = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    const char* what;
    std::string payload;
    const char* error;
    const char* field;
    // Counted from the start of the stream, so it includes the 5 bytes of object id and length
    // that stand before the payload.
    std::uint64_t offset;
  };
  // Offsets point to the start of the part that could not be read: with no properties, the first
  // vertex is at 18 + 4 + 4 = 26, plus 5. The short header differs and reports where its bytes
  // end, 5 + 9 = 14. Cutting the square to 40 bytes leaves 36 after the count, which is two whole
  // vertices and 4 spare bytes.
  const Case cases[] = {
      {"properties ending the payload", body_payload(0, "A=1", ""), "ComponentBody outline-count prefix is truncated",
       "component_body_outline_count", 5 + 25},
      {"twenty bytes", Payload(20).str(), "PCB property-length prefix is truncated", "component_body_properties_length",
       23},
      {"short header", Payload(9).str(), "ComponentBody header needs 18 bytes, only 9 remain", "component_body_header",
       14},
      {"properties longer than the bytes", body_payload(0, "ABCDEFGH", "").substr(0, 25),
       "PCB properties declare 8 bytes, only 3 remain", "component_body_properties", 27},
      {"outline cut", body_payload(0, "", square.substr(0, 40)),
       "PCB contour declares 4 vertices, only 2 complete vertices remain", "component_body_outline_vertices", 5 + 26},
      {"hole missing", body_payload(1, "", square), "binary64 contour metadata is truncated",
       "component_body_hole_count", 5 + 22 + 68},
  };
  for (const Case& c : cases) {
    // Index 2 is passed although the stream holds one frame, which shows that the reported index
    // is the caller's argument and not a position found in the stream.
    auto stream = frame_stream(record(12, {c.payload}), "ComponentBodies6");
    auto library = decode_component_body(stream.frames[0], stream.context, 2);
    ASSERT_FALSE(library) << c.what;
    EXPECT_EQ(library.error().kind(), PcbErrorKind::TruncatedRecord) << c.what;
    EXPECT_EQ(library.error().detail().message, c.error) << c.what;
    EXPECT_EQ(library.error().context().field, c.field) << c.what;
    EXPECT_EQ(library.error().context().byte_offset, c.offset) << c.what;
    EXPECT_EQ(library.error().context().record_index, 2u) << c.what;
    EXPECT_EQ(library.error().context().record_type, 12u) << c.what;
    // The extraction decoder has no section context to pass on, so stream and record index must
    // stay unset while the record type is still filled in.
    auto board = decode_component_body_for_extraction(stream.frames[0]);
    ASSERT_FALSE(board) << c.what;
    EXPECT_EQ(board.error().detail().message, c.error) << c.what;
    EXPECT_FALSE(board.error().context().stream) << c.what;
    EXPECT_FALSE(board.error().context().record_index) << c.what;
    EXPECT_EQ(board.error().context().record_type, 12u) << c.what;
  }

  // A shape-based body keeps everything after its properties as its contour.
  for (const char* flag : {"ISSHAPEBASED=TRUE", "ISSHAPEBASED=true"}) {
    auto stream = frame_stream(record(12, {body_payload(0, flag, "xy")}), "ComponentBodies6");
    auto body = decode_component_body(stream.frames[0], stream.context, 0);
    ASSERT_TRUE(body) << flag;
    EXPECT_FALSE(body->outline);
    EXPECT_EQ(body->contour_span, "xy");
  }
  // Only the word TRUE, in either case, marks a shape-based body. With "1" the body is read as an
  // ordinary one, and the empty rest then fails for want of an outline count.
  auto numeric_flag = frame_stream(record(12, {body_payload(0, "ISSHAPEBASED=1", "")}), "ComponentBodies6");
  EXPECT_FALSE(decode_component_body(numeric_flag.frames[0], numeric_flag.context, 0));

  // The parts of a body with a hole and trailing bytes.
  const std::string triangle = points({{0, 0}, {5, 0}, {0, 5}});
  const std::string plain = body_payload(1, "A=1", square + triangle + "zz");
  auto stream = frame_stream(record(12, {plain}), "ComponentBodies6");
  auto body = decode_component_body(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->properties, "A=1");
  // The outline view leaves out its 4-byte count, while the hole block and the contour span keep
  // theirs. Code that copies the contour whole must take the span, not the outline.
  EXPECT_EQ(body->outline, square.substr(4));
  EXPECT_EQ(body->hole_block, triangle);
  EXPECT_EQ(body->contour_span, square + triangle);
  EXPECT_EQ(body->trailing, "zz");
  EXPECT_FALSE(body->terminator_outside);
  EXPECT_EQ(body->header.component_index, 9);
}

// Covers where the closing NUL may stand and which spellings of the checksum are read. Negative
// values wrap to their 32-bit pattern: -1498666459 + 4294967296 = 2796300837, so both spellings
// give one checksum. Values above 4294967295 or below -2147483648 give nothing, surrounding spaces
// are ignored and "$" introduces hexadecimal.
TEST(ComponentBodyRecord, TerminatorAndChecksumLookups) {
  const std::string square = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    std::string properties;
    // False when the text carries its own NUL, even though the byte after it is also zero here.
    bool terminator_outside;
    std::optional<std::uint32_t> checksum;
  };
  // An outline count of zero starts with a NUL byte, so it stands right after the text.
  const Case cases[] = {
      {"MODEL.CHECKSUM= 42 ", true, 42},         {std::string("MODEL.CHECKSUM=42\0", 18), false, 42},
      {"MODEL.CHECKSUM=-1", true, 0xFFFFFFFFu},  {"MODEL.CHECKSUM=4294967296", true, std::nullopt},
      {"MODEL.CHECKSUM=-1498666459", true, 2796300837u}, {"MODEL.CHECKSUM=2796300837", true, 2796300837u},
      {"MODEL.CHECKSUM=-2147483649", true, std::nullopt},
      {"MODEL.CHECKSUM=$FF", true, 255},         {"OTHER=1", true, std::nullopt},
  };
  for (const Case& c : cases) {
    auto stream = frame_stream(record(12, {body_payload(0, c.properties, points({}))}), "ComponentBodies6");
    auto body = decode_component_body(stream.frames[0], stream.context, 0);
    ASSERT_TRUE(body) << c.properties;
    EXPECT_EQ(body->terminator_outside, c.terminator_outside) << c.properties;
    EXPECT_EQ(component_body_model_checksum(*body), c.checksum) << c.properties;
  }
}

TEST(ComponentBodyRecord, ExtractionMovesTheContourIntoFootprintCoordinates) {
  const std::string square = points({{1000, 2000}, {1010, 2000}, {1010, 2010}});
  const std::string hole = points({{1001, 2001}, {1002, 2001}, {1001, 2002}});
  auto stream = frame_stream(record(12, {body_payload(1, "A=1", square + hole)}), "ComponentBodies6");
  auto body = decode_component_body_for_extraction(stream.frames[0]);
  ASSERT_TRUE(body);
  // Origin (1000, 2000) with a rotation of 90 degrees and no flip. The vertex (1010, 2010) is (10,
  // 10) from the origin and becomes (10, -10); the hole vertex (1002, 2001) is (2, 1) away and
  // becomes (1, -2).
  FootprintPlacement placement{1000, 2000, 90, false};
  auto extracted = extract_component_body_contour(*body, placement, PcbLayer::mechanical(2), "B=2");
  ASSERT_TRUE(extracted) << extracted.error().message();
  // A quarter turn maps (dx, dy) to (dy, -dx), so the origin's y is a negative zero.
  const std::string expected_contour = points({{0, -0.0}, {0, -10}, {10, -10}}) + points({{1, -1}, {1, -2}, {2, -1}});
  // The first 18 bytes are the source header with its hole count of 1. Only the layer byte and the
  // component index change, so any other header byte that extraction altered would show in the
  // comparison.
  std::string header = body_payload(1, "", "").substr(0, 18);
  header[0] = 58;                                            // Mechanical 2
  core::store_le<std::uint16_t>(header.data() + 7, 0xFFFF);  // no component; the net stays
  std::string expected(1, '\x0C');
  // The length covers the 18-byte header, the 4-byte property length, the 3 bytes of "B=2" and the
  // contour. The given text replaces "A=1" and gets no NUL added.
  core::append_le<std::uint32_t>(expected, static_cast<std::uint32_t>(22 + 3 + expected_contour.size()));
  expected += header;
  core::append_le<std::uint32_t>(expected, 3);
  expected += "B=2" + expected_contour;
  // Compared as bytes, so the sign bit of the negative zero counts; a plain 0 in its place would
  // fail.
  EXPECT_EQ(*extracted, expected);

  // Decoding accepts bytes after the contour and exposes them as trailing, but extraction refuses
  // such a body rather than dropping or copying them.
  auto trailing = frame_stream(record(12, {body_payload(0, "A=1", square + "zz")}), "ComponentBodies6");
  auto with_tail = decode_component_body_for_extraction(trailing.frames[0]);
  ASSERT_TRUE(with_tail);
  auto refused = extract_component_body_contour(*with_tail, placement, PcbLayer::mechanical(2), "B=2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message,
            "ComponentBody extraction has no writer evidence for this trailing generation");
  EXPECT_EQ(refused.error().context().operation, "extract footprint ComponentBody");
  EXPECT_EQ(extract_component_body_contour(*body, placement, PcbLayer::mechanical(17), "B=2").error().detail().message,
            "legacy primitive layer has no serialized byte");
}

// A valid body that the authoring tests alter one part at a time. It has the minimum of three
// vertices, so removing one makes it invalid. Lengths are in units of 1/10000 mil: an overall
// height of 12345 is 1.2345mil and a standoff of -5000 is -0.5000mil.
SourceFreeComponentBody box() {
  SourceFreeComponentBody body;
  body.layer = *encode_legacy_layer(PcbLayer::mechanical(13));
  body.outline = {{0, 0}, {100000, 0}, {100000, 50000}};
  body.identifier = "B";
  body.overall_height = 12345;
  body.standoff_height = -5000;
  body.colour = 8421504;
  body.opacity = 0.5;
  return body;
}

// Fixes the whole property text for a body without a model, where the model keys are still written
// with empty or zero values and an absent name becomes a single space. The same body with a model
// is then written as a record and decoded again.
TEST(ComponentBodyAuthoring, PropertyTextAndRecord) {
  SourceFreeComponentBody body = box();
  auto text = component_body_properties(body);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text, std::string("KIND=0|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=FALSE|SUBPOLYINDEX=-1|UNIONINDEX=0|"
                               "STANDOFFHEIGHT=-0.5000mil|OVERALLHEIGHT=1.2345mil|CAVITYHEIGHT=0.0000mil|"
                               "BODYPROJECTION=0|BODYCOLOR3D=8421504|BODYOPACITY3D=0.5|IDENTIFIER=B|TEXTURE=|"
                               "TEXTURECENTERX=0.0000mil|TEXTURECENTERY=0.0000mil|TEXTURESIZEX=0.0000mil|"
                               "TEXTURESIZEY=0.0000mil|TEXTUREROTATION= 0.00000000000000E+0000|"
                               "ARCRESOLUTION=0.5000mil|V7_LAYER=MECHANICAL13|NAME= |MODELID=|MODEL.CHECKSUM=0|"
                               "MODEL.EMBED=FALSE|MODEL.NAME=|MODEL.2D.X=0.0000mil|MODEL.2D.Y=0.0000mil|"
                               "MODEL.2D.ROTATION=0.000|MODEL.3D.ROTX=0.000|MODEL.3D.ROTY=0.000|MODEL.3D.ROTZ=0.000|"
                               "MODEL.3D.DZ=0.0000mil|MODEL.MODELTYPE=0") +
                       '\0');
  // Validation reports the length of the text that would be written, its NUL included, so the two
  // must agree both with and without a model.
  EXPECT_EQ(validate_source_free_component_body(body)->properties_length, text->size());

  body.extruded = true;
  body.standoff_height = 0;
  // An empty model source leaves its key out altogether, and a rotation that is not a number is
  // written as "nan" instead of being refused. The DZ of 254000 units comes out as 25.4000mil.
  body.model = SourceFreeBodyModel{"{ID}", "m.step", "", 7, 10000, -20000, 90, 0, std::nan(""), -12.5, 254000};
  auto with_model = component_body_properties(body);
  ASSERT_TRUE(with_model);
  EXPECT_NE(with_model->find("|MODELID={ID}|MODEL.CHECKSUM=7|MODEL.EMBED=TRUE|MODEL.NAME=m.step|MODEL.2D.X=1.0000mil|"
                             "MODEL.2D.Y=-2.0000mil|MODEL.2D.ROTATION=90.000|MODEL.3D.ROTX=0.000|MODEL.3D.ROTY=nan|"
                             "MODEL.3D.ROTZ=-12.500|MODEL.3D.DZ=25.4000mil|MODEL.MODELTYPE=1|"
                             "MODEL.EXTRUDED.MAXZ=1.2345mil"),
            std::string::npos)
      << *with_model;
  EXPECT_EQ(with_model->find("MINZ"), std::string::npos);  // no standoff
  EXPECT_EQ(with_model->find("MODELSOURCE"), std::string::npos);
  EXPECT_EQ(validate_source_free_component_body(body)->properties_length, with_model->size());

  auto written = write_source_free_component_body(body);
  ASSERT_TRUE(written);
  // 5 bytes of framing, 26 for the header, property length and outline count, the text with its
  // NUL, then three vertices of 16 bytes. No closing point is added to the outline.
  EXPECT_EQ(written->size(), 5 + 26 + with_model->size() + 48);
  auto stream = frame_stream(*written, "ComponentBodies6");
  auto decoded = decode_component_body(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->properties, *with_model);
  EXPECT_EQ(decoded->header.layer, PcbLayer::mechanical(13));
  EXPECT_EQ(decoded->header.flags1, 0x04);
  EXPECT_EQ(decoded->header.component_index, 0xFFFF);
  EXPECT_EQ(decoded->outline->size(), 48u);
  EXPECT_TRUE(decoded->trailing.empty());
  EXPECT_EQ(component_body_model_checksum(*decoded), 7u);
}

// Each edit breaks one part of an otherwise valid body, so the message shows which check refused
// it. A "|" is refused in the identifier and model text because it separates properties: "id|X=1"
// would read back as an extra key.
TEST(ComponentBodyAuthoring, ChecksInOrder) {
  struct Case {
    std::function<void(SourceFreeComponentBody&)> edit;
    const char* message;
  };
  const Case cases[] = {
      {[](SourceFreeComponentBody& b) { b.outline.pop_back(); },
       "source-free ComponentBody outline needs at least three vertices"},
      {[](SourceFreeComponentBody& b) { b.overall_height = 0; },
       "source-free ComponentBody overall height must be positive"},
      {[](SourceFreeComponentBody& b) { b.identifier = "A|B"; },
       "source-free ComponentBody identifier must be nonempty framing-safe text in the PCB code page"},
      {[](SourceFreeComponentBody& b) { b.identifier = ""; },
       "source-free ComponentBody identifier must be nonempty framing-safe text in the PCB code page"},
      {[](SourceFreeComponentBody& b) { b.identifier = "\xE4\xB8\xAD"; },
       "source-free ComponentBody identifier must be nonempty framing-safe text in the PCB code page"},
      {[](SourceFreeComponentBody& b) { b.name = "a\tb"; },
       "source-free ComponentBody name must be framing-safe text in the PCB code page"},
      {[](SourceFreeComponentBody& b) { b.model = SourceFreeBodyModel{"id|X=1"}; },
       "source-free ComponentBody model text must be framing-safe"},
      {[](SourceFreeComponentBody& b) {
         // The number 2 is one of the four that can be authored, but the flag marks it as held
         // from elsewhere, and the flag alone is enough to refuse it.
         b.projection = {2, true};
       },
       "source-free ComponentBody projection must be Top, Bottom, Both, or None"},
      {[](SourceFreeComponentBody& b) { b.opacity = 1.0000001; },
       "source-free ComponentBody opacity must be finite and between 0 and 1"},
      {[](SourceFreeComponentBody& b) { b.opacity = std::nan(""); },
       "source-free ComponentBody opacity must be finite and between 0 and 1"},
  };
  for (const Case& c : cases) {
    // A fresh body for each case keeps one edit from hiding the effect of the next.
    SourceFreeComponentBody body = box();
    c.edit(body);
    auto refused = write_source_free_component_body(body);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().operation, "author source-free ComponentBody");
    EXPECT_EQ(refused.error().context().record_type, 12u);
  }
  // Both ends of the opacity range are allowed, and there is no tolerance beyond them, as
  // 1.0000001 is refused above. A height of 1 is the smallest positive value.
  for (double opacity : {0.0, 1.0}) {
    SourceFreeComponentBody body = box();
    body.opacity = opacity;
    body.overall_height = 1;
    EXPECT_TRUE(validate_source_free_component_body(body)) << opacity;
  }
  SourceFreeComponentBody high = box();
  // Mechanical 20 can be named by a V7 identity but has no one-byte form, which the record header
  // needs. The error kind is therefore a layer error.
  high.layer = layer_reference_from_v7(v7_identity(kMechanicalGroup, 20));
  auto refused = validate_source_free_component_body(high);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), PcbErrorKind::InvalidLayer);
  EXPECT_EQ(refused.error().detail().message, "source-free ComponentBody layer has no legacy storage byte");
  EXPECT_EQ(format_overall_height(20000), "2.0000mil");
  // The explicit size of 8 keeps the final NUL in the expected string; built from the literal
  // alone it would stop after 7 characters.
  EXPECT_EQ(encode_component_body_properties({{"A", "1"}, {"B", "2"}}), std::string("A=1|B=2\0", 8));
  // Even with no pairs the text is one NUL, so encoded properties are never empty.
  EXPECT_EQ(encode_component_body_properties({}), std::string(1, '\0'));
}

}  // namespace
}  // namespace norvex::pcb::primitives
