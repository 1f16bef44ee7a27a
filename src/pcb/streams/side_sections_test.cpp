/*
 * Runs the side-section parsers on byte strings built by hand and pins what they make of damaged,
 * repeated or oddly written input. `section` pairs raw bytes with a declared record count, so a
 * test can make the two disagree. The section parsers keep what they read before the trouble and
 * report leftover bytes as a number, while the footprint parameters parser returns an error.
 */
#include "pcb/streams/side_sections.hpp"

#include <gtest/gtest.h>

#include "core/testing_frames.hpp"

namespace norvex::pcb {
namespace {

using norvex::testing::framed;
using norvex::testing::u32;

using namespace std::string_literals;

// The section holds a view of `data`, so the string behind it has to outlive the section.
SideSection section(std::string name, std::uint32_t count, std::string_view data) {
  return SideSection{std::move(name), OpenedSection{{}, data, count}};
}

TEST(SideSections, PropertyRecordsStopAtTheCountOrTheFirstShortRecord) {
  std::string seven;
  for (int i = 0; i < 7; ++i) seven += framed("|I=" + std::to_string(i) + "\0tail"s);
  // Seven records are stored but the count says 5, so reading ends after "|I=4". The two whole
  // records left over are not counted as unreadable, and each text ends at its NUL, before "tail".
  const SideSectionRecords five = parse_custom_shape_records(section("CustomShapes", 5, seven));
  ASSERT_EQ(five.records.size(), 5u);
  EXPECT_EQ(five.records[4].text, "|I=4");
  EXPECT_EQ(five.records[4].position, 4u);
  EXPECT_EQ(five.unreadable_bytes, 0u);

  // The fourth record declares 50 bytes but has 2, so its 4-byte length and "xy" make up the 6
  // unreadable bytes.
  const std::string damaged = framed("|A=1") + framed("|A=2") + framed("|A=3") + u32(50) + "xy";
  const SideSectionRecords three = parse_extended_primitive_records(section("ExtendedPrimitiveInformation", 5, damaged));
  EXPECT_EQ(three.records.size(), 3u);
  EXPECT_EQ(three.unreadable_bytes, 6u);
}

TEST(SideSections, CornerRadiusChamferRecords) {
  // Keys match in any letter case and with spaces around them. Corners 0 and 1 are kept; SCR3
  // comes after a gap, SCR01 has a leading zero and SCR has no number, so none of them adds a
  // corner.
  const std::string data = framed("|PRIMITIVEINDEX=12.9|scr0.layer=TOP| SCR1.CRPCTEX =50|SCR3.LAYER=X|SCR01.LAYER=Y"
                                  "|SCR.LAYER=Z\0more"s) +
                           framed("|PrimitiveIndex=-3.7|SCR0.LAYER=TOP|SCR0.LAYER=BOTTOM") +
                           framed("|PRIMITIVEINDEX=1e300") + framed("|PRIMITIVEINDEX=abc");
  const CornerRadiusChamferRecords parsed = parse_corner_radius_chamfer_records(section("CornerRadiusChamfer", 4, data));
  ASSERT_EQ(parsed.records.size(), 4u);
  const CornerRadiusChamferRecord& first = parsed.records[0];
  EXPECT_EQ(first.primitive_index, 12);
  ASSERT_EQ(first.corners.size(), 2u);
  EXPECT_EQ(first.corners[0].layer, "TOP");
  EXPECT_EQ(first.corners[0].corner_radius, "");
  EXPECT_EQ(first.corners[1].layer, "");
  EXPECT_EQ(first.corners[1].corner_radius, "50");
  // Truncation goes toward zero, so -3.7 gives -3 and not -4. Of two SCR0.LAYER keys the later one
  // wins.
  EXPECT_EQ(parsed.records[1].primitive_index, -3);
  ASSERT_EQ(parsed.records[1].corners.size(), 1u);
  EXPECT_EQ(parsed.records[1].corners[0].layer, "BOTTOM");
  // 1e300 is a number but too large for the index, and "abc" is none; the records stay, without an
  // index.
  EXPECT_FALSE(parsed.records[2].primitive_index);
  EXPECT_FALSE(parsed.records[3].primitive_index);
  EXPECT_TRUE(parsed.records[3].corners.empty());
}

TEST(SideSections, WideStringsKeepTheLastEntryOfAnIndex) {
  const std::string utf16 = "H\0i\0\0\0"s;
  const std::string data = u32(7) + u32(2) +                          // no string bytes
                           u32(4) + u32(6) + utf16 +                   //
                           u32(4) + u32(4) + "O\0\0\0"s +              // the same index again
                           u32(static_cast<std::uint32_t>(-2)) + u32(1000) + "A\0"s;  // cut at the end
  const WideStringsTable table = parse_wide_strings(section("WideStrings6", 10, data));
  ASSERT_EQ(table.entries.size(), 4u);
  EXPECT_EQ(table.entries[0].string, "");
  // The first entry takes just its 8 bytes of index and length, so the second starts at 8.
  EXPECT_EQ(table.entries[1].offset, 8u);
  EXPECT_EQ(table.entries[1].string, utf16);
  EXPECT_EQ(find_wide_string(table, 4)->string, "O\0\0\0"s);
  // The last entry declares 1000 bytes and has 2. It is kept with what is there, its declared
  // length is preserved, and nothing counts as unreadable.
  EXPECT_EQ(find_wide_string(table, -2)->string, "A\0"s);
  EXPECT_EQ(find_wide_string(table, -2)->record_length, 1000u);
  EXPECT_EQ(find_wide_string(table, 5), nullptr);
  EXPECT_EQ(table.unreadable_bytes, 0u);

  // Six bytes cannot hold the 8-byte head of an entry, so here they all count as unreadable.
  const WideStringsTable short_head = parse_wide_strings(section("WideStrings6", 10, u32(1) + "\x02\x00"s));
  EXPECT_TRUE(short_head.entries.empty());
  EXPECT_EQ(short_head.unreadable_bytes, 6u);
  EXPECT_EQ(find_wide_string(parse_wide_strings(section("WideStrings6", 0, "")), 0), nullptr);
}

TEST(FootprintParameters, ReadTheFirstRecordAndNameTheStream) {
  EXPECT_FALSE(parse_footprint_parameters(std::nullopt, "FP"));
  // The outer optional tells whether there was a stream, the inner result whether its first record
  // could be read.
  const auto failed = parse_footprint_parameters("abc"s, std::nullopt);
  ASSERT_TRUE(failed && !*failed);
  EXPECT_EQ(failed->error().message(), "truncated record: needed 4 bytes, only 3 remain [stream=<unresolved>/Parameters, offset=0]");
  const std::string bytes = framed("|A=1\0"s) + "rest";
  const auto read = parse_footprint_parameters(bytes, "FP");
  ASSERT_TRUE(read && *read);
  EXPECT_EQ((*read)->record.payload, "|A=1\0"s);
  EXPECT_EQ((*read)->trailing, "rest");
}

}  // namespace
}  // namespace norvex::pcb
