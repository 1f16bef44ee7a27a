/*
 * Checks the coordinate, strict Location, line value and vertex list functions against small
 * records written as text. Most tests walk a table of cases and print the failing input. Writer
 * tests compare the full text or the number of fields afterwards, so a key that moved, stayed
 * behind or changed its spelling shows up. Refusals are compared by their message, which names the
 * key at fault and thereby fixes the order of the checks.
 */
#include "sch/kind_fields/coordinates.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/kind_fields/vertex_list.hpp"

namespace norvex::sch {
namespace {

using testing::failure_of;
using testing::record;
using testing::text_of;

TEST(CoordField, ReadsWholeAndFractionWithTheStoredWidths) {
  struct Case {
    const char* fields;
    std::int64_t whole;
    std::int64_t fraction;
    bool present;
    double mils;
  };
  // 40000 becomes 40000 - 65536 = -25536, and 70000 becomes 4464, found under an upper-case key.
  // 3000000000 is past the signed 32-bit range, so it reads as 0 instead of being reduced. The
  // last case has a fraction without its whole key: present is false, yet 7 / 10000 = 0.0007 mils
  // still counts.
  const Case cases[] = {
      {"|Location.X=12|Location.X_Frac=50000", 12, 50000, true, 125.0},
      {"|Location.X=-3|Location.X_Frac=-25000", -3, -25000, true, -32.5},
      {"|Location.X=40000", -25536, 0, true, -255360.0},
      {"|LOCATION.X=70000", 4464, 0, true, 44640.0},
      {"|Location.X=3000000000|Location.X_Frac=3000000000", 0, 0, true, 0.0},
      {"|Location.X=ten", 0, 0, true, 0.0},
      {"|Location.X_Frac=7", 0, 7, false, 0.0007},
  };
  for (const Case& c : cases) {
    const CoordRead read = read_coord_field(record(c.fields), "Location", "X");
    EXPECT_EQ(read.whole, c.whole) << c.fields;
    EXPECT_EQ(read.fraction, c.fraction) << c.fields;
    EXPECT_EQ(read.present, c.present) << c.fields;
    EXPECT_DOUBLE_EQ(coord_to_mils({read.whole, read.fraction}), c.mils) << c.fields;
  }
}

TEST(CoordField, ConvertsMilsToWholeAndFraction) {
  struct Case {
    double mils;
    std::int64_t whole;
    std::int64_t fraction;
  };
  // 125.5 has whole part 12, and the 5.5 mils left over times 10000 are 55000. For 1e300 the whole
  // part stops at the largest 64-bit value.
  const Case cases[] = {{125.5, 12, 55000}, {-32.5, -3, -25000}, {125.0, 12, 50000}, {0.0625, 0, 625},
                        {1e300, INT64_MAX, 0}};
  for (const Case& c : cases) {
    const SchCoord coord = coord_from_mils(c.mils);
    EXPECT_EQ(coord.whole, c.whole) << c.mils;
    // Once the whole part has saturated, the remainder is still huge and the fraction saturates
    // too, so the 0 in that row is not compared.
    if (c.whole != INT64_MAX) {
      EXPECT_EQ(coord.fraction, c.fraction) << c.mils;
    }
  }
  EXPECT_EQ(coord_from_mils(std::nan("")), (SchCoord{0, 0}));
}

TEST(CoordField, ChecksTheStoredWidthsXBeforeY) {
  struct Case {
    SchPoint point;
    const char* failure;
  };
  // The first point sits on the edges of both ranges and passes. The third is wrong in the
  // fraction of X and the whole part of Y, and the failure names X, which shows the order.
  const Case cases[] = {
      {{{32767, 2147483647}, {-32768, -2147483648LL}}, "no failure"},
      {{{32768, 0}, {0, 0}}, "Location.X: coordinate whole part must fit a signed 16-bit Param field"},
      {{{0, 2147483648LL}, {40000, 0}}, "Location.X_Frac: coordinate fraction must fit a signed 32-bit Param field"},
      {{{0, 0}, {-32769, 0}}, "Location.Y: coordinate whole part must fit a signed 16-bit Param field"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(check_point_fields("Location", c.point)), c.failure);
}

TEST(CoordField, WritesOnlyChangesAndMovesThemToTheEnd) {
  const RawFields stored = record("|RECORD=13|Corner.X=5|Corner.X_Frac=7|Corner.Y=9|Color=1");
  // Stands for a parsed record with keys in their usual case, compared against the stored fields.
  WriteContext ctx{true, false, &stored};

  RawFields out = stored;
  // Y has no stored fraction, which reads as 0 and equals the value given, so neither coordinate
  // is touched.
  ASSERT_TRUE(write_point_field(ctx, out, "Corner", {{5, 7}, {9, 0}}));
  EXPECT_EQ(text_of(out), text_of(stored));

  // The whole part alone changes from 5 to 6, but the unchanged fraction 7 moves to the end along
  // with it.
  ASSERT_TRUE(write_coord_field(ctx, out, "Corner", "X", 6, 7));
  EXPECT_EQ(text_of(out), "|RECORD=13|Corner.Y=9|Color=1|Corner.X=6|Corner.X_Frac=7");

  // Each step starts again from the stored fields, since the writer compares with ctx.stored and
  // not with what out holds by then.
  out = stored;
  ASSERT_TRUE(write_coord_field(ctx, out, "Corner", "X", 0, 0));
  EXPECT_EQ(text_of(out), "|RECORD=13|Corner.Y=9|Color=1");

  ctx.upper_case_keys = true;
  out = stored;
  // Y keeps its whole part 9 and gains a fraction, so both its keys are written anew in upper
  // case; the untouched Corner.X keys keep their spelling.
  ASSERT_TRUE(write_coord_field(ctx, out, "Corner", "Y", 9, 3));
  EXPECT_EQ(text_of(out), "|RECORD=13|Corner.X=5|Corner.X_Frac=7|Color=1|CORNER.Y=9|CORNER.Y_FRAC=3");
}

TEST(CoordField, RefusesToWriteCoordinatesThatDoNotFit) {
  const RawFields stored = record("|RECORD=13");
  const WriteContext ctx{true, false, &stored};
  RawFields out = stored;
  EXPECT_EQ(failure_of(write_coord_field(ctx, out, "Corner", "X", 40000, 0)),
            "Corner.X: coordinate whole part must fit a signed 16-bit Param field");
  // An empty component names the keys Radius and Radius_Frac, without a dot. The whole part 1
  // fits, so the check gets as far as the fraction.
  EXPECT_EQ(failure_of(write_coord_field(ctx, out, "Radius", "", 1, 1LL << 40)),
            "Radius_Frac: coordinate fraction must fit a signed 32-bit Param field");
  EXPECT_EQ(text_of(out), "|RECORD=13");
}

TEST(StrictLocation, ReadsFullValuesAndRefusesText) {
  auto read = parse_location_fields(record("|Location.X=40000|Location.Y_Frac=-5"));
  ASSERT_TRUE(read);
  // 40000 is kept in full here, where read_point_field would give -25536.
  EXPECT_EQ(read->location, (SchPoint{{40000, 0}, {0, -5}}));
  EXPECT_TRUE(read->present[0]);
  EXPECT_FALSE(read->present[1]);
  auto bad = parse_location_fields(record("|Location.Y=x"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().structured(),
            R"(InvalidValue { operation: "parse-record-metadata", field: "Location.Y", reason: "expected a signed integer" })");

  // A present zero stays written as "0"; a changed part is set; a zeroed part is removed.
  RawFields out = record("|Location.X=0|Location.Y=4");
  // X goes from a stored 0 to 3 and is set in place; Y goes from 4 to 0 and is removed. Both
  // fractions are absent and zero before and after, so no key appears for them.
  write_location_fields(out, {{3, 0}, {0, 0}}, {{0, 0}, {4, 0}}, {true, false, true, false}, false);
  EXPECT_EQ(text_of(out), "|Location.X=3");
}

TEST(LineValues, ReadsWidthStyleAndShapeSize) {
  struct Case {
    const char* fields;
    const char* failure;
    std::int64_t width;
  };
  // Text that is no number reads as width 0, but a number just outside 0 to 3 on either side is a
  // failure.
  const Case cases[] = {{"|LineWidth=3", "no failure", 3},
                        {"|LineWidth=x", "no failure", 0},
                        {"|LineWidth=4", "LineWidth: line width must be 0..=3", 0},
                        {"|LineWidth=-1", "LineWidth: line width must be 0..=3", 0}};
  for (const Case& c : cases) {
    auto width = parse_line_width(record(c.fields));
    EXPECT_EQ(failure_of(width), c.failure) << c.fields;
    // A failed read holds no width, so the last column of those rows is not used.
    if (width) {
      EXPECT_EQ(width->width, c.width) << c.fields;
    }
  }
  EXPECT_EQ(check_line_shape_size(7), 0);
  EXPECT_EQ(check_line_shape_size(-1), 0);
  EXPECT_EQ(check_line_shape_size(2), 2);
}

TEST(LineValues, WritesStyleThreeOnlyToTheExtendedKey) {
  const RawFields stored = record("|RECORD=6|LineStyleExt=3|Color=1");
  const WriteContext ctx{true, false, &stored};
  struct Case {
    std::int64_t style;
    const char* written;
  };
  // Style 3 equals the larger of the absent LineStyle and the stored LineStyleExt, so the record
  // stays as it is. Style 2 removes the old key and appends both keys after Color, and style 0
  // leaves neither.
  const Case cases[] = {{3, "|RECORD=6|LineStyleExt=3|Color=1"},
                        {2, "|RECORD=6|Color=1|LineStyle=2|LineStyleExt=2"},
                        {0, "|RECORD=6|Color=1"}};
  for (const Case& c : cases) {
    RawFields out = stored;
    ASSERT_TRUE(write_line_style(ctx, out, c.style, false));
    EXPECT_EQ(text_of(out), c.written) << c.style;
  }
}

TEST(VertexList, ReadsCountedVerticesAndChecksTheCounts) {
  // Two plain vertices and one extra make three. Extra keys go on counting after the plain ones,
  // so the third vertex is EX3 and EY3, and EX1 names nothing because vertex 1 is plain. The
  // missing Y2 reads as 0.
  auto three = parse_vertex_list(record("|LocationCount=2|ExtraLocationCount=1|X1=1|Y1=2|X2=3|EX1=9|EX3=5|EY3=6"));
  ASSERT_TRUE(three);
  EXPECT_EQ(*three, (VertexList{{{1, 0}, {2, 0}}, {{3, 0}, {0, 0}}, {{5, 0}, {6, 0}}}));

  struct Case {
    const char* fields;
    const char* failure;
  };
  // Each count may reach 32767 and both together 32817: 32767 + 50 is just accepted and 32767 + 51
  // is refused.
  const Case cases[] = {
      {"|LocationCount=-1", "LocationCount: vertex count must be 0..=32767"},
      {"|LocationCount=32768", "LocationCount: vertex count must be 0..=32767"},
      {"|ExtraLocationCount=40000", "ExtraLocationCount: vertex count must be 0..=32767"},
      {"|LocationCount=32767|ExtraLocationCount=51", "LocationCount: combined vertex count must be 0..=32817"},
      {"|LocationCount=32767|ExtraLocationCount=50", "no failure"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(parse_vertex_list(record(c.fields))), c.failure) << c.fields;
}

TEST(VertexList, ReadsEachVertexFromTheKeysThatNameIt) {
  // Keys in any order and ASCII case name their vertex; numbers with leading zeros, numbers past
  // the count, plain keys of extra vertices, twins and look-alike keys name none.
  struct Case {
    const char* fields;
    VertexList vertices;
  };
  // In the third case 2147483648 is one past the signed 32-bit range and reads as 0, while
  // -2147483648 still fits. Vertex 2 is an extra one there, so ex2 counts and Y2 does not. In the
  // last case there is no plain count, so vertex 1 itself is extra and X1 is ignored.
  const Case cases[] = {
      {"|LocationCount=2|y2_frac=7|x1=1|Y1=2|X2_FRAC=-3|X2=40000",
       {{{1, 0}, {2, 0}}, {{-25536, -3}, {0, 7}}}},
      {"|LocationCount=1|X01=5|X0=5|X2=5|%UTF8%Y1=5|XY1=5|X1_Fracs=5|X1Frac=5|EX1=5", {{{0, 0}, {0, 0}}}},
      {"|LocationCount=1|ExtraLocationCount=1|X1=a|Y1=2147483648|X1_Frac=2147483648|ex2=4|EY2_Frac=-2147483648|Y2=9",
       {{{0, 0}, {0, 0}}, {{4, 0}, {0, -2147483648LL}}}},
      {"|X1=1|ExtraLocationCount=1|EX1=3", {{{3, 0}, {0, 0}}}},
  };
  for (const Case& c : cases) {
    const RawFields fields = record(c.fields);
    auto vertices = parse_vertex_list(fields);
    ASSERT_TRUE(vertices) << c.fields;
    EXPECT_EQ(*vertices, c.vertices) << c.fields;
    // The same as reading each vertex by its keys.
    const std::int64_t plain = read_integer_or_zero(fields, "LocationCount");
    for (std::size_t i = 1; i <= vertices->size(); ++i) {
      EXPECT_EQ((*vertices)[i - 1], read_vertex(plain, fields, i)) << c.fields << " vertex " << i;
    }
  }
}

TEST(VertexList, FlagsStoredPartsThatDoNotFit) {
  // Vertex 1 has a whole part too wide for 16 bits and vertex 2 a fraction that is not a number.
  // Vertex 3 sits on the edges of both ranges and is not flagged.
  const RawFields fields = record("|X1=40000|Y2=1|Y2_Frac=x|EX51=1|X3=-32768|X3_Frac=2147483647");
  EXPECT_TRUE(vertex_has_invalid_parts(fields, 1));
  EXPECT_TRUE(vertex_has_invalid_parts(fields, 2));
  EXPECT_FALSE(vertex_has_invalid_parts(fields, 3));
  EXPECT_FALSE(vertex_has_invalid_parts(fields, 51));
}

// Vertex i gets x = i and y = 1, so a value tells which vertex it belongs to. Wholes are nonzero
// and fractions zero, so each vertex adds exactly two fields, which the size checks below rely on.
VertexList numbered_vertices(std::size_t n) {
  VertexList vertices;
  for (std::size_t i = 1; i <= n; ++i) vertices.push_back({{static_cast<std::int64_t>(i), 0}, {1, 0}});
  return vertices;
}

TEST(VertexList, WritesTheFirstFiftyUnderPlainKeysAndTheRestUnderExtraKeys) {
  RawFields out = record("|RECORD=6");
  ASSERT_TRUE(write_vertex_list(false, false, out, numbered_vertices(51), 0, true, false));
  EXPECT_EQ(out.get("LocationCount"), "50");
  EXPECT_EQ(out.get("ExtraLocationCount"), "1");
  EXPECT_EQ(out.get("X50"), "50");
  EXPECT_EQ(out.get("EX51"), "51");
  EXPECT_EQ(out.get("EY51"), "1");
  EXPECT_FALSE(out.contains("X51"));
  // RECORD, the two counts, and an X and a Y for each of the 51 vertices; any stray fraction key
  // would raise the number.
  EXPECT_EQ(out.size(), 1u + 2u + 51u * 2u);
}

TEST(VertexList, ShorteningRemovesTheKeysOfDroppedVertices) {
  RawFields out = record("|RECORD=6");
  ASSERT_TRUE(write_vertex_list(false, false, out, numbered_vertices(60), 0, true, false));
  // The vertices have no fractions, so this key is put in by hand to check that shortening removes
  // fraction keys as well.
  out.set("EX55_Frac", "3");
  // The 60 is the number of vertices out held before this call.
  ASSERT_TRUE(write_vertex_list(true, false, out, numbered_vertices(40), 60, true, false));
  EXPECT_EQ(out.get("LocationCount"), "40");
  for (const char* gone : {"ExtraLocationCount", "X41", "Y50", "EX51", "EY60", "EX55_Frac"}) {
    EXPECT_FALSE(out.contains(gone)) << gone;
  }
  // RECORD, LocationCount and 80 vertex fields: with 40 vertices there are no extra ones, so their
  // count is gone too.
  EXPECT_EQ(out.size(), 1u + 1u + 40u * 2u);
}

TEST(VertexList, RewritesALongPlainListUnderTheWritersKeys) {
  std::string text = "|RECORD=6|LocationCount=60";
  for (int i = 1; i <= 60; ++i) text += "|X" + std::to_string(i) + "=" + std::to_string(i) + "|Y" + std::to_string(i) + "=1";
  RawFields out = record(text);
  VertexList vertices = numbered_vertices(60);
  // Gives the first vertex a fraction it did not have, so the list differs from the stored one and
  // a new key has to be written.
  vertices[0].x.fraction = 5;
  ASSERT_TRUE(write_vertex_list(true, true, out, vertices, 60, true, false));
  EXPECT_EQ(out.get("LocationCount"), "50");
  EXPECT_EQ(out.get("ExtraLocationCount"), "10");
  EXPECT_EQ(out.get("EX60"), "60");
  EXPECT_EQ(out.get("X60"), "60");  // stale plain keys above 50 stay; readers ignore them
  // With the second argument true the new fraction key is stored in upper case, though it is still
  // found by its usual spelling.
  EXPECT_EQ(out.stored_key("X1_Frac"), "X1_FRAC");
}

TEST(VertexList, DropsZeroWholesWhenAsked) {
  RawFields kept = record("|RECORD=5");
  ASSERT_TRUE(write_vertex_list(false, false, kept, {{{0, 0}, {40, 0}}}, 0, true, false));
  EXPECT_EQ(text_of(kept), "|RECORD=5|LocationCount=1|X1=0|Y1=40");
  RawFields dropped = record("|RECORD=7");
  // The last argument decides whether a zero whole part is left out. The count stays 1, so the
  // absent X1 still reads back as 0.
  ASSERT_TRUE(write_vertex_list(false, false, dropped, {{{0, 0}, {40, 0}}}, 0, true, true));
  EXPECT_EQ(text_of(dropped), "|RECORD=7|LocationCount=1|Y1=40");
}

TEST(VertexList, RefusesVerticesThatDoNotFit) {
  RawFields out = record("|RECORD=6");
  // The first vertex fits and the second does not; the key in the message carries the vertex
  // number.
  EXPECT_EQ(failure_of(write_vertex_list(true, false, out, {{{1, 0}, {1, 0}}, {{1, 0}, {32768, 0}}}, 0, true, false)),
            "Y2: coordinate whole part must fit a signed 16-bit Param field");
  EXPECT_EQ(failure_of(write_vertex_list(true, false, out, numbered_vertices(kMaxCanonicalVertexTotal + 1), 0, true,
                                         false)),
            "LocationCount: combined vertex count must be 0..=32817");
  // Neither refusal left a count or a vertex behind, not even the valid first vertex, so checking
  // comes before writing.
  EXPECT_EQ(text_of(out), "|RECORD=6");
}

TEST(VertexList, ConvertsToMils) {
  // 12 × 10 + 50000 / 10000 = 125, and -3 × 10 - 25000 / 10000 = -32.5.
  const auto mils = path_vertices_mils({{{12, 50000}, {12, 50000}}, {{-3, -25000}, {0, 0}}});
  ASSERT_EQ(mils.size(), 2u);
  EXPECT_EQ(mils[0], (std::pair<double, double>{125.0, 125.0}));
  EXPECT_EQ(mils[1], (std::pair<double, double>{-32.5, 0.0}));
}

}  // namespace
}  // namespace norvex::sch
