/*
 * Checks part_suffix on both sides of each change in length, 26 to 27 and 702 to 703, and that
 * part 0 gives no letters.
 */
#include "schematic/contact_painters/source_component_painter/component_painter.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

TEST(ComponentPainter, PartSuffixLetters) {
  struct Case {
    std::int64_t part;
    const char* letters;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, ""}, {1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {702, "ZZ"}, {703, "AAA"}}) {
    EXPECT_EQ(part_suffix(c.part), c.letters) << c.part;
  }
}

}  // namespace
}  // namespace norvex::schematic
