/*
 * Checks how cmap tables built in memory are parsed: which encoding record is chosen, how format 4
 * and format 12 subtables become runs, and which label a damaged table reports. A helper wraps raw
 * cmap bytes in a font with no other table, reads its directory and passes both to the parser. The
 * tests then query the resulting map by code, or compare the structured text of the error.
 */
#include "text/ttf_metrics/character_map.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::ttf_metrics {
namespace {

using namespace sfnt::testing;

// The buffer is static so that the bytes outlive the call. The next call on the same thread
// overwrites them, but a map returned earlier owns its runs and stays valid.
MetricsResult<CharacterMap> map_of(const std::string& cmap) {
  static thread_local std::string file;
  file = sfnt_face({{"cmap", cmap}});
  return parse_character_map(file, *read_table_directory(file, 0, "f"));
}

// A format 4 subtable mapping one code to one glyph.
std::string single(std::uint16_t code, std::uint16_t glyph) {
  // The delta is taken modulo 65536: for 'A' (0x41) and glyph 1 it is 0xFFC0, and 0x41 + 0xFFC0
  // wraps to 1. The closing 0xFFFF segment has delta 1, which wraps to glyph 0.
  return format4_subtable({{code, code, static_cast<std::uint16_t>(glyph - code), 0}, {0xFFFF, 0xFFFF, 1, 0}});
}

TEST(CharacterMap, EncodingRecordPreference) {
  struct Case {
    std::vector<std::pair<std::pair<std::uint16_t, std::uint16_t>, std::string>> records;
    std::uint32_t glyph_of_a;
  };
  // Each record carries a different glyph for 'A', so the result tells which one was read. (3, 1)
  // and (3, 10) win over platform 0 in either order, and between equals the first stays, so the
  // garbage in the second (3, 1) does no harm. (1, 0) and (3, 5) are passed over.
  const std::vector<Case> cases{
      {{{{0, 3}, single('A', 1)}, {{3, 1}, single('A', 2)}}, 2},
      {{{{3, 10}, single('A', 3)}, {{0, 4}, single('A', 4)}}, 3},
      {{{{0, 3}, single('A', 5)}, {{0, 4}, single('A', 6)}}, 5},
      {{{{3, 1}, single('A', 7)}, {{3, 1}, "garbage"}}, 7},
      {{{{1, 0}, single('A', 8)}}, 0},
      {{{{3, 5}, single('A', 8)}, {{0, 9}, single('A', 9)}}, 9},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto map = map_of(cmap_table(cases[i].records));
    ASSERT_TRUE(map) << i;
    EXPECT_EQ(map->glyph('A'), cases[i].glyph_of_a) << i;
  }
  EXPECT_TRUE(map_of(cmap_table({{{1, 0}, single('A', 8)}}))->empty());
  EXPECT_TRUE(map_of(cmap_table({{{3, 1}, be16s({6, 0, 0})}}))->empty());  // an unread format
}

TEST(CharacterMap, Format4Segments) {
  // A range offset counts bytes from its own slot in the offset array. Segment 1 of 5 has four
  // slots left, 8 bytes, so offset 8 lands on array entry 0. Segment 2 has three slots left, 6
  // bytes, so offset 12 lands on entry 3.
  const std::string table = format4_subtable(
      {
          {0x41, 0x41, 0xFFFF, 0},           // 0x41 -> 0x40
          {0x50, 0x52, 0, 8},                // from the glyph array: 7, 0, 9 (+ delta 0)
          {0x60, 0x61, 3, 12},               // array entries 0 (stays 0 despite the delta) and 4 + 3
          {0xFFF0, 0xFFFF, 0x10, 0},         // wraps past 0xFFFF
          {0xFFFF, 0xFFFF, 1, 0},
      },
      {7, 0, 9, 0, 4});
  auto map = map_of(cmap_table({{{3, 1}, table}}));
  ASSERT_TRUE(map) << map.error().structured();
  struct Case { std::uint32_t code; std::optional<std::uint32_t> glyph; };
  // 0xFFF0 + 0x10 wraps to glyph 0, which is still a mapped code, unlike the absent 0xFFEF. 0xFFFF
  // keeps 0xF from the wrapping segment, not the 0 that the closing segment would give.
  for (const Case& c : std::initializer_list<Case>{{0x41, 0x40}, {0x50, 7}, {0x51, 0}, {0x52, 9}, {0x60, 0}, {0x61, 7},
                                                   {0xFFF0, 0}, {0xFFEF, std::nullopt}, {0xFFFF, 0xF}, {0x42, std::nullopt}}) {
    EXPECT_EQ(map->find(c.code), c.glyph) << std::hex << c.code;
  }
  // The 16 codes are 0xFFF0..0xFFFF; 0xFFFF lies in two segments but counts once.
  EXPECT_EQ(map->code_count(), 1 + 3 + 2 + 16u);
}

TEST(CharacterMap, LaterSegmentsAndGroupsReplaceEarlierOnes) {
  // The second segment cuts a hole in the first, so 0x32 must still get its glyph from the first
  // segment's start.
  auto segments = map_of(cmap_table({{{3, 1}, format4_subtable({{0x20, 0x40, 100, 0}, {0x30, 0x31, 1000, 0},
                                                                 {0xFFFF, 0xFFFF, 1, 0}})}}));
  EXPECT_EQ(segments->glyph(0x2F), 0x2F + 100u);
  EXPECT_EQ(segments->glyph(0x30), 0x30 + 1000u);
  EXPECT_EQ(segments->glyph(0x32), 0x32 + 100u);
  // The groups are deliberately unsorted: the second covers the first completely, then the third
  // replaces the single code 0x42. Code 0x41 is 0x31 places into the second group, hence 100 +
  // 0x31.
  auto groups = map_of(cmap_table({{{3, 10}, format12_subtable({{0x41, 0x43, 10}, {0x10, 0x50, 100}, {0x42, 0x42, 7}})}}));
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->glyph(0x41), 100u + 0x31);
  EXPECT_EQ(groups->glyph(0x42), 7u);
  EXPECT_EQ(groups->glyph(0x43), 100u + 0x33);
  auto simple = map_of(cmap_table({{{3, 10}, format12_subtable({{0x41, 0x43, 10}})}}));
  EXPECT_EQ(simple->glyph(0x42), 11u);
  EXPECT_EQ(simple->glyph(0x43), 12u);
}

