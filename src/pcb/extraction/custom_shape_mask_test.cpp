/*
 * Exercises the paste decision and the exact bytes of the mask record with hand-built pad blocks.
 * The blocks are zero except for the hole size, the two expansions and their mode bytes, so a
 * difference in the result traces back to one of those fields.
 */
#include "pcb/extraction/custom_shape_mask.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/bytes.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/streams/stream_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

// A Pad main block of 103 bytes with a hole size, mask expansions and their mode bytes.
std::string pad_block(std::uint32_t hole, std::int32_t paste, std::int32_t solder, std::uint8_t paste_mode,
                      std::uint8_t solder_mode) {
  std::string block(103, '\0');
  // These offsets must match the ones the implementation reads: hole at 45, paste expansion at 86
  // with mode at 101, solder expansion at 90 with mode at 102.
  core::overwrite_le<std::uint32_t>(block, 45, hole);
  core::overwrite_le<std::int32_t>(block, 86, paste);
  core::overwrite_le<std::int32_t>(block, 90, solder);
  block[101] = static_cast<char>(paste_mode);
  block[102] = static_cast<char>(solder_mode);
  return block;
}

TEST(CustomShapeMask, PasteIsOffForAHoleOrAPasteLayerOfTheShape) {
  const std::vector<CustomShapeEntry> copper{{0, 1, std::nullopt}, {1, 37, std::nullopt}};
  const std::vector<CustomShapeEntry> pasted{{0, 1, std::nullopt}, {2, 35, std::nullopt}};
  // With no hole, the outcome rests on the shape's layers alone: 1 and 37 are not paste layers,
  // while 35 in the other list is. The middle check keeps the copper list and lets a non-zero hole
  // decide.
  EXPECT_FALSE(custom_shape_has_paste(copper, pad_block(0, 0, 0, 0, 0)));
  EXPECT_TRUE(custom_shape_has_paste(copper, pad_block(300000, 0, 0, 0, 0)));
  EXPECT_TRUE(custom_shape_has_paste(pasted, pad_block(0, 0, 0, 0, 0)));
}

TEST(CustomShapeMask, RecordNamesTheRegionAndThePadsExpansions) {
  struct Case {
    bool paste;
    std::string block;
    std::string text;
  };
  // Mode 0 ignores the stored 20000 and 30000 and yields 0mil and 4mil. Modes 1 and 2 both accept
  // the stored values, so 20000 becomes 2mil and -10000 becomes -1mil. With paste set, the manual
  // paste key is absent altogether, even though its mode byte is 1.
  const Case cases[] = {
      {false, pad_block(0, 20000, 30000, 0, 0),
       "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual"
       "|PASTEMASKEXPANSION_MANUAL=0mil|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=4mil"},
      {false, pad_block(0, 20000, -10000, 1, 2),
       "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual"
       "|PASTEMASKEXPANSION_MANUAL=2mil|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=-1mil"},
      {true, pad_block(300000, 20000, 30000, 1, 1),
       "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=None"
       "|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=3mil"},
      // A block too short for the mode bytes uses the defaults.
      {false, std::string(60, '\0'),
       "|PRIMITIVEINDEX=7|PRIMITIVEOBJECTID=Region|TYPE=Mask|PASTEMASKEXPANSIONMODE=Manual"
       "|PASTEMASKEXPANSION_MANUAL=0mil|SOLDERMASKEXPANSIONMODE=Manual|SOLDERMASKEXPANSION_MANUAL=4mil"},
  };
  for (const Case& c : cases) {
    // Region position 2 after 5 earlier primitives gives the index 2 + 5 = 7 seen in every
    // expected text.
    auto record = custom_shape_mask_record(2, 5, c.paste, c.block);
    ASSERT_TRUE(record) << record.error().message();
    EXPECT_EQ(*record, testing::framed(c.text + '\0'));
  }
}

TEST(CustomShapeMask, AnIndexBeyondU32IsRefused) {
  // 1 + 4294967295 is one more than u32 holds, although each operand fits by itself. Position 0
  // with the same count lands exactly on the maximum and is accepted.
  auto record = custom_shape_mask_record(1, 4294967295u, false, pad_block(0, 0, 0, 0, 0));
  ASSERT_FALSE(record);
  EXPECT_EQ(record.error().context().field, "custom_region_index");
  EXPECT_TRUE(custom_shape_mask_record(0, 4294967295u, false, pad_block(0, 0, 0, 0, 0)));
}

}  // namespace
}  // namespace norvex::pcb::extraction
