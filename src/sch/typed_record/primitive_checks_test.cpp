/*
 * Parses one short record text per case and compares the outcome with an exact string, so both the
 * wording of a refusal and the field it names are fixed. A table pairs each text with the failure
 * expected of it; failure_of turns the parse result into the field and its reason, or into "no
 * failure" when the record is accepted. Where a text holds two bad values only one is reported,
 * and the expected string shows which check came first.
 */
#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::sch {
namespace {

using testing::record;

// Every range check of the primitive kinds, with its exact field and reason, in the order the
// checks run.
TEST(PrimitiveChecks, RefuseOutOfRangeValuesWithExactReasons) {
  struct Case {
    const char* fields;
    // The field named need not be the key that held the bad value: for RECORD=14, LineStyleExt=4
    // is refused as LineStyle, while LineStyle=9 passes.
    const char* failure;
  };
  // The order of the checks belongs to the kind and does not follow the order of the keys.
  // RECORD=3 tests Orientation, then LineWidth, then Symbol, so Symbol=37 is named only when the
  // other two are in range. RECORD=41 names Justification although ReadOnlyState stands first in
  // the text. For RECORD=26 neither count is refused by itself, yet 32767 + 51 = 32818 is one
  // above the combined limit of 32817. Orientation=x, which is no number, is accepted, whereas -1
  // is refused.
  const Case cases[] = {
      {"|RECORD=13|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=13|LineStyle=-1", "no failure"},
      {"|RECORD=13|LineStyle=-1|LineStyleExt=-2", "LineStyle: line style must be 0..=3"},
      {"|RECORD=13|LineWidth=9|LineStyle=7", "LineWidth: line width must be 0..=3"},
      {"|RECORD=14|LineStyle=9", "no failure"},
      {"|RECORD=14|LineStyleExt=4", "LineStyle: line style must be 0..=3"},
      {"|RECORD=14|LineStyleExt=-1", "LineStyle: line style must be 0..=3"},
      {"|RECORD=8|LineWidth=-1", "LineWidth: line width must be 0..=3"},
      {"|RECORD=6|StartLineShape=9|LineShapeSize=5", "no failure"},
      {"|RECORD=6|StartLineShape=-1", "StartLineShape: line shape must be non-negative"},
      {"|RECORD=6|EndLineShape=-3", "EndLineShape: line shape must be non-negative"},
      {"|RECORD=6|LineStyle=4", "LineStyle: line style must be 0..=3"},
      {"|RECORD=7|LocationCount=-1", "LocationCount: vertex count must be 0..=32767"},
      {"|RECORD=5|ExtraLocationCount=32768", "ExtraLocationCount: vertex count must be 0..=32767"},
      {"|RECORD=3|Symbol=37", "Symbol: IEEE symbol must be 0..=36"},
      {"|RECORD=3|Orientation=4|LineWidth=9", "Orientation: orientation must be 0..=3"},
      {"|RECORD=3|Symbol=37|LineWidth=9", "LineWidth: line width must be 0..=3"},
      {"|RECORD=3|Symbol=37|Orientation=4", "Orientation: orientation must be 0..=3"},
      {"|RECORD=28|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=209|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=27|LineWidth=5", "LineWidth: line width must be 0..=3"},
      {"|RECORD=26|LocationCount=32767|ExtraLocationCount=51", "LocationCount: combined vertex count must be 0..=32817"},
      {"|RECORD=37|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=22|Orientation=4", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=22|Orientation=-1", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=22|Orientation=x", "no failure"},
      {"|RECORD=25|Justification=9", "Justification: expected a justification from 0 through 8"},
      {"|RECORD=25|Orientation=5|Justification=9", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=211|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=225|LineStyle=5", "LineStyle: line style must be 0..=3"},
      {"|RECORD=29|Size=-99999", "no failure"},
      {"|RECORD=31|SheetStyle=18", "SheetStyle: expected a value from 0 through 17"},
      {"|RECORD=31|DocumentBorderStyle=2", "DocumentBorderStyle: expected a value from 0 through 1"},
      {"|RECORD=31|Display_Unit=256", "Display_Unit: expected a value from 0 through 255"},
      {"|RECORD=31|ReferenceZoneStyle=-1|SheetStyle=20", "SheetStyle: expected a value from 0 through 17"},
      {"|RECORD=31|FontIdCount=1000|SheetStyle=20", "FontIdCount: expected a value from 0 through 999"},
      {"|RECORD=18|Style=256", "Style: expected an unsigned byte value"},
      {"|RECORD=18|Style=-1", "Style: expected an unsigned byte value"},
      {"|RECORD=18|IOType=4", "IOType: unsupported enum value"},
      {"|RECORD=18|Alignment=3", "Alignment: unsupported enum value"},
      {"|RECORD=18|BorderWidth=4", "BorderWidth: expected a value from 0 through 3"},
      {"|RECORD=17|Style=11", "Style: unsupported enum value"},
      {"|RECORD=17|Orientation=4", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=4|Orientation=4", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=226|Justification=9", "Justification: expected a justification from 0 through 8"},
      {"|RECORD=34|Orientation=7", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=41|ReadOnlyState=4|Justification=9", "Justification: expected a justification from 0 through 8"},
      {"|RECORD=41|ReadOnlyState=4", "ReadOnlyState: expected a value from 0 through 3"},
      {"|RECORD=41|ParamType=99", "no failure"},
      {"|RECORD=43|Style=2", "Style: expected parameter-set style 0 or 1"},
      {"|RECORD=30|LineWidth=4", "LineWidth: line width must be 0..=3"},
      {"|RECORD=30|Orientation=-1", "Orientation: expected an orientation from 0 through 3"},
      {"|RECORD=14|OwnerPartDisplayMode=256|LineWidth=4", "OwnerPartDisplayMode: expected a value in [0, 255], got 256"},
  };
  // EXPECT_EQ does not leave the loop, so the remaining cases still run after a mismatch. The
  // record text is printed because many cases share one expected string. Moving a check ahead of
  // another can change the answer of the cases with two bad values.
  for (const Case& c : cases) EXPECT_EQ(testing::failure_of(parse_schematic_record(record(c.fields))), c.failure) << c.fields;
}

}  // namespace
}  // namespace norvex::sch
