/*
 * Tests Region decoding on payloads cut at different places, and Region authoring through the
 * texts, records and errors it produces. Small helpers build payload bytes and a valid triangle;
 * the table-driven tests then apply one variation per row and compare exact strings, sizes and
 * offsets. Authored records are also framed and decoded again, so writer and reader are checked
 * against each other.
 */
#include "pcb/primitives/region.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// A Region payload: header with hole count, property text, then the given contour bytes.
std::string region_payload(std::uint16_t holes, std::string_view properties, std::string_view contour) {
  // Layer byte 1 reads back as Top, and the hole count sits at offset 14. The count is only
  // declared here, so a test can announce holes that the contour bytes do not contain.
  Payload header(18);
  header.put<std::uint8_t>(0, 1).put<std::uint16_t>(14, holes);
  std::string out = header.str();
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out += properties;
  out += contour;
  return out;
}

// Gives a count followed by that many points, 4 + 16 * count bytes, so three vertices take 52. The
// coordinates (0, 0), (10, -5), (20, -10) differ from each other.
std::string vertices(std::uint32_t count) {
  std::string out;
  core::append_le<std::uint32_t>(out, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    core::append_le<double>(out, 10.0 * i);
    core::append_le<double>(out, -5.0 * i);
  }
  return out;
}

// Each row ends the payload at another point, to separate the places where a Region may stop from
// those where stopping is an error.
TEST(RegionRecord, DecodesItsPartsAndStopsWhereTheRecordAllows) {
  struct Case {
    const char* what;
    std::string payload;
    // Rows that expect an error leave the remaining columns unused, because the loop skips the
    // part checks for them.
    const char* error;  // empty when it decodes
    const char* field;
    std::uint64_t offset;  // of the error within the stream (the record starts at 0)
    bool has_properties, has_outline;
    std::size_t trailing;
  };
  // Offsets are 5 framing bytes plus a payload position. The cut property text fails at 5 + 22 =
  // 27 with 28 - 22 = 6 bytes left; the short outline starts at 5 + 26, and its 40 bytes hold two
  // whole vertices of 16.
  const Case cases[] = {
      {"header only, no holes", Payload(18).str(), "", "", 0, false, false, 0},
      {"header only, a hole", region_payload(1, "", "").substr(0, 18), "Region property-length prefix is truncated",
       "region_properties_length", 23, false, false, 0},
      {"two bytes past the header", Payload(20).str(), "", "", 0, false, false, 2},
      {"short header", Payload(10).str(), "Region header needs 18 bytes, only 10 remain", "region_header", 15, false,
       false, 0},
      {"properties cut short", region_payload(0, "0123456789", "").substr(0, 28),
       "PCB properties declare 10 bytes, only 6 remain", "region_properties", 27, false, false, 0},
      {"properties and three stray bytes", region_payload(0, "A=1", "xyz"), "", "", 0, true, false, 3},
      {"properties then no outline count, two holes", region_payload(2, "A=1", "xyz"),
       "Region outline-count prefix is truncated", "region_outline_count", 5 + 25, false, false, 0},
      {"empty outline", region_payload(0, "A=1", vertices(0)), "", "", 0, true, true, 0},
      {"outline and one hole and trailing bytes", region_payload(1, "A=1", vertices(3) + vertices(3) + "tt"), "", "", 0,
       true, true, 2},
      {"outline longer than the bytes", region_payload(0, "", vertices(3).substr(0, 4 + 40)),
       "PCB contour declares 3 vertices, only 2 complete vertices remain", "region_outline_vertices", 5 + 26, false,
       false, 0},
      {"second hole count cut in half", region_payload(2, "", vertices(3) + vertices(3) + "\x03\x00"),
       "binary64 contour metadata is truncated", "region_hole_count", 5 + 22 + 52 + 52, false, false, 0},
  };
  for (const Case& c : cases) {
    // 11 is the Region object id, and the payload is its only subrecord.
    auto stream = frame_stream(record(11, {c.payload}), "Regions6");
    ASSERT_EQ(stream.frames.size(), 1u) << c.what;
    // The index 3 is arbitrary but not zero, so the check on the error's record index shows that
    // it was passed through.
    auto region = decode_region_primitive(stream.frames[0], stream.context, 3);
    if (*c.error != '\0') {
      ASSERT_FALSE(region) << c.what;
      // Every failing row is a truncation, so the kind is fixed here and only message, field and
      // offset vary.
      EXPECT_EQ(region.error().kind(), PcbErrorKind::TruncatedRecord) << c.what;
      EXPECT_EQ(region.error().detail().message, c.error) << c.what;
      EXPECT_EQ(region.error().context().field, c.field) << c.what;
      EXPECT_EQ(region.error().context().byte_offset, c.offset) << c.what;
      EXPECT_EQ(region.error().context().record_type, 11u) << c.what;
      EXPECT_EQ(region.error().context().record_index, 3u) << c.what;
      EXPECT_EQ(region.error().context().stream, "Regions6/Data") << c.what;
      continue;
    }
    ASSERT_TRUE(region) << c.what << ": " << region.error().message();
    // Presence is compared apart from content: an outline with a count of zero is present, while a
    // missing count leaves it absent.
    EXPECT_EQ(region->properties.has_value(), c.has_properties) << c.what;
    EXPECT_EQ(region->outline.has_value(), c.has_outline) << c.what;
    EXPECT_EQ(region->trailing.size(), c.trailing) << c.what;
  }
  // The parts lie where the layout puts them.
  const std::string payload = region_payload(1, "A=1", vertices(3) + vertices(4) + "tt");
  // The hole has four vertices and the outline three, so mixing the two up would change the sizes.
  auto stream = frame_stream(record(11, {payload}), "Regions6");
  auto region = decode_region_primitive(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->properties, "A=1");
  // The outline view leaves out its 4-byte count, whereas the hole block keeps the count of each
  // hole. Code that walks the two must start differently.
  EXPECT_EQ(region->outline, vertices(3).substr(4));
  EXPECT_EQ(region->hole_block, vertices(4));
  EXPECT_EQ(region->trailing, "tt");
  EXPECT_EQ(region->header.layer, PcbLayer::of(PcbLayerKind::Top));
  EXPECT_EQ(region->hole_count, 1);
}

