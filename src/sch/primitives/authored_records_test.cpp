/*
 * Pins the exact field text that newly authored records are written as, so a changed default, a
 * moved key or an extra key fails a test. Most checks author a record from an identifier state of
 * 0, run it through its kind's writer and compare the whole string. The expected strings are put
 * together from the shared leading keys, the kind's own keys and an identifier drawn separately
 * from the same state. The later tests edit a record before writing it, or look at its members
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/primitives/erc_violation_names.hpp"
#include "sch/record/record_identity.hpp"

namespace norvex::sch {
namespace {

using testing::text_of;

// The common keys every authored record starts with, and its identifier drawn from state 0.
std::string common_keys(std::string_view record) {
  return "|RECORD=" + std::string(record) + "|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1";
}

// Matches an authored record's identifier only because authored_text also starts its state at 0;
// the two starting values must stay equal.
std::string first_unique_id() {
  std::uint64_t state = 0;
  return next_unique_id(state);
}

// The writer is a template parameter so that a lambda can stand in for writers that take more than
// the record. A refused write reports its structured error and yields an empty string, so the
// caller's comparison fails as well.
template <class Record, class Writer>
std::string authored_text(SchResult<Record> (*author)(std::uint64_t&), Writer write) {
  std::uint64_t state = 0;
  auto record = author(state);
  EXPECT_TRUE(record);
  auto fields = write(*record);
  EXPECT_TRUE(fields) << fields.error().structured();
  return fields ? text_of(*fields) : std::string();
}

// Whole strings are compared, so key order and missing keys count as much as values. Nothing here
// expects a Location key, for instance.
TEST(AuthoredRecords, CarryExactlyTheKindsKeysAndDefaults) {
  const std::string id = "|UniqueID=" + first_unique_id();
  EXPECT_EQ(authored_text(author_net_label_record, write_net_label_record),
            common_keys("25") + "|Color=128|FontID=1|Text=NetLabel1" + id);
  EXPECT_EQ(authored_text(author_text_frame_record, write_text_frame_record),
            common_keys("28") + "|Corner.X=50|Corner.Y=50|AreaColor=16777215|FontID=1|IsSolid=T|Alignment=1|WordWrap=T"
                                "|ClipToRect=T|Text=Type @ to refer to a designator|TextMargin_Frac=5" + id);
  // The text holds SuppressAll but no list of violation kinds, although the record itself carries
  // the default list, as the last test shows.
  EXPECT_EQ(authored_text(author_no_erc_record, write_no_erc_record),
            common_keys("22") + "|Color=255|Orientation=1|Symbol=Thin Cross|IsActive=T|SuppressAll=T" + id);
  EXPECT_EQ(authored_text(author_note_record, write_note_record),
            common_keys("209") + "|Corner.X=50|Corner.Y=50|AreaColor=9895935|FontID=1|IsSolid=T|ShowBorder=T"
                                 "|Alignment=1|WordWrap=T|ClipToRect=T|Text=Type @ to refer to a designator"
                                 "|TextMargin=5|Author=Author" + id);
  // A port's identifier is not its last key: Height and AutoSize follow it.
  EXPECT_EQ(authored_text(author_port_record, write_port_record),
            common_keys("18") + "|Alignment=1|Width=50|Color=128|FontID=1|AreaColor=8454143|TextColor=128|Name=Port" + id +
                "|Height=10|AutoSize=T");
  EXPECT_EQ(authored_text(author_power_port_record, [](const PowerPortRecord& r) { return write_power_port_record(r, false); }),
            common_keys("17") + "|Style=2|ShowNetName=T|Color=128|FontID=1|Text=Text" + id);
  EXPECT_EQ(authored_text(author_label_record, [](const LabelRecord& r) { return write_label_record(r, 226); }),
            common_keys("226") + "|Color=8388608|FontID=1|Text=Text" + id);
  EXPECT_EQ(authored_text(author_parameter_set_record, write_parameter_set_record),
            common_keys("43") + "|Color=255|Name=Parameter Set" + id);
  // Pie charts and IEEE symbols are expected without a UniqueID, unlike the other kinds in this
  // test.
  EXPECT_EQ(authored_text(author_pie_chart_record, write_pie_chart_record),
            common_keys("9") + "|Radius=10|LineWidth=1|StartAngle=30.000|EndAngle=320.000|Color=16711680"
                               "|AreaColor=12632256|IsSolid=T");
  EXPECT_EQ(authored_text(author_ieee_symbol_record, write_ieee_symbol_record),
            common_keys("3") + "|Symbol=26|ScaleFactor=10|Color=255");
  EXPECT_EQ(authored_text(author_polygon_record, write_polygon_record),
            common_keys("7") + "|LineWidth=3|Color=16711680|AreaColor=12632256|IsSolid=T" + id);
}

TEST(AuthoredRecords, DesignatorsWriteNameAndReadOnlyState) {
  std::uint64_t state = 0;
  const ParameterRecord designator = *author_parameter_record(state, true);
  EXPECT_EQ(text_of(*write_parameter_record(designator, 34, true)),
            common_keys("34") + "|Color=8388608|FontID=1|Text=*|Name=Designator|ReadOnlyState=1|UniqueID=" +
                first_unique_id());
  // Going back to 0 makes the second record draw the same identifier as the first.
  state = 0;
  const ParameterRecord parameter = *author_parameter_record(state, false);
  EXPECT_EQ(text_of(*write_parameter_record(parameter, 41, false)),
            common_keys("41") + "|Color=8388608|FontID=1|Text=*|UniqueID=" + first_unique_id());
}

// Each axis is ordered by itself, and a fraction travels with its whole part. X is given as 100
// with fraction 1 against 20, so 20 becomes Location.X and the 100 with its fraction moves to the
// corner; Y is already in order, 50 before 80.
TEST(AuthoredRecords, NewRectanglesPutLocationAtTheSmallerCorner) {
  std::uint64_t state = 0;
  RectangleRecord rectangle = *author_rectangle_record(state);
  rectangle.graphical.location = SchPoint{{100, 1}, {50, 0}};
  rectangle.corner = SchPoint{{20, 0}, {80, 0}};
  rectangle.line_style = 3;
  const RawFields fields = *write_rectangle_record(rectangle);
  EXPECT_EQ(text_of(fields), common_keys("14") +
                                 "|Location.X=20|Location.Y=50|Corner.X=100|Corner.X_Frac=1|Corner.Y=80"
                                 "|LineStyleExt=3|Color=128|AreaColor=11599871|IsSolid=T|UniqueID=" +
                                 first_unique_id());
}

TEST(AuthoredRecords, TheSheetHeaderListsItsFontsFirst) {
  std::uint64_t state = 0;
  SheetRecord sheet = *author_sheet_header_record(state);
  FontEntry arial{"Arial", 8};
  arial.bold = true;
  // A new sheet already lists one font, so this one becomes number 2 and its keys end in 2.
  sheet.fonts.push_back(arial);
  const std::string text = text_of(*write_sheet_header_record(sheet));
  // Only the text before HotSpotGridOn is compared. If that key were missing, find would give
  // npos, substr would return the whole text and the comparison would fail.
  EXPECT_EQ(text.substr(0, text.find("|HotSpotGridOn")),
            "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Times New Roman|Size2=8|Bold2=T|FontName2=Arial"
            "|UseMBCS=T|IsBOC=T");
  EXPECT_NE(text.find("|SheetNumberSpaceSize=12|AreaColor=16317695|"), std::string::npos) << text;
  EXPECT_NE(text.find("|ReferenceZonesOn=T|CustomXZones=6|"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("|Display_Unit=0")) << text;
}

TEST(AuthoredRecords, DefaultSuppressedViolationsAreTheFixedList) {
  const std::string& list = default_suppressed_error_kinds();
  // This counts characters, not names.
  EXPECT_EQ(list.size(), 579u);
  EXPECT_TRUE(list.starts_with("Port not linked to parent sheet symbol,Unconnected wires,"));
  EXPECT_TRUE(list.ends_with(",Multiple harness types on a harness"));
  std::uint64_t state = 0;
  const NoErcRecord marker = *author_no_erc_record(state);
  EXPECT_EQ(marker.error_kinds.value, list);
  // 152 commas separate 153 entries, as long as no entry holds a comma itself.
  EXPECT_EQ(std::count(marker.connection_pairs.value.begin(), marker.connection_pairs.value.end(), ','), 152);
}

}  // namespace
}  // namespace norvex::sch
