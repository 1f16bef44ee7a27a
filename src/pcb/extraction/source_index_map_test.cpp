/*
 * Checks how repeated writes change an entry, and that an entry recorded by kind is found again by
 * its numeric object id.
 */
#include "pcb/extraction/source_index_map.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb::extraction {
namespace {

using Entry = SourceIndexMap::Entry;

TEST(SourceIndexMap, AWritePositionIsUniqueUntilASecondOneDiffers) {
  SourceIndexMap map;
  map.record(PrimitiveKind::Pad, 4, 0);
  map.record(PrimitiveKind::Pad, 4, 0);
  EXPECT_EQ(map.find(2, 4), (Entry{true, 0}));
  map.record(PrimitiveKind::Pad, 4, 3);
  EXPECT_EQ(map.find(2, 4), (Entry{false, 0}));
  // Writing at the first position again does not bring uniqueness back: record() can clear the
  // flag but has no path that sets it again.
  map.record(PrimitiveKind::Pad, 4, 0);
  EXPECT_EQ(map.find(2, 4), (Entry{false, 0}));
  EXPECT_EQ(map.find(1, 4), std::nullopt);  // the Arc with the same index is another primitive
}

TEST(SourceIndexMap, KindsAreStoredUnderObjectIds) {
  SourceIndexMap map;
  map.record(PrimitiveKind::Region, 9, 5);
  map.record(PrimitiveKind::ComponentBody, 9, 6);
  EXPECT_EQ(map.find(11, 9), (Entry{true, 5}));
  EXPECT_EQ(map.find(12, 9), (Entry{true, 6}));
}

}  // namespace
}  // namespace norvex::pcb::extraction
