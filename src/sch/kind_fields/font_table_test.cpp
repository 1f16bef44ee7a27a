/*
 * Checks the font table from reading a header to writing it back: defaults and range errors, the
 * FontIDs given when fonts are added, translated or remapped, the reading of stored ids, and the
 * replacement of changed keys. Headers are built from text by record(), and failures are compared
 * as "field: reason" text through failure_of().
 */
#include "sch/kind_fields/font_table.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::failure_of;
using testing::record;

TEST(FontTable, ReadsTheHeaderFontsWithDefaults) {
  // A missing count and a count of 0 both end in the default table.
  for (const char* header : {"|RECORD=31", "|RECORD=31|FontIdCount=0"}) {
    auto table = font_table_from_record(record(header));
    ASSERT_TRUE(table) << header;
    ASSERT_EQ(table->fonts.size(), 1u);
    EXPECT_EQ(table->fonts[0].font_name, "Times New Roman");
    EXPECT_EQ(table->fonts[0].size, 10);
  }
  // Font 2 stores nothing but Bold2, so its name and size show the per-font defaults. The size is
  // 0 here, not 10, because the default table is made only for an empty list.
  auto two = parse_font_table(record("|FontIdCount=2|FontName1=Arial|Size1=10|Bold2=T"));
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0].font_name, "Arial");
  EXPECT_EQ((*two)[0].size, 10);
  EXPECT_EQ((*two)[1].font_name, "Times New Roman");
  EXPECT_EQ((*two)[1].size, 0);
  EXPECT_TRUE((*two)[1].bold);
}

