/*
 * These tests write small hand-built records and compare the JSON text exactly, so they pin member
 * order, spelling and number format together. Most go through one helper with an unlimited buffer;
 * the last uses a limited buffer to show how a write fails.
 */
#include "prepared_graphics/paint_members.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "design/json_documents.hpp"

namespace norvex::prepared_graphics::paint_rows {
namespace {

using design::JsonByteVec;
using design::JsonMemberMap;
using design::JsonObjectOut;
using design::LimitedJsonBuffer;
using design::SchematicObjectKind;
using design::SourceOrdinalLocator;
using design::write_json;

// EXPECT is used because ASSERT needs a function that returns void. A failed write is therefore
// recorded, and the bytes written so far are still returned for the caller's comparison.
template <class T>
std::string paint_text(const T& value) {
  auto buffer = JsonByteVec::growable();
  EXPECT_TRUE(write_json(buffer, value));
  return buffer.bytes();
}

TEST(PaintMembers, ConstantAndEnumeratedMembersAreWrittenFromTheirTables) {
  EXPECT_EQ(paint_text(PaintCoordinateSpace{}),
            R"({"unit":"mil","x_axis":"right","y_axis":"up","origin":"norvex_source",)"
            R"("rectangle_order":"left_bottom_right_top","pixel_rectangle_order":"left_top_right_bottom",)"
            R"("affine_convention":"row_vector_3x2","angle_unit":"degree","positive_rotation":"counterclockwise"})");
  PaintResource resource;
  resource.uses = {ResourceUse::Image, ResourceUse::PatternSource};
  // Searching for a fragment keeps this check independent of the resource's other members.
  EXPECT_NE(paint_text(resource).find(R"("uses":["image","pattern_source"])"), std::string::npos);
  EXPECT_NE(paint_text(PaintResource{}).find(R"("uses":[])"), std::string::npos);
  EXPECT_EQ(paint_text(Paint{FillPaint{SolidBrush{"#000000", {}}}}),
            R"({"kind":"fill","brush":{"kind":"solid","color":"#000000","extensions":{}}})");
}

TEST(PaintMembers, NumbersAreShortestAndNonFiniteOnesNull) {
  Stroke stroke;
  stroke.color = "#FF0000";
  stroke.transformed_width_mil = 10;
  // Infinity has no JSON form, so it must come out as null without failing the write.
  stroke.realized_width_mil = std::numeric_limits<double>::infinity();
  stroke.device_pixels_per_mil = 0.1;
  stroke.line_join = LineJoin::MiterOrBevel;
  stroke.dash_style = DashStyle::Custom;
  // Exponents keep their sign when positive: 1e16 is written 1e+16, while 1e-6 stays as it is.
  stroke.dash_values = {1e16, 1e-6};
  // The entries are given as b, then a, and expected as a, then b: the output order does not
  // follow the order of insertion. A default JsonValue is written as null.
  stroke.extensions = JsonMemberMap::from_entries({{"b", core::JsonValue()}, {"a", core::JsonValue::floating(2.5)}});
  EXPECT_EQ(paint_text(Paint{StrokePaint{stroke}}),
            R"({"kind":"stroke","stroke":{"color":"#FF0000","transformed_width_mil":10.0,"realized_width_mil":null,)"
            R"("device_pixels_per_mil":0.1,"minimum_device_width_px":null,"thickened":false,"antialias":false,)"
            R"("line_join":"miter_or_bevel","miter_limit":0.0,"start_cap":"flat","end_cap":"flat","dash_cap":"flat",)"
            R"("dash_style":"custom","dash_values":[1e+16,1e-6],"dash_offset":0.0,"dash_units":"stroke_width_multiple",)"
            R"("extensions":{"a":2.5,"b":null}}})");
  auto arrays = JsonByteVec::growable();
  JsonObjectOut<JsonByteVec> o(arrays);
  // The chain stops at the first call that fails. An absent array becomes null, an empty one [].
  ASSERT_TRUE(o.open() && o.nullable_f64_array("viewport_mil", std::nullopt) && o.f64_array("bounds_mil", {}) && o.close());
  EXPECT_EQ(arrays.bytes(), R"({"viewport_mil":null,"bounds_mil":[]})");
}

TEST(PaintMembers, PaintSourceWritesItsLocatorByForm) {
  // The braces fill members by position, so reordering the members of PaintSource would break this
  // line or change its meaning.
  PaintSource source{"K", PlacementLocator{"B", "I", SchematicObjectKind::Pin, std::nullopt}, SchematicObjectKind::Pin,
                     std::nullopt, std::nullopt, 2, SourceRole::Pin, {}};
  EXPECT_EQ(paint_text(source),
            R"({"source_key":"K","locator":{"kind":"placement","base_source_key":"B","instance_id":"I","record_kind":"pin",)"
            R"("unique_id":null},"record_kind":"pin","unique_id":null,"part_id":null,"display_mode":2,"role":"pin","extensions":{}})");
  // Only the locator is replaced. The source keeps its own record kind, Pin, although the locator
  // now says Wire.
  source.locator = SourceOrdinalLocator{std::nullopt, SchematicObjectKind::Wire, 3};
  EXPECT_NE(paint_text(source).find(R"("locator":{"kind":"source_ordinal","owner_source_key":null,"record_kind":"wire","source_ordinal":3})"),
            std::string::npos);
}

TEST(PaintMembers, ALimitInsideAResourceFailsTheWhole) {
  PaintResource resource;
  resource.data_base64 = std::string(100, 'A');
  // The data member alone takes 116 bytes: 15 up to its opening quote, 100 letters and the closing
  // quote. The constant "kind" and "media_type" members add 36 more, so 120 bytes cannot hold the
  // record whatever the other members contain.
  LimitedJsonBuffer buffer(120);
  EXPECT_FALSE(write_json(buffer, resource));
  // The buffer keeps the reason for the failure, since write_json itself reports just false.
  EXPECT_EQ(buffer.failure(), "JSON byte limit exceeded");
}

}  // namespace
}  // namespace norvex::prepared_graphics::paint_rows