TEST(CharacterMap, HugeGroupsStayRunsAndBadOnesFail) {
  // One group over every 32-bit code keeps the characters only, as one run.
  auto all = map_of(cmap_table({{{3, 10}, format12_subtable({{0, 0xFFFFFFFF, 0}})}}));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->code_count(), 0x110000u);
  EXPECT_EQ(all->runs().size(), 1u);
  EXPECT_FALSE(map_of(cmap_table({{{3, 10}, format12_subtable({{0x110000, 0x120000, 0}})}}))->find(0x110000));
  // The last code would need glyph 0xFFFFFFF0 + 0x10, which no longer fits in 32 bits.
  EXPECT_EQ(map_of(cmap_table({{{3, 10}, format12_subtable({{0x10, 0x20, 0xFFFFFFF0}})}})).error().structured(),
            "Malformed(\"cmap12 startGlyphID\")");
  // A group is 12 bytes: start, end, glyph. Dropping 2 bytes cuts the second group's glyph;
  // dropping 6 removes the glyph and half of the end code.
  std::string cut = format12_subtable({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(map_of(cmap_table({{{3, 10}, cut.substr(0, cut.size() - 2)}})).error().structured(),
            "Malformed(\"cmap12 startGlyphID\")");
  EXPECT_EQ(map_of(cmap_table({{{3, 10}, cut.substr(0, cut.size() - 6)}})).error().structured(),
            "Malformed(\"cmap12 endCharCode\")");
}

TEST(CharacterMap, MalformedLabels) {
  // Offset 4 skips both slots of the offset array, so 0x41 reads the only array entry and 0x42
  // reads past it.
  const std::string segments = format4_subtable({{0x41, 0x42, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5});
  struct Case { std::string cmap; const char* label; };
  // Each table ends just before or inside the field its label names. The cut at 28 bytes keeps the
  // 14-byte header, end codes, padding, start codes and deltas of two segments, and stops before
  // the range offsets.
  const std::vector<Case> cases{
      {"", "cmap numTables"},
      {be16s({0, 1, 3}), "cmap encodingID"},
      {be16s({0, 1, 3, 1}) + be16(0), "cmap subtable offset"},
      {be16s({0, 1, 3, 1}) + be32(200), "cmap subtable format"},
      {cmap_table({{{3, 1}, be16s({4, 0, 0})}}), "cmap4 segCountX2"},
      {cmap_table({{{3, 1}, format4_subtable({{0x41, 0x41, 0, 0}, {0xFFFF, 0xFFFF, 1, 0}}).substr(0, 28)}}),
       "cmap4 idRangeOffset"},
      {cmap_table({{{3, 1}, segments}}), "cmap4 glyphIdArray"},
  };
  for (const Case& c : cases) {
    auto map = map_of(c.cmap);
    ASSERT_FALSE(map) << c.label;
    EXPECT_EQ(map.error().structured(), std::string("Malformed(\"") + c.label + "\")");
  }
  EXPECT_EQ(parse_character_map("", {}).error().structured(), "MissingTable(\"cmap\")");
}

TEST(CharacterMap, SymbolAliases) {
  // 0xF041..0xF043 map to glyphs 5..7. Under record (3, 0) they also serve 0x42 and 0x43, while
  // under (3, 1) the same bytes must give no aliases.
  const std::string symbol = format4_subtable(
      {{0x41, 0x41, static_cast<std::uint16_t>(9 - 0x41), 0},
       {0xF041, 0xF043, static_cast<std::uint16_t>(5 - 0xF041), 0},
       {0xF044, 0xF044, static_cast<std::uint16_t>(0 - 0xF044), 0},
       {0xFFFF, 0xFFFF, 1, 0}});
  auto map = map_of(cmap_table({{{3, 0}, symbol}}));
  ASSERT_TRUE(map);
  EXPECT_EQ(map->glyph(0x41), 9u);  // already mapped: kept
  EXPECT_EQ(map->glyph(0x42), 6u);
  EXPECT_EQ(map->glyph(0x43), 7u);
  EXPECT_FALSE(map->find(0x44));  // glyph 0 adds nothing
  auto plain = map_of(cmap_table({{{3, 1}, symbol}}));
  EXPECT_FALSE(plain->find(0x42));
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