TEST(FontTable, RefusesCountsAndSizesOutOfRange) {
  struct Case {
    const char* header;
    const char* failure;
  };
  // The entry with both Size1 and Rotation1 out of range pins the order of the checks: size is
  // reported first.
  const Case cases[] = {
      {"|FontIdCount=1000", "FontIdCount: expected a value from 0 through 999"},
      {"|FontIdCount=-1", "FontIdCount: expected a value from 0 through 999"},
      {"|FontIdCount=1|Size1=40000", "Size: value exceeds managed Param provider width"},
      {"|FontIdCount=1|Size1=40000|Rotation1=40000", "Size: value exceeds managed Param provider width"},
      {"|FontIdCount=1|Rotation1=-40000", "Rotation: value exceeds managed Param provider width"},
      {"|FontIdCount=1|Size1=ten", "Size1: expected a signed integer"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(parse_font_table(record(c.header))), c.failure) << c.header;
  EXPECT_EQ(failure_of(make_font_table(std::vector<FontEntry>(1000))),
            "FontIdCount: expected a portable stored count from 0 through 999");
}

TEST(FontTable, FindsAddsAndTranslatesFonts) {
  FontTable table = *make_font_table({FontEntry{"Arial", 10}});
  // The name differs in case alone, so the existing FontID comes back and the next new font gets
  // 2.
  EXPECT_EQ(add_font_id(table, FontEntry{"arial", 10}).value(), 1);
  EXPECT_EQ(add_font_id(table, FontEntry{"Arial", 12}).value(), 2);

  // Arial 12 is already font 2, and Courier is appended as font 3, hence the translation 2, 3.
  ASSERT_TRUE(translate_font_ids(table, {FontEntry{"Arial", 12}, FontEntry{"Courier", 8}}, 2));
  EXPECT_EQ(table.translation, (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(table.fonts.size(), 3u);
  // The list is empty, so the failure comes from the count argument alone.
  EXPECT_EQ(failure_of(translate_font_ids(table, {}, 1001)),
            "FontIdCount: expected a translator count from 0 through 1000");

  std::vector<FontEntry> full(999);
  // Distinct sizes make 999 different fonts. The table is exactly full, and "New" matches none of
  // them by name.
  for (std::size_t i = 0; i < full.size(); ++i) full[i].size = static_cast<std::int64_t>(i);
  FontTable big = *make_font_table(full);
  EXPECT_EQ(failure_of(add_font_id(big, FontEntry{"New", 1})), "FontIdCount: font table is full at the portable limit of 999");
  EXPECT_EQ(failure_of(translate_font_ids(big, {FontEntry{"New", 1}}, 1)),
            "FontIdCount: font table is full at the portable limit of 999");
  EXPECT_EQ(failure_of(remap_font_ids(big, {FontEntry{"New", 1}})),
            "FontIdCount: font table is full at the portable limit of 999");
  // None of the three refused calls may have added a font.
  EXPECT_EQ(big.fonts.size(), 999u);
}

TEST(FontTable, RemapsAListOfFontsIntoTheTable) {
  FontTable table = *make_font_table({FontEntry{"Arial", 10}, FontEntry{"Courier", 8}});
  // Two fonts equal to one entry share its FontID; a new one is appended.
  auto map = remap_font_ids(table, {FontEntry{"COURIER", 8}, FontEntry{"Courier", 8}, FontEntry{"Symbol", 9}});
  ASSERT_TRUE(map);
  EXPECT_EQ(*map, (FontIdMap{{1, 2}, {2, 2}, {3, 3}}));
  EXPECT_EQ(table.fonts.size(), 3u);
}

TEST(FontTable, RemapsStoredIds) {
  FontTable table = *make_font_table({});
  EXPECT_EQ(remap_font_id(table, 0), 1);
  EXPECT_EQ(remap_font_id(table, 1001), 1);
  // 1000 is the last id taken as it stands, one above the largest table, while 1001 falls back to
  // 1.
  EXPECT_EQ(remap_font_id(table, 1000), 1000);
  table.renumbering = {{1, 7}, {5, 2}};
  // Id 0 is first read as 1 and then renumbered to 7.
  EXPECT_EQ(remap_font_id(table, 0), 7);
  EXPECT_EQ(remap_font_id(table, 5), 2);
  EXPECT_EQ(remap_font_id(table, 6), 6);
  table.unmapped_reads_as_first = true;
  // Id 6 has no renumbering, so the flag turns it into 1 where it gave 6 before.
  EXPECT_EQ(remap_font_id(table, 6), 1);
  EXPECT_EQ(read_font_id(record("|FontID=70000")), 4464);
}

TEST(FontTable, ReplacedFontKeysTouchOnlyWhatChanged) {
  const auto text_of = [](const RawFields& fields) {
    std::string out;
    for (const auto& [key, value] : fields.fields()) out.append("|").append(key).append("=").append(value);
    return out;
  };
  // The twin of font 2's name shows whether its keys were touched: it survives while font 2 is
  // unchanged and goes once the font is edited.
  const std::string stored = "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Arial|Size2=8|%UTF8%FontName2=X|FontName2=X|Bold2=T";
  FontEntry arial;
  arial.font_name = "Arial";
  arial.size = 10;
  FontEntry x;
  x.font_name = "X";
  x.size = 8;
  x.bold = true;
  FontEntry italic_x = x;
  italic_x.bold = false;
  italic_x.italic = true;
  struct Case {
    std::vector<FontEntry> fonts;
    const char* expected;
  };
  const Case cases[] = {
      {{arial, x}, "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Arial|Size2=8|%UTF8%FontName2=X|FontName2=X|Bold2=T"},
      {{arial, italic_x}, "|RECORD=31|FontIdCount=2|Size1=10|FontName1=Arial|Size2=8|FontName2=X|Italic2=T"},
      {{arial, x, arial}, "|RECORD=31|FontIdCount=3|Size1=10|FontName1=Arial|Size2=8|%UTF8%FontName2=X|FontName2=X|Bold2=T"
                          "|Size3=10|FontName3=Arial"},
      {{arial}, "|RECORD=31|FontIdCount=1|Size1=10|FontName1=Arial"},
      {{}, "|RECORD=31"},
  };
  for (const Case& c : cases) {
    RawFields fields = record(stored);
    // The fonts as read come from the same stored text, so the differences are those the case
    // makes.
    replace_font_table_fields(fields, parse_font_table(fields).value(), c.fonts);
    EXPECT_EQ(text_of(fields), c.expected);
    // Reading the result again must give the fonts asked for, including an empty list once
    // FontIdCount is gone.
    EXPECT_EQ(parse_font_table(fields).value(), c.fonts);
  }
}

}  // namespace
}  // namespace norvex::sch