// A minimal valid Region on the Top layer with two sides of 100000 units, which is 10 mil. Tests
// edit a fresh copy, so a failure comes from the edit and not from the base.
SourceFreeRegion triangle() {
  SourceFreeRegion region;
  region.layer = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  region.outline = {{0, 0}, {100000, 0}, {0, 100000}};
  return region;
}

// Compares whole strings, because key order and separators are part of what is written, not just
// the values.
TEST(RegionAuthoring, PropertyTextsOfOrdinaryRegions) {
  struct Case {
    std::function<void(SourceFreeRegion&)> edit;
    const char* text;
  };
  // The default row has no layer or cavity keys. The Cavity row shows them appearing even at
  // height 0, and the last row shows a non-zero height bringing them in for another kind.
  const Case cases[] = {
      {[](SourceFreeRegion&) {},
       "KIND=0|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=FALSE|KEEPOUTRESTRIC=0|SUBPOLYINDEX=0|UNIONINDEX=0"},
      {[](SourceFreeRegion& r) { r.kind.variant = RegionKind::Variant::BoardCutout; },
       "KIND=1|ISBOARDCUTOUT=TRUE|ISSHAPEBASED=FALSE|KEEPOUTRESTRIC=0|SUBPOLYINDEX=0|UNIONINDEX=0"},
      {[](SourceFreeRegion& r) { r.kind.variant = RegionKind::Variant::Cavity; },
       "V7_LAYER=TOP|NAME=|ARCRESOLUTION=0.5mil|CAVITYHEIGHT=0mil|KIND=4|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=FALSE|"
       "KEEPOUTRESTRIC=0|SUBPOLYINDEX=0|UNIONINDEX=0"},
      {[](SourceFreeRegion& r) {
         // 125000 units at 10000 per mil print as 12.5mil. The negative kind and subpolygon index
         // check that signs are kept.
         r.cavity_height = 125000, r.kind = {RegionKind::Variant::Other, -3}, r.shape_based = true;
         r.keepout_restrictions = 31, r.subpolygon_index = -1, r.union_index = 2;
       },
       "V7_LAYER=TOP|NAME=|ARCRESOLUTION=0.5mil|CAVITYHEIGHT=12.5mil|KIND=-3|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=TRUE|"
       "KEEPOUTRESTRIC=31|SUBPOLYINDEX=-1|UNIONINDEX=2"},
  };
  for (const Case& c : cases) {
    SourceFreeRegion region = triangle();
    c.edit(region);
    EXPECT_EQ(encode_region_properties(region), c.text);
  }
}

