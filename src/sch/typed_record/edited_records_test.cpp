/*
 * Parses single records from text, edits their typed fields and compares the text written
 * afterwards. The expectations pin three things for each kind: how stored values are read, which
 * stored keys survive when nothing changed, and where and in what spelling a changed key is
 * written. Many tests keep a reference into the parsed record and edit it step by step, so later
 * expectations build on earlier edits. Copies are used to show that an edit to one record does not
 * reach another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/testing_expected.hpp"
#include "sch/kind_fields/field_test_support.hpp"
#include "sch/components/harness_bundle.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {
namespace {

using testing::failure_of;
using testing::record;
using testing::text_of;
using V = SchRecordVariant;

// A record that does not parse fails the test with its text as context, so callers can use the
// result directly.
SchRecord parsed(std::string_view text) { return norvex::testing::value_or_fail(parse_schematic_record(record(text)), text); }

// A refused write comes back as text starting with "failed: ", so successes and refusals are
// compared in the same way.
std::string written(const SchRecord& r) {
  auto fields = serialize_schematic_record(r);
  return fields ? text_of(*fields) : "failed: " + testing::invalid_value_text(fields.error());
}

TEST(EditedShapes, ChangedStylesMoveToTheEndAndFixedKeysGo) {
  SchRecord line = parsed("|RECORD=13|LineStyle=2|LineStyleExt=3|AreaColor=5|Color=1");
  // LineStyleExt takes precedence over LineStyle, giving 3 rather than 2. The area colour reads as
  // the fixed 12632256 whatever is stored, yet the stored 5 is still written back.
  EXPECT_EQ(line.get_if<V::Line>()->line_style, 3);
  EXPECT_EQ(line.get_if<V::Line>()->graphical.area_color.value, 12632256u);
  EXPECT_EQ(written(line), "|RECORD=13|LineStyle=2|LineStyleExt=3|AreaColor=5|Color=1");
  // One field stands behind two keys. Changing it removes both from their places and appends both
  // with the new value.
  line.get_if<V::Line>()->line_style = 1;
  EXPECT_EQ(written(line), "|RECORD=13|AreaColor=5|Color=1|LineStyle=1|LineStyleExt=1");

  // Keys a kind does not write are dropped even without an edit: here the ellipse loses its zero
  // OwnerIndex and its LineStyle. The next three lines pin the same for other kinds, including the
  // UniqueID of records 9 and 3.
  EXPECT_EQ(written(parsed("|RECORD=8|OwnerIndex=0|Radius=2|LineStyle=1")), "|RECORD=8|Radius=2");
  EXPECT_EQ(written(parsed("|RECORD=10|LineStyle=1|Transparent=T|IsSolid=T")), "|RECORD=10|IsSolid=T");
  EXPECT_EQ(written(parsed("|RECORD=9|UniqueID=ABCDEFGH|%UTF8%UniqueID=ABCDEFGH|Radius=2")), "|RECORD=9|Radius=2");
  EXPECT_EQ(written(parsed("|RECORD=3|AreaColor=1|UniqueID=ABCDEFGH|IsMirrored=T|Symbol=2")), "|RECORD=3|Symbol=2");
}

TEST(EditedShapes, UpperCaseRecordsGetUpperCaseKeys) {
  // Both records hold the same keys, but record 11 gains LINEWIDTH and record 12 gains LineWidth.
  // The spelling of a new key thus depends on the kind as well as on the keys already stored.
  SchRecord elliptical = parsed("|RECORD=11|RADIUS=10|Color=1");
  elliptical.get_if<V::EllipticalArc>()->line_width = 2;
  EXPECT_EQ(written(elliptical), "|RECORD=11|RADIUS=10|Color=1|LINEWIDTH=2");
  SchRecord arc = parsed("|RECORD=12|RADIUS=10|Color=1");
  arc.get_if<V::Arc>()->line_width = 2;
  EXPECT_EQ(written(arc), "|RECORD=12|RADIUS=10|Color=1|LineWidth=2");
  // Angles are written with three decimals, 12.5 as 12.500. EndAngle comes out before LineWidth
  // although it was edited later: the kind's order decides, not the order of the edits.
  arc.get_if<V::Arc>()->end_angle.value = 12.5;
  EXPECT_EQ(written(arc), "|RECORD=12|RADIUS=10|Color=1|EndAngle=12.500|LineWidth=2");
}

// Every plain field of the shapes edited at once: each changed key leaves its stored place and is
// written again at the end, in the kind's writing order, under the record's spelling of keys; a
// value edited to zero or false is written by absence.
TEST(EditedShapes, EveryPlainFieldWritesItsOwnKeyInWritingOrder) {
  struct Case {
    const char* stored;
    void (*edit)(SchRecord&);
    const char* written;
  };
  const Case cases[] = {
      {"|RECORD=8|Radius=10|SecondaryRadius=3|LineWidth=1|IsSolid=T|Color=1",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::Ellipse>();
         e.radius.whole = 20;
         // Only the fraction changes, but a coordinate is written as a pair: SecondaryRadius=3
         // leaves its place and returns at the end beside the new SecondaryRadius_Frac=7.
         e.secondary_radius.fraction = 7;
         e.line_width = 2;
         e.is_solid = false;
         e.transparent = true;
       },
       "|RECORD=8|Color=1|Radius=20|SecondaryRadius=3|SecondaryRadius_Frac=7|LineWidth=2|Transparent=T"},
      {"|RECORD=10|LOCATION.X=0|CORNER.X=50|CORNERXRADIUS=20|LINEWIDTH=1|ISSOLID=T",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::RoundRectangle>();
         e.corner.x.whole = 60;
         // This radius had no stored key and gains one in upper case like the rest of the record.
         // CORNERXRADIUS was not edited and stays where it was.
         e.corner_y_radius.whole = 5;
         e.line_width = 0;
         e.is_solid = false;
       },
       "|RECORD=10|LOCATION.X=0|CORNERXRADIUS=20|CORNER.X=60|CORNERYRADIUS=5"},
      {"|RECORD=9|LOCATION.X=5|RADIUS=10|STARTANGLE=30|LINEWIDTH=1|COLOR=1",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::PieChart>();
         e.radius.whole = 11;
         // Whole angles get decimals too: 45 is written as 45.000 and 90.5 as 90.500.
         e.start_angle.value = 45;
         e.end_angle.value = 90.5;
         e.line_width = 3;
         e.is_solid = true;
       },
       "|RECORD=9|LOCATION.X=5|COLOR=1|RADIUS=11|STARTANGLE=45.000|ENDANGLE=90.500|LINEWIDTH=3|ISSOLID=T"},
      {"|RECORD=3|Location.X=10|Symbol=5|ScaleFactor=6|Color=128|Mirror=F",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::IeeeSymbol>();
         e.symbol = 7;
         e.orientation = 2;
         // The stored Mirror=F is removed and Mirror=T is written at the end in writing order, so
         // the record never holds the key twice.
         e.mirror = true;
         e.line_width = 1;
         e.scale_factor.fraction = 50;
       },
       "|RECORD=3|Location.X=10|Color=128|Symbol=7|Orientation=2|Mirror=T|LineWidth=1|ScaleFactor=6|ScaleFactor_Frac=50"},
      {"|RECORD=6|LineWidth=2|LineStyle=1|StartLineShape=6|LineShapeSize=3|Color=0|LocationCount=2|X1=1|Y1=0|X2=5|Y2=2",
       [](SchRecord& r) {
         // LineStyle is left alone and so keeps its place before Color, while the edited keys move
         // behind the vertices.
         auto& e = *r.get_if<V::Polyline>();
         e.line_width = 1;
         e.start_line_shape = 2;
         e.end_line_shape = 3;
         e.line_shape_size = 1;
       },
       "|RECORD=6|LineStyle=1|Color=0|LocationCount=2|X1=1|Y1=0|X2=5|Y2=2|LineWidth=1|StartLineShape=2|EndLineShape=3|"
       "LineShapeSize=1"},
      {"|RECORD=7|LineWidth=3|IsSolid=T|Transparent=F|LocationCount=1|X1=1|Y1=1",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::Polygon>();
         // Zero is written by absence, so LineWidth=3 disappears and nothing replaces it.
         e.line_width = 0;
         e.transparent = true;
       },
       "|RECORD=7|IsSolid=T|LocationCount=1|X1=1|Y1=1|Transparent=T"},
      {"|RECORD=37|Location.X=10|Corner.X=20|Corner.Y=30|LineWidth=1|Color=8388608",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::BusEntry>();
         // Corner.X moves to the end with its new fraction; Corner.Y belongs to the same point but
         // is tracked by itself and stays.
         e.corner.x.fraction = 5;
         e.line_width = 2;
       },
       "|RECORD=37|Location.X=10|Corner.Y=30|Color=8388608|Corner.X=20|Corner.X_Frac=5|LineWidth=2"},
      {"|RECORD=28|Location.X=10|Corner.X=100|Corner.Y=50|Color=0|IsSolid=T|Alignment=1|WordWrap=T|Text=a|UniqueID=TEXTFRAM",
       [](SchRecord& r) {
         auto& e = *r.get_if<V::TextFrame>();
         e.corner.y.whole = 60;
         e.alignment = 2;
         // The cleared WordWrap and IsSolid vanish, while the newly set ClipToRect and ShowBorder
         // appear between Alignment and LineWidth.
         e.word_wrap = false;
         e.clip_to_rect = true;
         e.show_border = true;
         e.is_solid = false;
         e.line_width = 2;
       },
       "|RECORD=28|Location.X=10|Corner.X=100|Color=0|Text=a|UniqueID=TEXTFRAM|Corner.Y=60|Alignment=2|ClipToRect=T|"
       "ShowBorder=T|LineWidth=2"},
  };
  for (const Case& c : cases) {
    // Each case parses a fresh record, so no edit carries over to the next.
    SchRecord r = parsed(c.stored);
    c.edit(r);
    EXPECT_EQ(written(r), c.written) << c.stored;
  }
}

// A coordinate is present by its whole key in the arcs and the symbol's scale, by either of its
// keys in the other shapes.
TEST(EditedShapes, CoordinatesArePresentByEachKindsRule) {
  EXPECT_TRUE(parsed("|RECORD=8|SecondaryRadius_Frac=5").get_if<V::Ellipse>()->secondary_radius_present);
  EXPECT_TRUE(parsed("|RECORD=9|Radius_Frac=5").get_if<V::PieChart>()->radius_present);
  EXPECT_TRUE(parsed("|RECORD=10|CornerYRadius_Frac=5").get_if<V::RoundRectangle>()->corner_y_radius_present);
  EXPECT_FALSE(parsed("|RECORD=12|Radius_Frac=5").get_if<V::Arc>()->radius_present);
  EXPECT_FALSE(parsed("|RECORD=11|SecondaryRadius_Frac=5").get_if<V::EllipticalArc>()->secondary_radius_present);
  EXPECT_FALSE(parsed("|RECORD=3|ScaleFactor_Frac=5").get_if<V::IeeeSymbol>()->scale_factor_present);
  // With the whole key stored the same field counts as present, so it is the lone fraction that
  // the line above leaves out.
  EXPECT_TRUE(parsed("|RECORD=3|ScaleFactor=1").get_if<V::IeeeSymbol>()->scale_factor_present);
}

// The typed fields are wider than the stored ones, so an unfit value can be assigned and is
// refused only on writing. 40000 is above 32767, -40000 is below -32768, and 1 shifted by 33 does
// not fit 32 signed bits. The message names the exact key, with _Frac when the fraction is at
// fault.
TEST(EditedShapes, EditedCoordinatesThatDoNotFitAreRefused) {
  SchRecord line = parsed("|RECORD=13|Corner.X=5");
  line.get_if<V::Line>()->corner.x.whole = 40000;
  EXPECT_EQ(written(line), "failed: Corner.X: coordinate whole part must fit a signed 16-bit Param field");
  SchRecord rectangle = parsed("|RECORD=14|Location.X=5");
  rectangle.get_if<V::Rectangle>()->graphical.location.y.fraction = 1LL << 33;
  EXPECT_EQ(written(rectangle), "failed: Location.Y_Frac: coordinate fraction must fit a signed 32-bit Param field");
  SchRecord frame = parsed("|RECORD=28|TextMargin=3");
  frame.get_if<V::TextFrame>()->text_margin.whole = -40000;
  EXPECT_EQ(written(frame), "failed: TextMargin: coordinate whole part must fit a signed 16-bit Param field");
}

TEST(EditedVertexShapes, ShapesAndStylesFollowTheirRules) {
  // Two stored numbers are not taken as they stand: the line shape 9 and the shape size 5 both
  // read as 0. The line style 3 is accepted.
  const SchRecord polyline = parsed("|RECORD=6|StartLineShape=9|LineShapeSize=5|LineStyle=3");
  EXPECT_EQ(polyline.get_if<V::Polyline>()->start_line_shape, 0);
  EXPECT_EQ(polyline.get_if<V::Polyline>()->line_shape_size, 0);
  EXPECT_EQ(polyline.get_if<V::Polyline>()->line_style, 3);

  SchRecord restyled = parsed("|RECORD=6|LineStyle=1|Color=1");
  // Style 3 replaces LineStyle=1 by LineStyleExt=3 alone.
  restyled.get_if<V::Polyline>()->line_style = 3;
  EXPECT_EQ(written(restyled), "|RECORD=6|Color=1|LineStyleExt=3");
}

TEST(EditedVertexShapes, InvalidStoredVerticesStayUntilReplaced) {
  // X3=40000 does not fit a signed 16-bit coordinate. It is written back as long as nobody
  // replaces the vertices, so opening and saving a record does not fail on it.
  SchRecord polygon = parsed("|RECORD=7|LocationCount=3|X1=1|Y1=1|X2=2|Y2=2|X3=40000|Y3=3");
  EXPECT_EQ(written(polygon), "|RECORD=7|LocationCount=3|X1=1|Y1=1|X2=2|Y2=2|X3=40000|Y3=3");
  VertexShapeCommon& shape = polygon.get_if<V::Polygon>()->shape;
  // Vertices are given in mils, ten to a coordinate unit, so 400000 becomes 40000 and is refused.
  // The check comes before any change: the shape still has its three vertices.
  EXPECT_EQ(failure_of(set_vertices_from_mils(shape, {{10, 10}, {400000, 0}})),
            "Points.X: coordinate whole part must fit a signed 16-bit Param field");
  EXPECT_EQ(shape.vertices.size(), 3u);
  ASSERT_TRUE(set_vertices_from_mils(shape, {{125.5, -32.5}}));
  // 125.5 mils are 12.55 units, stored as 12 and 55000 hundred-thousandths. A negative value is
  // cut toward zero and both parts carry the sign: -32.5 mils become -3 and -25000.
  EXPECT_EQ(shape.vertices[0], (SchPoint{{12, 55000}, {-3, -25000}}));
  EXPECT_EQ(written(polygon), "|RECORD=7|LocationCount=1|X1=12|Y1=-3|X1_Frac=55000|Y1_Frac=-25000");

  // With no vertices left the count key goes too, rather than being written as zero.
  ASSERT_TRUE(set_vertices_from_mils(shape, {}));
  EXPECT_EQ(written(polygon), "|RECORD=7");
}

TEST(EditedVertexShapes, AReplacedCurveWritesItsZeroCoordinates) {
  // X2 is absent and reads as zero. Written without an edit, the record stays without it.
  SchRecord bezier = parsed("|RECORD=5|LOCATIONCOUNT=2|X1=-2|Y1=13|Y2=10");
  EXPECT_EQ(written(bezier), "|RECORD=5|LOCATIONCOUNT=2|X1=-2|Y1=13|Y2=10");
  // In units these are the points already read, (-2, 13) and (0, 10). Setting them still counts as
  // a replacement, so X2=0 is now written out, while the keys that were stored keep their places
  // and values.
  ASSERT_TRUE(set_vertices_from_mils(bezier.get_if<V::Bezier>()->shape, {{-20, 130}, {0, 100}}));
  EXPECT_EQ(written(bezier), "|RECORD=5|LOCATIONCOUNT=2|X1=-2|Y1=13|Y2=10|X2=0");
}

TEST(EditedVertexShapes, ALongPolylineShrinksInOnePass) {
  // 50 and 32767 add up to 32817 vertices, the highest count accepted. From vertex 51 on, the keys
  // carry the prefix E and the numbering simply continues, as in EX51.
  std::string text = "|RECORD=6|LocationCount=50|ExtraLocationCount=32767";
  for (int i = 1; i <= 32817; ++i) {
    const std::string prefix = i > 50 ? "E" : "";
    text += "|" + prefix + "X" + std::to_string(i) + "=" + std::to_string(i % 1000) + "|" + prefix + "Y" +
            std::to_string(i) + "=1|" + prefix + "X" + std::to_string(i) + "_Frac=7";
  }
  SchRecord polyline = parsed(text);
  VertexShapeCommon& shape = polyline.get_if<V::Polyline>()->shape;
  ASSERT_EQ(shape.vertices.size(), 32817u);
  // Everything beyond two vertices must go: the E keys, the extra count and also the fractions
  // stored for the first two, since 10 and 20 mils are whole units.
  ASSERT_TRUE(set_vertices_from_mils(shape, {{10, 10}, {20, 20}}));
  EXPECT_EQ(written(polyline), "|RECORD=6|LocationCount=2|X1=1|Y1=1|X2=2|Y2=2");
}

TEST(EditedTextFrames, TextIsDecodedAndRewrittenWhereItWasStored) {
  SchRecord frame = parsed("|RECORD=28|Text=one~1t~2o ~~|%UTF8%Text=one~1t~2\xC3\xB6 ~~|FontID=70000");
  TextFrameRecord& r = *frame.get_if<V::TextFrame>();
  // The twin wins over the plain key, and its escapes are decoded: ~1 is a line break, ~2 a
  // vertical bar and ~~ a tilde.
  EXPECT_EQ(r.text, "one\nt|\xC3\xB6 ~");
  // The UTF-16 form has a carriage return and a line feed where the UTF-8 form has only the line
  // feed.
  EXPECT_EQ(r.text_utf16, (std::u16string{u'o', u'n', u'e', u'\r', u'\n', u't', u'|', 0xF6, u' ', u'~'}));
  // Font ids are reduced to 16 bits: 70000 - 65536 = 4464. The stored 70000 is nevertheless what
  // gets written below.
  EXPECT_EQ(r.font_id, 4464);
  r.text = "new\nline";
  // A text frame puts the edited text under the twin, escaped again and moved to the end. The
  // plain Text keeps its stored value.
  EXPECT_EQ(written(frame), "|RECORD=28|Text=one~1t~2o ~~|FontID=70000|%UTF8%Text=new~1line");

  SchRecord note = parsed("|RECORD=209|Text=a|%UTF8%Text=\xC3\xA4|Author=x");
  note.get_if<V::Note>()->text.value = "b|c";
  // A note does it the other way round: the edited text takes the place of the plain key and the
  // twin is dropped.
  EXPECT_EQ(written(note), "|RECORD=209|Text=b~2c|Author=x");
}

TEST(EditedTextFrames, MarginsFollowEachKindsDefaults) {
  struct Case {
    const char* fields;
    SchCoord margin;
    std::int32_t total;
  };
  // The total counts hundred-thousandths of a unit. A stored whole of 3 gives 300000, without the
  // 5 that the margin itself shows as its fraction; with neither key stored the total is 5. A note
  // reads an explicit zero margin as its default of 5 units. The last case wraps around: 30000 x
  // 100000 = 3000000000, less 4294967296, is -1294967296.
  const Case cases[] = {
      {"|RECORD=28|TextMargin=3", {3, 5}, 300000},
      {"|RECORD=28", {0, 5}, 5},
      {"|RECORD=209", {5, 0}, 500000},
      {"|RECORD=209|TextMargin=0|TextMargin_Frac=0", {5, 0}, 500000},
      {"|RECORD=209|TextMargin=30000", {30000, 0}, -1294967296},
  };
  for (const Case& c : cases) {
    const SchRecord r = parsed(c.fields);
    if (const auto* frame = r.get_if<V::TextFrame>()) {
      EXPECT_EQ(frame->text_margin, c.margin) << c.fields;
      EXPECT_EQ(frame->text_margin_total, c.total) << c.fields;
    } else {
      EXPECT_EQ(r.get_if<V::Note>()->text_margin, c.margin) << c.fields;
      EXPECT_EQ(r.get_if<V::Note>()->text_margin_total, c.total) << c.fields;
    }
  }
}

TEST(EditedTextFrames, NotesKeepWhatTheDrawingIgnores) {
  SchRecord note = parsed("|RECORD=209|ShowBorder=F|LineWidth=2|Collapsed=T");
  const NoteRecord& r = *note.get_if<V::Note>();
  // The stored ShowBorder=F and LineWidth=2 are not reflected in the typed fields, and the record
  // must still write them back.
  EXPECT_TRUE(r.show_border.value);
  EXPECT_TRUE(r.is_solid.value);
  EXPECT_EQ(r.line_width, 0);
  EXPECT_EQ(written(note), "|RECORD=209|ShowBorder=F|LineWidth=2|Collapsed=T");
  note.get_if<V::Note>()->collapsed.value = false;
  // Unlike the flags of the plain shapes, a cleared Collapsed is written as F in its place, not
  // left out.
  EXPECT_EQ(written(note), "|RECORD=209|ShowBorder=F|LineWidth=2|Collapsed=F");
}

TEST(EditedWires, VerticesWithoutCountsAreScannedUpToTheFirstGap) {
  struct Case {
    const char* fields;
    std::size_t count;
  };
  // A count of zero is treated like no count and the keys are scanned. A count of 2 is believed
  // even though only one vertex is stored. In the last case X2 is missing, so the scan stops there
  // and X3 is not read.
  const Case cases[] = {{"|RECORD=27|X1=10|Y1=20|X2=30|Y2=20", 2},
                        {"|RECORD=27|LocationCount=0|X1=10|Y1=20", 1},
                        {"|RECORD=27|LocationCount=2|X1=10|Y1=20", 2},
                        {"|RECORD=27|X1=1|Y1=1|X3=3|Y3=3", 1}};
  for (const Case& c : cases) EXPECT_EQ(parsed(c.fields).get_if<V::Wire>()->vertices.size(), c.count) << c.fields;

  std::string long_wire = "|RECORD=27";
  // Each vertex has only an X key, which is enough for the scan to go on. One vertex over the
  // limit makes the whole record fail to parse.
  for (int i = 1; i <= 32818; ++i) long_wire += "|X" + std::to_string(i) + "=1";
  EXPECT_EQ(failure_of(parse_schematic_record(record(long_wire))),
            "LocationCount: combined vertex count must be 0..=32817");
  // Cuts the text at its last bar, which removes exactly the key of vertex 32818 and brings the
  // path down to the limit.
  long_wire.resize(long_wire.rfind('|'));
  EXPECT_EQ(parse_schematic_record(record(long_wire))->get_if<V::Wire>()->vertices.size(), 32817u);
}

TEST(EditedWires, ScannedWiresGainCountsOnlyWhenEdited) {
  SchRecord wire = parsed("|RECORD=27|X1=40000|Y1=20|X2=30|Y2=20|Location.X=5");
  // A scanned path keeps 40000 as it was stored. Location.X, on the other hand, is not written for
  // a wire even when nothing was edited.
  EXPECT_EQ(wire.get_if<V::Wire>()->vertices[0].x.whole, 40000);
  EXPECT_EQ(written(wire), "|RECORD=27|X1=40000|Y1=20|X2=30|Y2=20");
  // The edit touches the second vertex, but an edited path is checked as a whole, so the first
  // vertex is now refused.
  wire.get_if<V::Wire>()->vertices[1].x.whole = 31;
  EXPECT_EQ(written(wire), "failed: X1: coordinate whole part must fit a signed 16-bit Param field");
  wire.get_if<V::Wire>()->vertices[0].x.whole = 0;
  // Once edited, the path gains a count, appended in upper case. The zero is written out as X1=0
  // instead of being left away.
  EXPECT_EQ(written(wire), "|RECORD=27|X1=0|Y1=20|X2=31|Y2=20|LOCATIONCOUNT=2");

  // 4294967296 is 2 to the 32nd, too wide for a colour, and reads as 0.
  SchRecord bus = parsed("|RECORD=26|LineWidth=1|UnderlineColor=4294967296");
  EXPECT_EQ(bus.get_if<V::Bus>()->underline_color, 0);
  bus.get_if<V::Bus>()->underline_color = 7;
  EXPECT_EQ(written(bus), "|RECORD=26|LineWidth=1|UnderlineColor=7");
  // The record holds no key but Color, and the new key is written in upper case all the same.
  SchRecord upper = parsed("|RECORD=27|Color=1");
  upper.get_if<V::Wire>()->underline_color = 7;
  EXPECT_EQ(written(upper), "|RECORD=27|Color=1|UNDERLINECOLOR=7");
}

// The path as read is not kept beside the path: a path edited and put back, on the record or on
// a copy, writes its stored fields again, also for the untrimmed values a harness bundle keeps.
TEST(EditedWires, PathsPutBackAsReadWriteTheirStoredFields) {
  struct Case {
    const char* fields;
    const char* edited;  // with the second vertex's X one more
  };
  // The second record has no count and gains one on edit. In the third the padded " 10" and "30 "
  // survive until the path changes; then all its values are written trimmed, also those of the
  // vertex that was not touched.
  const Case cases[] = {
      {"|RECORD=27|LocationCount=2|X1=10|Y1=20|X2=30|Y2=20|Color=1", "|RECORD=27|LocationCount=2|X1=10|Y1=20|X2=31|Y2=20|Color=1"},
      {"|RECORD=26|X1=10|Y1=20|X2=30|Y2=20", "|RECORD=26|X1=10|Y1=20|X2=31|Y2=20|LOCATIONCOUNT=2"},
      {"|RECORD=111|LocationCount=2|X1= 10|Y1=20|X2=30 |Y2=20|LineWidth=1",
       "|RECORD=111|LocationCount=2|X1=10|Y1=20|X2=31|Y2=20|LineWidth=1"},
  };
  // Wires and buses hold the path directly, while a harness bundle holds it one level down. The
  // last line dereferences unchecked, so a new kind in the table needs its own branch before it.
  const auto path_of = [](SchRecord& r) -> VertexList& {
    if (WireData* wire = r.get_if<V::Wire>()) return wire->vertices;
    if (WireData* bus = r.get_if<V::Bus>()) return bus->vertices;
    return r.get_if<V::HarnessBundle>()->wire.vertices;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string stored = text_of(record(c.fields));
    SchRecord r = parsed(c.fields);
    ASSERT_EQ(path_of(r).size(), 2u);
    EXPECT_EQ(written(r), stored);
    SchRecord copy = r;
    path_of(copy)[1].x.whole += 1;
    EXPECT_EQ(written(copy), c.edited);
    EXPECT_EQ(written(r), stored);
    // The path equals the stored one again, so the stored fields come back with their padding and
    // without an added count. Only a comparison of values can give this; a flag saying the path
    // was touched could not.
    path_of(copy)[1].x.whole -= 1;
    EXPECT_EQ(written(copy), stored);
    // A path one vertex shorter must be seen as changed even though the remaining vertex is equal.
    path_of(copy).pop_back();
    EXPECT_NE(written(copy), stored);
  }
}

// A counted path is compared with the one stored as the reader reads it: a value it narrows, an
// extra vertex or a count beyond the stored keys still writes back as stored beside another
// edit, and a shortened path drops the keys of the vertices it lost.
TEST(EditedWires, CountedPathsCompareAsTheyRead) {
  struct Case {
    const char* fields;
    const char* shortened;  // with the last vertex gone; null when not checked
  };
  // The first path counts one normal and one extra vertex, the latter under EX2. The second loses
  // its only vertex, so its count and fraction keys vanish too. The last claims three vertices but
  // stores one: after shortening, the second is written out as zeros.
  const Case cases[] = {
      {"|RECORD=27|LocationCount=1|ExtraLocationCount=1|X1=10|Y1=20|EX2=30|EY2=40|Color=1", nullptr},
      {"|RECORD=27|LocationCount=1|X1=40000|Y1=20|X1_Frac=5", "|RECORD=27"},
      {"|RECORD=27|LocationCount=3|X1=1|Y1=1|X2=2|Y2=2|X3=3|Y3=3", "|RECORD=27|LocationCount=2|X1=1|Y1=1|X2=2|Y2=2"},
      {"|RECORD=27|LocationCount=3|X1=1|Y1=1", "|RECORD=27|LocationCount=2|X1=1|Y1=1|X2=0|Y2=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const SchRecord r = parsed(c.fields);
    SchRecord moved = r;
    // An edit outside the path makes the record write its changes, which must not disturb the
    // vertex keys.
    moved.common_mut().owner_index = 1;
    EXPECT_EQ(written(moved), std::string(c.fields) + "|OwnerIndex=1");
    if (c.shortened == nullptr) continue;
    SchRecord shortened = r;
    shortened.get_if<V::Wire>()->vertices.pop_back();
    EXPECT_EQ(written(shortened), c.shortened);
  }
}

// The interface a path is assigned to is held apart from the rest of the record: it still reads,
// writes back and takes edits, also on a path that stored none, and a copy has its own.
TEST(EditedWires, InterfaceAssignmentReadsEditsAndWritesBack) {
  // The signal is stored only under its twin, and is read from there.
  const SchRecord stored = parsed("|RECORD=26|LineWidth=1|AssignedInterface=I|%UTF8%AssignedInterfaceSignal=S\xC3\xA9");
  EXPECT_EQ(stored.get_if<V::Bus>()->interface_assignment().assigned_interface.value, "I");
  EXPECT_EQ(stored.get_if<V::Bus>()->interface_assignment().assigned_interface_signal.value, "S\xC3\xA9");
  EXPECT_EQ(written(stored), "|RECORD=26|LineWidth=1|AssignedInterface=I|%UTF8%AssignedInterfaceSignal=S\xC3\xA9");
  SchRecord copy = stored;
  // Writing through the copy must not reach the record it was copied from, which is checked on the
  // next line.
  copy.get_if<V::Bus>()->interface_assignment_mut().assigned_interface.value = "J";
  EXPECT_EQ(stored.get_if<V::Bus>()->interface_assignment().assigned_interface.value, "I");

  SchRecord plain = parsed("|RECORD=27|Color=1");
  EXPECT_FALSE(plain.get_if<V::Wire>()->interface_assignment_fields.has_value());
  // Asking for mutable access creates the fields on a path that had none.
  plain.get_if<V::Wire>()->interface_assignment_mut().assigned_interface_signal.value = "S";
  EXPECT_EQ(written(plain), "|RECORD=27|Color=1|ASSIGNEDINTERFACESIGNAL=S");
}

TEST(EditedMarkers, NoErcListsAreNormalised) {
  const SchRecord marker = parsed(
      "|RECORD=22|SuppressAll=F|Symbol=thin cross|ErrorKindSetToSuppress=unconnected wires,Off-grid object,,Bogus,"
      "Unconnected wires|ConnectionPairsToSuppress=pto_pni;SEU_SEU");
  const NoErcRecord& r = *marker.get_if<V::NoErc>();
  // Names are matched without regard to case and written in a fixed spelling and order. The blank
  // entry, the unknown Bogus and the repeated name are dropped.
  EXPECT_EQ(r.error_kinds.value, "Off-grid object,Unconnected wires");
  // A semicolon separates pairs as well as a comma does. The two halves are put in a fixed order,
  // so pto_pni becomes PNI_PTO.
  EXPECT_EQ(r.connection_pairs.value, "PNI_PTO,SEU_SEU");
  EXPECT_EQ(r.symbol.value, 0);
  EXPECT_TRUE(r.is_active.value);
  // Without the underscore the text is not a pair and is ignored.
  EXPECT_EQ(parsed("|RECORD=22|ConnectionPairsToSuppress=PNIPNB").get_if<V::NoErc>()->connection_pairs.value, "");
  EXPECT_EQ(parsed("|RECORD=22|Symbol=Checkbox").get_if<V::NoErc>()->symbol.value, 3);
  // The absence of the list means different things: with SuppressAll=F no pair is suppressed,
  // while a record without either key gets every pair. That is 153 pairs of seven characters with
  // a comma between them, 153 x 8 - 1 characters.
  EXPECT_EQ(parsed("|RECORD=22|SuppressAll=F").get_if<V::NoErc>()->connection_pairs.value, "");
  EXPECT_EQ(parsed("|RECORD=22").get_if<V::NoErc>()->connection_pairs.value.size(), 153u * 8u - 1u);
  // The space before the comma belongs to this name, so trimming the entries would break the
  // match.
  EXPECT_EQ(parsed("|RECORD=22|ErrorKindSetToSuppress=Mismatched generics on bus (first index) ,Duplicate nets")
                .get_if<V::NoErc>()
                ->error_kinds.value,
            "Mismatched generics on bus (first index) ,Duplicate nets");
}

TEST(EditedMarkers, SuppressAllDecidesWhichListsAreWritten) {
  SchRecord marker = parsed("|RECORD=22|Orientation=1|SuppressAll=T");
  // With SuppressAll off the lists have to say what is suppressed. The record stored none, so both
  // are written out in full.
  marker.get_if<V::NoErc>()->suppress_all.value = false;
  const std::string text = written(marker);
  EXPECT_TRUE(text.starts_with("|RECORD=22|Orientation=1|SuppressAll=F|ErrorKindSetToSuppress=Port not linked")) << text;
  EXPECT_NE(text.find("|ConnectionPairsToSuppress=PNI_PNI,"), std::string::npos);

  SchRecord suppressing = parsed("|RECORD=22|SuppressAll=F|ErrorKindSetToSuppress=Duplicate nets|ConnectionPairsToSuppress=x");
  // With SuppressAll on the lists have no say and both keys are removed, including the stored pair
  // text that was not valid.
  suppressing.get_if<V::NoErc>()->suppress_all.value = true;
  EXPECT_EQ(written(suppressing), "|RECORD=22|SuppressAll=T");

  SchRecord inactive = parsed("|RECORD=22|Color=1");
  inactive.get_if<V::NoErc>()->is_active.value = false;
  // False is written as F here; an absent key reads as active, as the first marker in the test
  // above shows.
  EXPECT_EQ(written(inactive), "|RECORD=22|Color=1|ISACTIVE=F");
}

TEST(EditedConnectivity, JunctionsLabelsMasksAndBlankets) {
  // A junction size is written as the number it was read as, even without an edit: 05 becomes 5,
  // and text that is no number becomes 0.
  EXPECT_EQ(written(parsed("|RECORD=29|Size=05")), "|RECORD=29|Size=5");
  EXPECT_EQ(written(parsed("|RECORD=29|Size=abc")), "|RECORD=29|Size=0");
  SchRecord junction = parsed("|RECORD=29|Location.Y=1|OWNERPARTID=2");
  junction.get_if<V::Junction>()->locked.value = true;
  // The stored OWNERPARTID is in upper case, and the new key follows it.
  EXPECT_EQ(written(junction), "|RECORD=29|Location.Y=1|OWNERPARTID=2|LOCKED=T");

  EXPECT_EQ(written(parsed("|RECORD=25|Text=N|IsMirrored=F|IsHidden=T")), "|RECORD=25|Text=N");
  EXPECT_EQ(parsed("|RECORD=25|FontID=x").get_if<V::NetLabel>()->font_id.value, 1);
  EXPECT_EQ(written(parsed("|RECORD=211|Collapsed=F")), "|RECORD=211|Collapsed=F");

  SchRecord blanket = parsed("|RECORD=225|Location.X=10|Location.Y=20|Corner.X=30|Corner.Y=40");
  // Without vertices of its own a blanket takes them from its corners: (10, 20) twice, then (30,
  // 40) twice. These are not written until one is edited, and then all four appear with a count
  // while the corner keys stay.
  EXPECT_EQ(blanket.get_if<V::Blanket>()->vertices,
            (VertexList{{{10, 0}, {20, 0}}, {{10, 0}, {20, 0}}, {{30, 0}, {40, 0}}, {{30, 0}, {40, 0}}}));
  EXPECT_EQ(written(blanket), "|RECORD=225|Location.X=10|Location.Y=20|Corner.X=30|Corner.Y=40");
  blanket.get_if<V::Blanket>()->vertices[0].x.whole = 11;
  EXPECT_EQ(written(blanket),
            "|RECORD=225|Location.X=10|Location.Y=20|Corner.X=30|Corner.Y=40|LocationCount=4|X1=11|Y1=20|X2=10|Y2=20"
            "|X3=30|Y3=40|X4=30|Y4=40");
  // A zero coordinate of a blanket is written by absence.
  EXPECT_EQ(written(parsed("|RECORD=225|LocationCount=1|X1=0|Y1=5")), "|RECORD=225|LocationCount=1|Y1=5");
  EXPECT_EQ(parsed("|RECORD=225|LineStyleExt=-1").get_if<V::Blanket>()->line_style.value, 0);
}

TEST(EditedSheetHeaders, SettingsReadWithTheirFixedRules) {
  struct Case {
    const char* fields;
    std::int64_t whole;
    std::int64_t fraction;
  };
  // The hot spot grid is adjusted on reading: 8 and 10 both become 4 while 9 stays, and with
  // Display_Unit=1 the 10 becomes 7.87402. The adjusted value does not count as an edit, so the
  // stored text is written back.
  const Case grids[] = {{"|RECORD=31|HotSpotGridSize=10", 4, 0},
                        {"|RECORD=31|HotSpotGridSize=10|Display_Unit=1", 7, 87402},
                        {"|RECORD=31|HotSpotGridSize=8", 4, 0},
                        {"|RECORD=31|HotSpotGridSize=9", 9, 0}};
  for (const Case& c : grids) {
    const SchRecord sheet = parsed(c.fields);
    EXPECT_EQ(sheet.get_if<V::Sheet>()->hot_spot_grid_size.whole.value, c.whole) << c.fields;
    EXPECT_EQ(sheet.get_if<V::Sheet>()->hot_spot_grid_size.fraction.value, c.fraction) << c.fields;
    EXPECT_EQ(written(sheet), text_of(record(c.fields)));
  }
  // These values are replaced on reading: font 2 with only one font declared reads as 1, unit 5 as
  // 1, the number space of 20 as 12, and a zone count beyond signed 32 bits as 0. A negative zone
  // count is kept.
  const SchRecord sheet = parsed("|RECORD=31|FontIdCount=1|SystemFont=2|Display_Unit=5|CustomXZones=3000000000|CustomYZones=-2|SheetNumberSpaceSize=20");
  const SheetRecord& r = *sheet.get_if<V::Sheet>();
  EXPECT_EQ(r.system_font.value, 1);
  EXPECT_EQ(r.display_unit.value, 1);
  EXPECT_EQ(r.custom_x_zones.value, 0);
  EXPECT_EQ(r.custom_y_zones.value, -2);
  EXPECT_EQ(r.sheet_number_space_size.value, 12);
  EXPECT_TRUE(parsed("|RECORD=31").get_if<V::Sheet>()->reference_zones_off.value);
}

TEST(EditedSheetHeaders, OnlyChangedSettingsAreWritten) {
  SchRecord sheet = parsed("|RECORD=31|UseMBCS=T|CustomX=1000|DisplayUnit=3|Display_Unit=4|X=1");
  SheetRecord& r = *sheet.get_if<V::Sheet>();
  r.custom_x.whole.value = 0;
  // A coordinate set to zero loses its key, and the rest keeps its order.
  EXPECT_EQ(written(sheet), "|RECORD=31|UseMBCS=T|DisplayUnit=3|Display_Unit=4|X=1");
  r.use_mbcs.value = false;  // a turned-off UseMBCS must not read back as on
  // Two keys carry the unit. After the edit only Display_Unit is written, in its old place, and
  // DisplayUnit is gone.
  r.display_unit.value = 1;
  EXPECT_EQ(written(sheet), "|RECORD=31|UseMBCS=F|Display_Unit=1|X=1");
  // Whether a setting is written as changed depends on the value as read, so it is moved here to
  // make true a change from false.
  r.use_mbcs.value_as_read = false;
  r.use_mbcs.value = true;
  EXPECT_EQ(written(sheet), "|RECORD=31|UseMBCS=T|Display_Unit=1|X=1");

  r.fonts.resize(1000);
  EXPECT_EQ(written(sheet), "failed: FontIdCount: expected a value from 0 through 999");
  // The font count has to be valid again first, or the next write could not show the refusal of
  // the colour.
  r.fonts.resize(1);
  r.color.value = 4294967296;
  EXPECT_EQ(written(sheet), "failed: Color: value exceeds managed Param provider width");
}

// A header without ReferenceZonesOn is drawn with its zones, so zones turned off must be written
// as a key of their own; zones on, and a header nobody edited, keep the text they had.
TEST(EditedSheetHeaders, ZonesTurnedOffAreWrittenAndReadBackOff) {
  struct Case {
    const char* name;
    std::optional<std::string_view> stored;  // the parsed header, or none for an authored one
    std::optional<bool> zones_off;           // the edit, or none to write as read
    std::string_view key;                    // the ReferenceZonesOn text written, empty when absent
  };
  const std::vector<Case> cases = {
      {"authored, zones on", std::nullopt, false, "T"},
      {"authored, zones off", std::nullopt, true, "F"},
      {"stored without the key, unedited", "|RECORD=31|CustomX=1000", std::nullopt, ""},
      {"stored without the key, turned on", "|RECORD=31|CustomX=1000", false, "T"},
      {"stored on, turned off", "|RECORD=31|ReferenceZonesOn=T|CustomX=1000", true, "F"},
      {"stored off, turned on", "|RECORD=31|ReferenceZonesOn=F|CustomX=1000", false, "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t state = 0;
    // Cases without stored text start from a newly authored header instead; it holds no CustomX,
    // which is why the check at the end is limited to parsed ones.
    SchRecord sheet = c.stored ? parsed(*c.stored) : SchRecord::make<V::Sheet>(*author_sheet_header_record(state));
    SheetRecord& r = *sheet.get_if<V::Sheet>();
    if (c.zones_off) r.reference_zones_off.value = *c.zones_off;
    const std::string text = written(sheet);
    const std::size_t at = text.find("|ReferenceZonesOn=");
    // The search text is 18 characters long, so the one character after it is the flag. A missing
    // key compares as empty text.
    EXPECT_EQ(at == std::string::npos ? std::string_view{} : std::string_view(text).substr(at + 18, 1), c.key) << text;
    const SchRecord reread = parsed(text);
    const SheetRecord& back = *reread.get_if<V::Sheet>();
    // Only the unedited case has no value to compare with, and there the absent key reads as zones
    // off.
    EXPECT_EQ(back.reference_zones_off.value, c.zones_off.value_or(true));
    EXPECT_EQ(back.reference_zones_off.present, !c.key.empty());
    if (c.stored) {
      EXPECT_NE(text.find("|CustomX=1000"), std::string::npos) << text;
    }
  }
}

TEST(EditedPorts, HeightsStylesAndFlags) {
  EXPECT_EQ(written(parsed("|RECORD=18|Name=A")), "|RECORD=18|Name=A");
  // A stored height that is not positive is replaced by 10 and written so, even without an edit; a
  // missing one is not added. The next line shows that a height of 0 with a fraction of 1 counts
  // as positive.
  EXPECT_EQ(written(parsed("|RECORD=18|Name=A|Height=-3")), "|RECORD=18|Name=A|Height=10");
  EXPECT_EQ(parsed("|RECORD=18|Height=0|Height_Frac=1").get_if<V::Port>()->height.value, (SchCoord{0, 1}));
  // Style 2 reads as 0. The line after shows that a stored style is written back untouched.
  EXPECT_EQ(parsed("|RECORD=18|Style=2").get_if<V::Port>()->style.value, 0);
  EXPECT_EQ(written(parsed("|RECORD=18|Style=7|IOType=2")), "|RECORD=18|Style=7|IOType=2");
  // A false PortNameIsHidden is left out, while a true one is kept.
  EXPECT_EQ(written(parsed("|RECORD=18|Name=A|PortNameIsHidden=F|ShowNetName=T|CrossReference=x")), "|RECORD=18|Name=A");
  EXPECT_EQ(written(parsed("|RECORD=18|Name=A|PortNameIsHidden=T")), "|RECORD=18|Name=A|PortNameIsHidden=T");
  SchRecord bare = parsed("|RECORD=18|Color=1");
  bare.get_if<V::Port>()->font_id.value = 3;
  EXPECT_EQ(written(bare), "|RECORD=18|Color=1|FONTID=3");

  const SchRecord power = parsed("|RECORD=17|Style=5");
  // Without a stored ShowNetName the default follows the style: off for 5, on for 10.
  EXPECT_FALSE(power.get_if<V::PowerPort>()->show_net_name.value);
  EXPECT_EQ(power.get_if<V::PowerPort>()->font_id.value, 0);
  EXPECT_EQ(written(power), "|RECORD=17|Style=5");
  EXPECT_TRUE(parsed("|RECORD=17|Style=10").get_if<V::PowerPort>()->show_net_name.value);
  // The flag decides which kind the record becomes. The word true is understood; yes is not, and
  // is written back as F.
  EXPECT_EQ(parsed("|RECORD=17|IsCrossSheetConnector=true").variant(), V::CrossSheetConnector);
  EXPECT_EQ(written(parsed("|RECORD=17|IsCrossSheetConnector=yes")), "|RECORD=17|IsCrossSheetConnector=F");
}

TEST(EditedLabels, TextsFontIdsAndFlags) {
  EXPECT_EQ(written(parsed("|RECORD=4|Orientation=abc|URL=u|IsHidden=T")), "|RECORD=4|Orientation=0|URL=u");
  SchRecord label = parsed("|RECORD=4|Text=a|%UTF8%Text=\xC3\xA4|IsMirrored=T");
  LabelRecord& r = *label.get_if<V::Label>();
  // Both keys of the text are kept while it is unchanged. Editing it below leaves only the plain
  // key, since the stored twin would hold the old text.
  EXPECT_EQ(written(label), "|RECORD=4|Text=a|%UTF8%Text=\xC3\xA4|IsMirrored=T");
  r.text.value = "b";
  r.is_mirrored.value = false;
  // The mirror flag is written as F, where an emptied text, two lines down, loses its key.
  EXPECT_EQ(written(label), "|RECORD=4|Text=b|IsMirrored=F");
  r.text.value.clear();
  EXPECT_EQ(written(label), "|RECORD=4|IsMirrored=F");
  // An id beyond signed 32 bits reads as 1 instead of being cut down to 16 bits.
  EXPECT_EQ(parsed("|RECORD=226|FontID=3000000000").get_if<V::Hyperlink>()->font_id.value, 1);
}

// Placement numbers, styles, line widths and font ids are held at the widths their readers keep
// them to: the ends of those ranges read as stored and write back unchanged, a
// stored zero stays apart from an absent key, and a font id set at the far end of the signed
// short range is written while one beyond it is refused and leaves the record (and its copy) as
// they were.
TEST(EditedRecords, NarrowFieldsKeepTheEndsOfTheirRanges) {
  struct Case {
    const char* fields;
    std::vector<std::int64_t> read;  // orientation and justification, or the kind's own numbers
    std::optional<std::int64_t> font_id;  // as read; the font is then set to the far end of the range
    const char* edited;
  };
  // Font ids wrap into the signed 16-bit range: 65535 reads as -1, 32768 as -32768 and 70000 as
  // 4464. The two parameters read the same zeros, but only the one that stored Orientation and
  // Justification writes them. A port style of 255 reads as 4. In a text frame the edited FontID
  // moves to the end, in the other kinds it keeps its place.
  const Case cases[] = {
      {"|RECORD=34|Orientation=3|Justification=8|FontID=32767|Text=R1", {3, 8}, 32767,
       "|RECORD=34|Orientation=3|Justification=8|FontID=-32768|Text=R1"},
      {"|RECORD=41|Orientation=0|Justification=0|FontID=65535|Name=V", {0, 0}, -1,
       "|RECORD=41|Orientation=0|Justification=0|FontID=32767|Name=V"},
      {"|RECORD=41|FontID=1|Name=V", {0, 0}, 1, "|RECORD=41|FontID=-32768|Name=V"},
      {"|RECORD=25|Orientation=3|Justification=8|FontID=32768|Text=N", {3, 8}, -32768,
       "|RECORD=25|Orientation=3|Justification=8|FontID=32767|Text=N"},
      {"|RECORD=4|Orientation=3|Justification=8|FontID=-1|Text=L", {3, 8}, -1,
       "|RECORD=4|Orientation=3|Justification=8|FontID=32767|Text=L"},
      {"|RECORD=226|Justification=8|FontID=70000|Text=H", {0, 8}, 4464,
       "|RECORD=226|Justification=8|FontID=-32768|Text=H"},
      {"|RECORD=17|Style=10|Orientation=3|FontID=32767|Text=G", {10, 3}, 32767,
       "|RECORD=17|Style=10|Orientation=3|FontID=-32768|Text=G"},
      {"|RECORD=18|IOType=3|Alignment=2|BorderWidth=3|Style=255|FontID=-32768|Name=P", {3, 2, 3, 4}, -32768,
       "|RECORD=18|IOType=3|Alignment=2|BorderWidth=3|Style=255|FontID=32767|Name=P"},
      {"|RECORD=209|FontID=-1|Text=N", {}, -1, "|RECORD=209|FontID=32767|Text=N"},
      {"|RECORD=28|FontID=32767|Text=T", {}, 32767, "|RECORD=28|Text=T|FontID=-32768"},
      {"|RECORD=22|Orientation=3|Symbol=Checkbox", {3}, std::nullopt, nullptr},
      {"|RECORD=43|Orientation=3|Style=1|Name=S", {3, 1}, std::nullopt, nullptr},
      {"|RECORD=14|LineWidth=3|LineStyleExt=3|Corner.X=1", {3, 3}, std::nullopt, nullptr},
      {"|RECORD=27|LineWidth=3|X1=1|Y1=1", {3}, std::nullopt, nullptr},
  };
  const auto numbers_of = [](const SchRecord& r) -> std::vector<std::int64_t> {
    if (const auto* d = r.get_if<V::Designator>()) return {d->orientation.value, d->justification.value};
    if (const auto* p = r.get_if<V::Parameter>()) return {p->orientation.value, p->justification.value};
    if (const auto* n = r.get_if<V::NetLabel>()) return {n->orientation.value, n->justification.value};
    if (const auto* l = r.get_if<V::Label>()) return {l->orientation.value, l->justification.value};
    if (const auto* h = r.get_if<V::Hyperlink>()) return {h->orientation.value, h->justification.value};
    if (const auto* p = r.get_if<V::PowerPort>()) return {p->style.value, p->orientation.value};
    if (const auto* m = r.get_if<V::NoErc>()) return {m->orientation.value};
    if (const auto* p = r.get_if<V::ParameterSet>()) return {p->orientation.value, p->style.value};
    if (const auto* s = r.get_if<V::Rectangle>()) return {s->line_width, s->line_style};
    if (const auto* w = r.get_if<V::Wire>()) return {w->line_width};
    if (r.get_if<V::TextFrame>() || r.get_if<V::Note>()) return {};
    // What is left must be a port, and the pointer is not checked. A new kind in the table needs a
    // branch above this line.
    const PortRecord& p = *r.get_if<V::Port>();
    return {p.io_type.value, p.alignment.value, p.border_width.value, p.style.value};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    SchRecord r = parsed(c.fields);
    EXPECT_EQ(numbers_of(r), c.read);
    EXPECT_EQ(record_font_id(r), c.font_id);
    SchRecord copy = r;
    // Asks for mutable access without changing anything; the record must still be written as
    // stored.
    copy.common_mut();
    EXPECT_EQ(written(copy), text_of(record(c.fields)));
    if (!c.font_id) continue;
    // Picks the end of the range opposite to the current sign, so the new id differs from the one
    // read in every case.
    const std::int64_t far_end = *c.font_id < 0 ? 32767 : -32768;
    // One step beyond that end is -32769 or 32768. The first eight characters of the message are
    // enough to show that the font id was refused.
    EXPECT_EQ(failure_of(set_record_font_id(copy, far_end < 0 ? far_end - 1 : far_end + 1)).substr(0, 8), "FontID: ");
    // The refusal must come before any change to the record.
    EXPECT_EQ(record_font_id(copy), c.font_id);
    ASSERT_TRUE(set_record_font_id(copy, far_end));
    EXPECT_EQ(record_font_id(copy), far_end);
    EXPECT_EQ(numbers_of(copy), c.read);
    EXPECT_EQ(written(copy), c.edited);
    EXPECT_EQ(record_font_id(r), c.font_id);
  }
}

// The identifier as read is all a graphical record keeps of its stored UniqueID: whichever key
// held it, an unedited record writes it back as stored, and an edited one writes the new one
// under the plain key until it is set back.
TEST(EditedGraphicalRecords, IdentifiersWriteBackUntilEdited) {
  struct Case {
    const char* fields;
    const char* id;  // as read; null when none
  };
  // When both keys are stored the twin supplies the identifier, and the key is found in lower case
  // too. The literals are split before the B because a hex escape would take it in as another
  // digit.
  const Case cases[] = {
      {"|RECORD=14|Location.X=1|UniqueID=ABCDEFGH", "ABCDEFGH"},
      {"|RECORD=14|Location.X=1|%UTF8%UniqueID=ABCDEFGH", "ABCDEFGH"},
      {"|RECORD=25|UniqueID=AB|%UTF8%UniqueID=AB|Text=N", "AB"},
      {"|RECORD=4|UniqueID=AB|%UTF8%UniqueID=\xC3\xA4" "B|Text=t", "\xC3\xA4" "B"},
      {"|RECORD=41|uniqueid=ab|Text=t", "ab"},
      {"|RECORD=14|Location.X=1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string stored = text_of(record(c.fields));
    SchRecord r = parsed(c.fields);
    EXPECT_EQ(r.common().unique_id, c.id ? OptionalText(c.id) : OptionalText());
    EXPECT_EQ(written(r), stored);
    SchRecord copy = r;
    copy.common_mut().set_unique_id("NEWIDAAA");
    // The fields are looked at directly here, since where the plain key ends up differs between
    // the cases and does not matter.
    const auto edited = serialize_schematic_record(copy);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->get("UniqueID"), std::optional<std::string_view>("NEWIDAAA"));
    EXPECT_FALSE(edited->contains("%UTF8%UniqueID"));
    EXPECT_EQ(written(r), stored);
    // A record without an identifier has none to set back.
    if (c.id) {
      copy.common_mut().set_unique_id(c.id);
      EXPECT_EQ(written(copy), stored);
    }
  }
}

// One text member of a record of the variant Kind.
template <SchRecordVariant Kind, auto Member>
CompactTrackedText& text_member(SchRecord& record) {
  return record.get_if<Kind>()->*Member;
}

// The texts of the text kinds keep their text as read beside an edit: an edited text is written
// without the stored "%UTF8%" twin, and one edited back to the twin's text is written as the
// record was, also in a copy of the record made while the text was edited.
TEST(EditedTextKinds, TextsEditedBackAreWrittenAsStored) {
  struct Case {
    const char* fields;
    const char* key;
    CompactTrackedText& (*text)(SchRecord&);
  };
  const Case cases[] = {
      {"|RECORD=41|Name=n|Text=a|%UTF8%Text=\xC3\xA4", "Text", text_member<V::Parameter, &ParameterRecord::text>},
      {"|RECORD=41|Name=a|%UTF8%Name=\xC3\xA4|Text=t", "Name", text_member<V::Parameter, &ParameterRecord::name>},
      {"|RECORD=25|Text=a|%UTF8%Text=\xC3\xA4", "Text", text_member<V::NetLabel, &NetLabelRecord::text>},
      {"|RECORD=4|Text=t|URL=a|%UTF8%URL=\xC3\xA4", "URL", text_member<V::Label, &LabelRecord::url>},
      {"|RECORD=17|Text=a|%UTF8%Text=\xC3\xA4", "Text", text_member<V::PowerPort, &PowerPortRecord::text>},
      {"|RECORD=18|Name=a|%UTF8%Name=\xC3\xA4", "Name", text_member<V::Port, &PortRecord::name>},
      {"|RECORD=209|Author=a|%UTF8%Author=\xC3\xA4", "Author", text_member<V::Note, &NoteRecord::author>},
      {"|RECORD=32|Text=a|%UTF8%Text=\xC3\xA4", "Text", text_member<V::SheetName, &TextItemRecord::text>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    SchRecord record = parsed(c.fields);
    c.text(record);  // marks the record as edited without changing it
    const std::string as_stored = written(record);
    ASSERT_NE(as_stored.find("%UTF8%"), std::string::npos);

    c.text(record).value = "x";
    const std::string edited = written(record);
    EXPECT_NE(edited.find(std::string(c.key) + "=x"), std::string::npos) << edited;
    EXPECT_EQ(edited.find("%UTF8%"), std::string::npos) << edited;
    // The value as read is the twin's text, not the plain "a", so editing back means setting the
    // twin's text.
    EXPECT_EQ(c.text(record).value_as_read(), "\xC3\xA4");

    // Copied while the text is edited: the copy must bring along the text as read, or it could not
    // tell that the edit was undone.
    SchRecord copy = record;
    c.text(copy).value = "\xC3\xA4";
    EXPECT_FALSE(changed(c.text(copy)));
    EXPECT_EQ(written(copy), as_stored);
    // Undoing the edit in the copy must leave the first record edited.
    EXPECT_EQ(written(record), edited);
    c.text(record).value = "\xC3\xA4";
    EXPECT_EQ(written(record), as_stored);
  }
}

TEST(EditedParameters, DesignatorsAndParametersDiffer) {
  const SchRecord designator = parsed("|RECORD=34|Text=R\b1|NotAutoPosition=T|Description=d");
  // A designator loses control characters from its text, so R, backspace, 1 reads and is written
  // as R1. A parameter keeps them, as checked below. The stored NotAutoPosition=T is ignored as
  // well and dropped.
  EXPECT_EQ(designator.get_if<V::Designator>()->text.value, "R1");
  EXPECT_TRUE(designator.get_if<V::Designator>()->auto_position.value);
  EXPECT_EQ(written(designator), "|RECORD=34|Text=R1|Description=d");
  EXPECT_EQ(parsed("|RECORD=41|Text=R\b1").get_if<V::Parameter>()->text.value, "R\b1");
  // A parameter of this name is written without its Text, even when nothing was edited.
  EXPECT_EQ(written(parsed("|RECORD=41|Name=probevaluedisplay|Text=5")), "|RECORD=41|Name=probevaluedisplay");
  EXPECT_EQ(written(parsed("|RECORD=41|Name=n|NotAllowLibrarySynchronize=F")), "|RECORD=41|Name=n");

  SchRecord upper = parsed("|RECORD=43|ORIENTATION=1|STYLE=1");
  // The stored keys are in upper case, and the new one is written alike.
  upper.get_if<V::ParameterSet>()->name.value = "Set";
  EXPECT_EQ(written(upper), "|RECORD=43|ORIENTATION=1|STYLE=1|NAME=Set");

  SchRecord parameter = parsed("|RECORD=41|FontID=2");
  // Setting an id is strict where reading is not: 40000 is refused here, while a stored 65535 is
  // accepted and wrapped to -1.
  EXPECT_EQ(failure_of(set_font_id(*parameter.get_if<V::Parameter>(), 40000)), "FontID: 40000");
  ASSERT_TRUE(set_font_id(*parameter.get_if<V::Parameter>(), -32768));
  EXPECT_EQ(written(parameter), "|RECORD=41|FontID=-32768");
}

// The fields few parameters store are held apart from the rest of the record: each still reads,
// writes back and takes edits, also on a record that stored none of them, and a copy of a record
// has its own.
TEST(EditedParameters, RarelyStoredFieldsReadEditAndWriteBack) {
  // Each record stores only one or two of the rare fields, so a field that fails to write back
  // shows up by itself.
  for (const char* text : {"|RECORD=41|Name=n|Description=d", "|RECORD=41|Name=n|ReadOnlyState=2",
                           "|RECORD=41|Name=n|ParamType=1", "|RECORD=41|Name=n|TextHorzAnchor=1|TextVertAnchor=2",
                           "|RECORD=41|Name=n|IsImageParameter=T", "|RECORD=34|Name=Designator|ReadOnlyState=1"}) {
    EXPECT_EQ(written(parsed(text)), text);
  }
  EXPECT_TRUE(parsed("|RECORD=41|Name=n|IsImageParameter=T").get_if<V::Parameter>()->image_parameter);

  SchRecord plain = parsed("|RECORD=41|Name=n");
  // Reading a parameter without such fields must not create them; the first call for mutable
  // access does.
  EXPECT_FALSE(plain.get_if<V::Parameter>()->rare_fields.has_value());
  SchRecord edited = plain;
  edited.get_if<V::Parameter>()->rare_mut().description.value = "new";
  edited.get_if<V::Parameter>()->rare_mut().text_vert_anchor.value = 3;
  // Both keys are appended, and the plain record stays as it was: the copy made its own fields.
  EXPECT_EQ(written(edited), "|RECORD=41|Name=n|Description=new|TextVertAnchor=3");
  EXPECT_EQ(written(plain), "|RECORD=41|Name=n");

  SchRecord stored = parsed("|RECORD=41|Name=n|ParamType=1");
  SchRecord copy = stored;
  copy.get_if<V::Parameter>()->rare_mut().param_type.value = 2;
  EXPECT_EQ(written(copy), "|RECORD=41|Name=n|ParamType=2");
  EXPECT_EQ(written(stored), "|RECORD=41|Name=n|ParamType=1");
}

TEST(EditedImages, FlagsColoursAndCorners) {
  // true and 1 are understood as set. yes is not, but its key still counts as present.
  const ImageRecord image = *parsed("|RECORD=30|IsSolid=true|KeepAspect=1|EmbedImage=yes|Color=16777216")
                                 .get_if<V::Image>();
  EXPECT_TRUE(image.is_solid.value);
  EXPECT_TRUE(image.keep_aspect.value);
  EXPECT_FALSE(image.embed_image.value);
  EXPECT_TRUE(image.embed_image.present);
  // 16777216 is one above 0xFFFFFF. The record parses, and the colour is refused only when it is
  // asked for.
  EXPECT_EQ(failure_of(image_border_color(image)), "color: Win32 color must be between 0x000000 and 0xFFFFFF");
  // A negative colour found in the text gives 0, while the same -5 assigned to the field below is
  // refused with a message of its own.
  EXPECT_EQ(*image_border_color(*parsed("|RECORD=30|Color=-5").get_if<V::Image>()), 0u);
  ImageRecord out_of_range = image;
  out_of_range.color = -5;
  EXPECT_EQ(failure_of(image_border_color(out_of_range)), "Color: Win32 color -5 is outside 0x000000..=0xFFFFFF");

  SchRecord edited = parsed("|RECORD=30|Corner.X=5|Corner.X_Frac=3|Transparent=T|RotationAngle=90|LineStyle=1");
  // Both halves of the corner are cleared, since a coordinate with a fraction left would still be
  // written. Transparent and LineStyle go without being edited, so nothing but the kind remains.
  edited.get_if<V::Image>()->corner.x = 0;
  edited.get_if<V::Image>()->corner.x_frac = 0;
  edited.get_if<V::Image>()->rotation_angle = 0.0;
  EXPECT_EQ(written(edited), "|RECORD=30");
  EXPECT_EQ(written(parsed("|RECORD=30|RotationAngle=90|AreaColor=1")), "|RECORD=30|RotationAngle=90");
}

}  // namespace
}  // namespace norvex::sch
