/*
 * Tests both directions of the corner-radius handling: property records are parsed from an
 * in-memory board into lists per Pad, and a list is encoded into a footprint record compared byte
 * for byte.
 */
#include "pcb/extraction/pad_corner_records.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;
using pcb::testing::property_record;

// The board holds just the corner-radius section and no Pads, so the Pad count is passed in by the
// test.
BoardPadCorners corners_of(const std::vector<std::string>& records, std::size_t pad_count) {
  std::string data;
  for (const std::string& text : records) data += property_record(text);
  auto board = parse_pcbdoc(pcb::testing::inventory_of({{"CornerRadiusChamfer/Header", pcb::testing::u32(records.size())},
                                                  {"CornerRadiusChamfer/Data", data}}));
  EXPECT_TRUE(board);
  return read_pad_corner_values(*board, pad_count);
}

TEST(PadCornerRecords, ValuesPerPadAndLayer) {
  const BoardPadCorners corners = corners_of(
      {
          "|PRIMITIVEINDEX=1|SCR0.LAYER=top layer|SCR0.CRPCTEX= 50 |SCR1.LAYER=Bottom|SCR1.CRPCTEX=25 \0\0"s,
          "|PRIMITIVEINDEX=1|SCR0.LAYER= TOP LAYER |SCR0.CRPCTEX=40",
          "|PRIMITIVEINDEX=0|SCR0.LAYER=TOP|SCR0.CRPCTEX=50%|SCR1.LAYER=MID1|SCR1.CRPCTEX=\xff" "1",
          "|PRIMITIVEINDEX=2|SCR0.LAYER=TOP|SCR0.CRPCTEX=10",  // equals the Pad count
          "|SCR0.LAYER=TOP|SCR0.CRPCTEX=10",
      },
      2);
  ASSERT_EQ(corners.per_pad.size(), 2u);
  EXPECT_TRUE(corners.per_pad[0].empty());
  // The later TOP LAYER value replaces the first in place.
  EXPECT_EQ(corners.per_pad[1], (PadCornerValues{{"TOP LAYER", 40}, {"BOTTOM", 25}}));
  // Both come from the record for Pad 0, whose values "50%" and "\xff1" do not read as numbers.
  // The record with index 2 and the one without an index are skipped uncounted.
  EXPECT_EQ(corners.entries_left_out, 2u);
}

TEST(PadCornerRecords, FootprintRecords) {
  // Index 7 is written as given, and 12.5 is padded to six decimals.
  auto record = encode_corner_record(7, {{"TOP", 12.5}, {"BOTTOM", 50}});
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, property_record("|SCR0.LAYER=TOP|SCR0.CRPCTEX=12.500000|SCR1.LAYER=BOTTOM|SCR1.CRPCTEX=50.000000"
                                     "|PRIMITIVEINDEX=7"));
}

}  // namespace
}  // namespace norvex::pcb::extraction