// Covers both forms of authored record: an ordinary Region with a hole, then a custom-Pad shape.
TEST(RegionAuthoring, WrittenRecordsReadBackWithTheirParts) {
  SourceFreeRegion region = triangle();
  region.holes = {{{1, 1}, {2, 1}, {1, 2}}};
  // Set so that the second flag byte is not zero, which the decoded header is checked for further
  // down.
  region.header_flag_bit1 = true;
  auto written = write_source_free_region(region);
  ASSERT_TRUE(written) << written.error().message();
  const std::string text = *encode_region_properties(region);
  // 5 framing bytes, then 26 for the header, the property length and the outline count, then the
  // text, 48 for three outline vertices, and 52 for the hole with its count.
  EXPECT_EQ(written->size(), 5 + 26 + text.size() + 48 + 52);
  auto stream = frame_stream(*written, "Regions6");
  auto decoded = decode_region_primitive(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->properties, text);
  EXPECT_EQ(decoded->header.flags1, 0x04);
  EXPECT_EQ(decoded->header.flags2, 2);
  // An authored Region belongs to no net and no component until something assigns them.
  EXPECT_FALSE(decoded->header.net_index());
  EXPECT_EQ(decoded->header.component_index, 0xFFFF);
  EXPECT_EQ(decoded->header.aux_word, 0u);
  ASSERT_EQ(decoded->outline->size(), 48u);
  // Byte 16 is the x of the second vertex, 100000 internal units stored as a double without
  // conversion to mils.
  EXPECT_EQ(core::load_le<double>(decoded->outline->data() + 16), 100000.0);
  EXPECT_EQ(decoded->hole_block.size(), 52u);
  EXPECT_TRUE(decoded->trailing.empty());

  // A custom-Pad shape: vertex keys, and the length the writer announced.
  SourceFreeRegion shape = triangle();
  // The writer chooses the custom-Pad text by the presence of this index; the same number must be
  // passed to the length function for the two to agree.
  shape.custom_pad_index = 7;
  auto length = custom_pad_region_record_length(shape, 7);
  ASSERT_TRUE(length);
  auto shape_record = write_source_free_region(shape);
  ASSERT_TRUE(shape_record);
  // Length and record are computed on separate paths, so this catches a change made to only one of
  // them.
  EXPECT_EQ(shape_record->size(), *length);
  // The third payload byte, after 5 framing bytes, is the second flag byte; it stays 0 for a
  // custom-Pad shape.
  EXPECT_EQ(static_cast<std::uint8_t>((*shape_record)[5 + 2]), 0);
  const std::string zero = "0.00000000000000E+0000";
  EXPECT_EQ(*encode_custom_pad_region_properties(shape, 7),
            "V7_LAYER=TOP|PADINDEX=7|MAINCONTOURVERTEXCOUNT=3"
            "|KIND0=0|VX0=0mil|VY0=0mil|CX0=0mil|CY0=0mil|SA0=" +
                zero + "|EA0=" + zero +
                "|R0=0mil"
                "|KIND1=0|VX1=10mil|VY1=0mil|CX1=0mil|CY1=0mil|SA1=" +
                zero + "|EA1=" + zero +
                "|R1=0mil"
                "|KIND2=0|VX2=0mil|VY2=10mil|CX2=0mil|CY2=0mil|SA2=" +
                zero + "|EA2=" + zero +
                "|R2=0mil"
                "|KIND=0|ISBOARDCUTOUT=FALSE|ISSHAPEBASED=TRUE|KEEPOUTRESTRIC=0|SUBPOLYINDEX=0|UNIONINDEX=0");
  // Vertex 1 becomes an arc around (50000, 0), so its centre and radius both print as 5mil and the
  // end angle 180 as 1.8 times ten to the second. Positions repeat the logical outline, as
  // validation demands.
  shape.extended_outline = std::vector<ExtendedOutlineVertex>{
      {false, {0, 0}, {}, 0, 0, 0}, {true, {100000, 0}, {50000, 0}, 50000, 0, 180}, {false, {0, 100000}, {}, 0, 0, 0}};
  const std::string arc_text = *encode_custom_pad_region_properties(shape, 7);
  EXPECT_NE(arc_text.find("|KIND1=1|VX1=10mil|VY1=0mil|CX1=5mil|CY1=0mil|SA1=0.00000000000000E+0000|"
                          "EA1=1.80000000000000E+0002|R1=5mil"),
            std::string::npos)
      << arc_text;
  // The same shape whose text was just encoded is refused when its record length is asked for: the
  // text encoder supports arcs, the record path does not.
  EXPECT_EQ(custom_pad_region_record_length(shape, 7).error().detail().message,
            "PcbLib custom-Pad authoring does not accept an extended outline");
}

