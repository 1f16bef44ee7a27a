/*
 * Checks reading and setting a record's font on records parsed from stored text, from the value in
 * memory through to the text written back. The cases cover the kinds with a font, some kinds
 * without one, and numbers too large to store.
 */
#include "sch/typed_record/record_fonts.hpp"

#include <gtest/gtest.h>

#include "core/testing_expected.hpp"
#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"

namespace norvex::sch {
namespace {

using testing::failure_of;
using testing::record;

SchRecord parsed_record(std::string_view text) {
  return norvex::testing::value_or_fail(parse_schematic_record(record(text)), text);
}

// The record as its writer stores it, read back.
SchRecord written_and_read(const SchRecord& edited) {
  auto fields = serialize_schematic_record(edited);
  // EXPECT is used because ASSERT needs a function returning void, and this one returns a record.
  EXPECT_TRUE(fields);
  return parsed_record(testing::text_of(*fields));
}

// The sixteen texts match the sixteen kinds in the switches; a new font-bearing kind needs a text
// here too.
TEST(RecordFonts, EveryFontBearingKindReadsAndStoresItsFont) {
  // One stored record per kind that names a font, each with font 3; after setting 7 the
  // written record must name font 7.
  for (const char* text : {
           "|RECORD=4|Text=a|FontID=3",
           "|RECORD=16|Name=E|TextFontID=3",
           "|RECORD=17|Text=GND|FontID=3",
           "|RECORD=17|Text=X|FontID=3|IsCrossSheetConnector=T",
           "|RECORD=18|Name=P|FontID=3",
           "|RECORD=25|Text=N|FontID=3",
           "|RECORD=28|Text=T|FontID=3",
           "|RECORD=32|Text=S|FontID=3",
           "|RECORD=33|Text=F|FontID=3",
           "|RECORD=34|Name=Designator|Text=U1|FontID=3",
           "|RECORD=41|Name=Value|Text=10k|FontID=3",
           "|RECORD=209|Text=n|FontID=3",
           "|RECORD=215|XSize=9|YSize=8|FontID=3",
           "|RECORD=216|Name=H|TextFontID=3",
           "|RECORD=217|Text=T|FontID=3",
           "|RECORD=226|Text=h|FontID=3",
       }) {
    SchRecord r = parsed_record(text);
    EXPECT_EQ(record_font_id(r), 3) << text;
    ASSERT_TRUE(set_record_font_id(r, 7)) << text;
    EXPECT_EQ(record_font_id(r), 7) << text;
    // Reading the written text back shows that the new number reaches the stored field and not
    // just the value in memory.
    EXPECT_EQ(record_font_id(written_and_read(r)), 7) << text;
  }
}

// The texts name FontID=3 on purpose: the missing font must follow from the kind, not from a
// missing field.
TEST(RecordFonts, OtherKindsHaveNoFontAndIgnoreTheSetter) {
  for (const char* text : {"|RECORD=14|FontID=3", "|RECORD=1|LibReference=R|FontID=3", "|RECORD=44|FontID=3"}) {
    SchRecord r = parsed_record(text);
    EXPECT_EQ(record_font_id(r), std::nullopt) << text;
    ASSERT_TRUE(set_record_font_id(r, 7)) << text;
    // The output must equal the input, so the stray FontID=3 survives and 7 appears nowhere.
    EXPECT_EQ(testing::text_of(*serialize_schematic_record(r)), text);
  }
}

// 40000 lies above 32767, the largest signed 16-bit value. The first two texts meet the check
// inside set_record_font_id, the other two the setters of their own kinds, hence the two styles of
// message.
TEST(RecordFonts, RefusesFontsBeyondSixteenBitsAndKeepsTheRecord) {
  struct Case {
    const char* text;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"|RECORD=25|Text=N|FontID=3", "FontID: expected a signed 16-bit font ID"},
           {"|RECORD=28|Text=T|FontID=3", "FontID: expected a signed 16-bit font ID"},
           {"|RECORD=4|Text=a|FontID=3", "FontID: 40000"},
           {"|RECORD=16|Name=E|TextFontID=3", "TextFontID: 40000"},
       }) {
    SchRecord r = parsed_record(c.text);
    EXPECT_EQ(failure_of(set_record_font_id(r, 40000)), c.failure);
    // A refused number must leave the old font 3 in place.
    EXPECT_EQ(record_font_id(r), 3) << c.text;
  }
}

}  // namespace
}  // namespace norvex::sch
