/*
 * Checks the flip table built from small in-memory boards: the fixed pairs alone, then the
 * mechanical pairs added by valid, replaced and malformed keys. Both maps are examined in both
 * directions.
 */
#include "pcb/geometry/layer_flip_pairs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"

namespace norvex::pcb {
namespace {

using namespace std::string_literals;
using pcb::testing::framed;
using pcb::testing::u32;

LayerFlipPairs pairs_of_board(const std::string& board_text) {
  auto board = parse_pcbdoc(pcb::testing::inventory_of({{"Board6/Header", u32(1)}, {"Board6/Data", framed(board_text)}}));
  // EXPECT_TRUE is used because the ASSERT macros return without a value and so cannot be used in
  // a function that returns one.
  EXPECT_TRUE(board) << board.error().message();
  return read_layer_flip_pairs(*board);
}

TEST(LayerFlipPairs, FixedPairsInBothFormsAndDirections) {
  auto board = parse_pcbdoc(pcb::testing::inventory_of({}));
  ASSERT_TRUE(board);
  // This board has no Board6 stream, and the fixed pairs are still present.
  const LayerFlipPairs pairs = read_layer_flip_pairs(*board);
  const std::map<std::uint8_t, std::uint8_t> legacy{{1, 32}, {32, 1},  {33, 34}, {34, 33},
                                                    {35, 36}, {36, 35}, {37, 38}, {38, 37}};
  const std::map<std::uint32_t, std::uint32_t> v7{
      {16777217, 16842751}, {16842751, 16777217}, {16973830, 16973831}, {16973831, 16973830},
      {16973832, 16973833}, {16973833, 16973832}, {16973834, 16973835}, {16973835, 16973834}};
  EXPECT_EQ(pairs.legacy, legacy);
  EXPECT_EQ(pairs.v7, v7);
  // A board record without MECHPAIR keys gives the same table.
  EXPECT_EQ(pairs_of_board("|NAME=x").legacy, legacy);
}

TEST(LayerFlipPairs, MechanicalPairsOfTheBoardRecord) {
  struct Case {
    std::string text;
    std::map<std::uint8_t, std::uint8_t> legacy_added;
    std::map<std::uint32_t, std::uint32_t> v7_added;
  };
  // In the first case "1" and "01" name the same pair, so layers 2 and 13 meet as 56 + 2 = 58 and
  // 56 + 13 = 69. The second shows that case, surrounding blanks, a plus sign and a leading zero
  // do not matter. The cases with nothing added each lack a valid side or name one layer twice;
  // "MECHPAIR1L12" fails because the character before its last is not "L".
  const Case cases[] = {
      {"|MECHPAIR1L1=Mechanical 2|MECHPAIR01L2=Mechanical 13", {{58, 69}, {69, 58}}, {{16908290, 16908301}, {16908301, 16908290}}},
      {"|mechpair1l1=mechanical 4|MECHPAIR1L2= MECHANICAL +05 ", {{60, 61}, {61, 60}}, {{16908292, 16908293}, {16908293, 16908292}}},
      // Beyond 16 there is no legacy byte: only the V7 pair.
      {"|MECHPAIR2L1=Mechanical 17|MECHPAIR2L2=Mechanical 18", {}, {{16908305, 16908306}, {16908306, 16908305}}},
      // A later key for the same side replaces the earlier one.
      {"|MECHPAIR7L1=Mechanical 3|MECHPAIR7L2=Mechanical 9|MECHPAIR007L2=Mechanical 4", {{59, 60}, {60, 59}},
       {{16908291, 16908292}, {16908292, 16908291}}},
      {"|MECHPAIR1L1=Mechanical 2", {}, {}},
      {"|MECHPAIR1L1=Mechanical 2|MECHPAIR1L2=Mechanical 2", {}, {}},
      {"|MECHPAIR1L1=Mechanical 54|MECHPAIR1L2=Mechanical 3", {}, {}},
      {"|MECHPAIR1L1=Mechanical 0|MECHPAIR1L2=Mechanical 3", {}, {}},
      {"|MECHPAIR1L1=Mechanical -1|MECHPAIR1L2=Mechanical 3", {}, {}},
      {"|MECHPAIR1L1=Mechanical 2x|MECHPAIR1L2=Mechanical 3", {}, {}},
      {"|MECHPAIRL1=Mechanical 2|MECHPAIRL2=Mechanical 3", {}, {}},
      {"|MECHPAIR1L12=Mechanical 2|MECHPAIR1L2=Mechanical 3", {}, {}},
  };
  for (const Case& c : cases) {
    const LayerFlipPairs pairs = pairs_of_board(c.text);
    // The 8 entries are the four fixed pairs in both directions. Comparing sizes catches unwanted
    // extra entries, which the lookups below would miss.
    EXPECT_EQ(pairs.legacy.size(), 8 + c.legacy_added.size()) << c.text;
    EXPECT_EQ(pairs.v7.size(), 8 + c.v7_added.size()) << c.text;
    for (const auto& [a, b] : c.legacy_added) EXPECT_EQ(pairs.legacy.at(a), b) << c.text;
    for (const auto& [a, b] : c.v7_added) EXPECT_EQ(pairs.v7.at(a), b) << c.text;
  }
}

}  // namespace
}  // namespace norvex::pcb