// Goes through the full writer, so it covers the validator's errors as well as those raised only
// when a record is written.
TEST(RegionAuthoring, ChecksTheOutlineHolesCavityAndScalarState) {
  struct Case {
    std::function<void(SourceFreeRegion&)> edit;
    const char* message;
  };
  // Radius 0 and 2147483648 lie just outside the accepted range on either side. In the last row
  // the extended outline matches the logical one and passes validation, so the refusal comes from
  // the writer.
  const Case cases[] = {
      {[](SourceFreeRegion& r) { r.outline.pop_back(); }, "source-free Region outline needs at least three vertices"},
      {[](SourceFreeRegion& r) { r.extended_outline = std::vector<ExtendedOutlineVertex>(2); },
       "extended Region outline must match the logical outline vertex count"},
      {[](SourceFreeRegion& r) {
         r.extended_outline =
             std::vector<ExtendedOutlineVertex>{{false, {0, 0}}, {false, {100000, 1}}, {false, {0, 100000}}};
       },
       "extended Region vertex 1 position must match the logical outline"},
      {[](SourceFreeRegion& r) {
         r.extended_outline =
             std::vector<ExtendedOutlineVertex>{{false, {0, 0}}, {true, {100000, 0}, {}, 0}, {false, {0, 100000}}};
       },
       "extended Region arc vertex 1 radius must fit positive i32 storage"},
      {[](SourceFreeRegion& r) {
         r.extended_outline = std::vector<ExtendedOutlineVertex>{
             {false, {0, 0}}, {true, {100000, 0}, {}, 2147483648u}, {false, {0, 100000}}};
       },
       "extended Region arc vertex 1 radius must fit positive i32 storage"},
      {[](SourceFreeRegion& r) {
         r.extended_outline = std::vector<ExtendedOutlineVertex>{
             {false, {0, 0}}, {true, {100000, 0}, {}, 5, 0, INFINITY}, {false, {0, 100000}}};
       },
       "extended Region arc vertex 1 has a non-finite angle"},
      {[](SourceFreeRegion& r) {
         r.holes = {{{1, 1}, {2, 2}}};
       },
       "source-free Region holes need at least three vertices"},
      {[](SourceFreeRegion& r) { r.cavity_height_mils = 214748.36475; },
       "source-free Region cavity height must fit signed internal-unit storage"},
      {[](SourceFreeRegion& r) { r.cavity_height_mils = std::nan(""); },
       "source-free Region cavity height must fit signed internal-unit storage"},
      {[](SourceFreeRegion& r) { r.custom_pad_index = 1, r.union_index = 1; },
       "custom-Pad shapes do not accept ordinary Region scalar state"},
      {[](SourceFreeRegion& r) {
         r.extended_outline =
             std::vector<ExtendedOutlineVertex>{{false, {0, 0}}, {false, {100000, 0}}, {false, {0, 100000}}};
       },
       "PcbLib Region authoring does not accept an extended outline"},
  };
  for (const Case& c : cases) {
    // Built anew for every row so that edits do not add up.
    SourceFreeRegion region = triangle();
    c.edit(region);
    auto refused = write_source_free_region(region);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().operation, "author source-free Region");
    EXPECT_EQ(refused.error().context().record_type, 11u);
  }
  // Times 10000 these are 2147483647 and -2147483648, the two ends of the i32 range, and both must
  // be accepted.
  for (double ok : {214748.3647, -214748.3648}) {
    SourceFreeRegion region = triangle();
    region.cavity_height_mils = ok;
    EXPECT_TRUE(validate_source_free_region(region)) << ok;
  }
  SourceFreeRegion radius_max = triangle();
  radius_max.extended_outline =
      std::vector<ExtendedOutlineVertex>{{false, {0, 0}}, {true, {100000, 0}, {}, 2147483647u}, {false, {0, 100000}}};
  // Calls the validator directly, since the writer would refuse any extended outline and hide
  // whether the largest radius is allowed.
  EXPECT_TRUE(validate_source_free_region(radius_max));
  SourceFreeRegion no_v7 = triangle();
  // The value can be encoded as a legacy layer, yet has no V7 identity to save, so it fails at the
  // last validation step with the layer's own error kind.
  no_v7.layer = *encode_legacy_layer(PcbLayer::unknown(200));
  auto layer_error = validate_source_free_region(no_v7);
  ASSERT_FALSE(layer_error);
  EXPECT_EQ(layer_error.error().kind(), PcbErrorKind::InvalidLayer);
  EXPECT_EQ(layer_error.error().detail().message, "source-free Region layer has no saved V7 identity");
  EXPECT_EQ(layer_error.error().context().record_type, 11u);
}

// The text has fourteen decimals and a signed exponent of four digits. Negative zero loses its
// sign, but other negative values keep theirs.
TEST(RegionAuthoring, ScientificAngleText) {
  EXPECT_EQ(format_scientific_property_float(-0.0), "0.00000000000000E+0000");
  EXPECT_EQ(format_scientific_property_float(-2.5), "-2.50000000000000E+0000");
  EXPECT_EQ(format_scientific_property_float(0.00125), "1.25000000000000E-0003");
  EXPECT_EQ(format_scientific_property_float(360), "3.60000000000000E+0002");
}

}  // namespace
}  // namespace norvex::pcb::primitives
