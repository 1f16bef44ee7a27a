/*
 * Checks the Region decoder and the PrimitiveParameters append helper against records built byte
 * by byte. The small builders put a payload together in the order the decoder reads it, so a case
 * can cut it at a chosen place and state the exact error, field and stream offset expected. One
 * complete record then checks how the payload is divided among the views.
 */
#include "pcb/primitives/shape_based_region.hpp"

#include <gtest/gtest.h>

#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// Header with a hole count, property text, outline count, then the rest as given.
std::string shape_payload(std::uint16_t holes, std::string_view properties, std::uint32_t count,
                          std::string_view rest) {
  // The hole count sits at byte 14 of the 18-byte header. It is set apart from the holes in
  // `rest`, so a case can declare a hole that is cut short or absent.
  Payload header(18);
  header.put<std::uint16_t>(14, holes);
  std::string out = header.str();
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(properties.size()));
  out += properties;
  core::append_le<std::uint32_t>(out, count);
  out += rest;
  return out;
}

// One binary64 hole: a 4-byte count and 16 bytes per vertex, with no closing vertex added. hole(3)
// is 52 bytes, and hole(0) is just its count.
std::string hole(std::uint32_t count) {
  std::string out;
  core::append_le<std::uint32_t>(out, count);
  out.append(16 * count, '\x01');
  return out;
}

TEST(ShapeBasedRegionRecord, DecodesTheExtendedOutlineWithItsClosingVertex) {
  // Exactly one extended vertex, so payload sizes below can be counted in whole vertices.
  const std::string vertex(37, '\x02');
  struct Case {
    // An empty `error` marks a payload that must decode; its field and offset are then not looked
    // at.
    const char* what;
    std::string payload;
    const char* error;
    const char* field;
    std::uint64_t offset;
  };
  // Offsets add up the parts before the failure: 5 frame bytes, 22 for header and property length,
  // the text, 4 for the outline count. The first case gives 5 + 22 + 3 + 4 = 34. In the
  // cut-vertices case, 30 bytes of hole(2) leave 26 after its count, which is one whole vertex and
  // 10 spare bytes.
  const Case cases[] = {
      {"no vertex at all", shape_payload(0, "P=1", 0, std::string(36, '\0')),
       "ShapeBasedRegion extended outline exceeds the physical payload", "shape_based_region_outline_vertices",
       5 + 22 + 3 + 4},
      {"closing vertex only", shape_payload(0, "P=1", 0, vertex), "", "", 0},
      {"count without room for its closing vertex", shape_payload(0, "", 2, vertex + vertex),
       "ShapeBasedRegion extended outline exceeds the physical payload", "shape_based_region_outline_vertices", 5 + 26},
      {"count that overflows with the closing vertex", shape_payload(0, "", 0xFFFFFFFF, vertex),
       "ShapeBasedRegion outline count plus closing vertex overflows", "shape_based_region_outline_vertices", 5 + 26},
      {"properties ending the payload", shape_payload(0, "P=1", 0, "").substr(0, 25),
       "ShapeBasedRegion outline-count prefix is truncated", "shape_based_region_outline_count", 5 + 25},
      {"hole count cut", shape_payload(1, "", 0, vertex + "\x01\x00"), "binary64 contour metadata is truncated",
       "shape_based_region_hole_count", 5 + 26 + 37},
      {"hole vertices cut", shape_payload(1, "", 0, vertex + hole(2).substr(0, 30)),
       "PCB contour declares 2 vertices, only 1 complete vertices remain", "shape_based_region_hole_vertices",
       5 + 26 + 37 + 4},
      {"twenty bytes", Payload(20).str(), "PCB property-length prefix is truncated",
       "shape_based_region_properties_length", 23},
  };
  for (const Case& c : cases) {
    auto stream = frame_stream(record(11, {c.payload}), "ShapeBasedRegions6");
    // The index passed here must come back in the error's context, as must object id 11.
    auto region = decode_shape_based_region(stream.frames[0], stream.context, 1);
    if (*c.error == '\0') {
      ASSERT_TRUE(region) << c.what << ": " << region.error().message();
      continue;
    }
    ASSERT_FALSE(region) << c.what;
    EXPECT_EQ(region.error().kind(), PcbErrorKind::TruncatedRecord) << c.what;
    EXPECT_EQ(region.error().detail().message, c.error) << c.what;
    EXPECT_EQ(region.error().context().field, c.field) << c.what;
    EXPECT_EQ(region.error().context().byte_offset, c.offset) << c.what;
    EXPECT_EQ(region.error().context().record_index, 1u) << c.what;
    EXPECT_EQ(region.error().context().record_type, 11u) << c.what;
  }
  // Count at 25, outline from 29 to 103, holes from 103 to 159, then the four trailing bytes.
  const std::string payload = shape_payload(2, "P=1", 1, vertex + vertex + hole(3) + hole(0) + "tail");
  auto stream = frame_stream(record(11, {payload}), "ShapeBasedRegions6");
  auto region = decode_shape_based_region(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->properties, "P=1");
  EXPECT_EQ(region->outline_count, 1u);
  EXPECT_EQ(region->extended_outline, vertex + vertex);
  EXPECT_EQ(region->hole_block, hole(3) + hole(0));
  // 134 bytes: the outline count, two vertices, a 52-byte hole and an empty one. The property text
  // and the tail stay outside.
  EXPECT_EQ(region->contour_span.size(), 4 + 74 + hole(3).size() + 4);
  EXPECT_EQ(region->trailing, "tail");
  // The payload is the one just accepted, so the object id alone causes the refusal.
  auto not_region = decode_shape_based_region(frame_stream(record(12, {payload})).frames[0], stream.context, 0);
  EXPECT_EQ(not_region.error().detail().message, "physical primitive is not Region");
}

TEST(PrimitiveParameters, AppendsAndReportsInItsOwnContext) {
  std::string buffer;
  // Free room is never less than zero bytes, so the growth branch is skipped along with its
  // minimum of 8.
  ASSERT_TRUE(append_primitive_parameter_bytes(buffer, ""));
  EXPECT_EQ(buffer.capacity(), std::string().capacity());  // nothing reserved for nothing
  ASSERT_TRUE(append_primitive_parameter_bytes(buffer, std::string(40, 'a')));
  // Appended after a 40-byte write, so the check below also shows that earlier bytes are kept if
  // the buffer has to grow again.
  ASSERT_TRUE(append_primitive_parameter_bytes(buffer, "bc"));
  EXPECT_EQ(buffer, std::string(40, 'a') + "bc");
  const PcbError error = primitive_parameter_error("could not reserve source-free PrimitiveParameters bytes");
  EXPECT_EQ(error.message(),
            "invalid value: could not reserve source-free PrimitiveParameters bytes [stream=PrimitiveParameters/Data]");
  // The section is not part of the message text, so it is checked on the context itself.
  EXPECT_EQ(error.context().section, "PrimitiveParameters");
}

}  // namespace
}  // namespace norvex::pcb::primitives
