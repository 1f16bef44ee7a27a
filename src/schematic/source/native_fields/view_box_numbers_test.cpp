/*
 * Covers the viewBox parser first, then two neighbouring pieces: the wrapping conversions of
 * native coordinates and the choice of an object's drawing colour. The parser tests compare whole
 * arrays, or single slots where a token is refused, to show that position is kept.
 */
#include "schematic/source/native_fields/view_box_numbers.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "schematic/source/native_fields/view_object_color.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"

namespace norvex::schematic {
namespace {

ViewBoxNumbers all_present(float a, float b, float c, float d) {
  return {ViewBoxNumber{true, a}, ViewBoxNumber{true, b}, ViewBoxNumber{true, c}, ViewBoxNumber{true, d}};
}

TEST(ViewBoxNumbers, SeparatorsAndSlots) {
  // Runs of mixed separators count as one, so doubled commas do not create an empty slot, and a
  // fifth number is ignored.
  for (const char* text : {"0 0 100 50", "0,0,100,50", " 0\t0\n,,100\r\f50 ", "0 0 100 50 7"}) {
    EXPECT_EQ(parse_view_box_numbers(text), all_present(0, 0, 100, 50)) << text;
  }
  ViewBoxNumbers exponent = all_present(1, 2, 0, 4);
  // The exponent form empties only the third slot; the 4 after it stays in the fourth.
  exponent[2] = {};
  EXPECT_EQ(parse_view_box_numbers("1 2 1e3 4"), exponent);
  EXPECT_EQ(parse_view_box_numbers(""), ViewBoxNumbers{});
  EXPECT_EQ(parse_view_box_numbers(" , ,"), ViewBoxNumbers{});
  const ViewBoxNumbers two = parse_view_box_numbers("3 4");
  EXPECT_TRUE(two[1].present);
  EXPECT_FALSE(two[2].present);
  EXPECT_EQ(parse_view_box_numbers("-.5 +1. 3 4"), all_present(-0.5f, 1, 3, 4));
  // Each slot on its own: a refused first token does not shift the others.
  const ViewBoxNumbers refused = parse_view_box_numbers("inf 2 1-2 1..2");
  EXPECT_FALSE(refused[0].present);
  EXPECT_EQ(refused[1], (ViewBoxNumber{true, 2}));
  EXPECT_FALSE(refused[2].present);
  EXPECT_FALSE(refused[3].present);
  for (const char* lone : {"-", ".", "+.", "nan"}) EXPECT_FALSE(parse_view_box_numbers(lone)[0].present) << lone;
}

TEST(NativeConversions, QuadsAndNoteShadows) {
  const auto quad = scaled_native_quad({NativePoint{{7, 25000}, {0, 0}}, NativePoint{{30000, 0}, {-1, 0}},
                                        NativePoint{}, NativePoint{}});
  EXPECT_EQ(quad[0], (std::pair<std::int64_t, std::int64_t>{725000, 0}));
  // 30000 * 100000 is 3000000000, which wraps to -1294967296 before it is widened to 64 bits, so
  // the sign is negative.
  EXPECT_LT(quad[1].first, 0);
  EXPECT_EQ(quad[1].second, -100000);
  const auto shadow = note_shadow_outline({NativeIntPoint{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
  // With y pointing up, a shadow two units lower has 200000 subtracted from y.
  EXPECT_EQ(shadow[0], (NativeIntPoint{200000, -200000}));
  EXPECT_EQ(shadow[4], (NativeIntPoint{200004, -199996}));
}

TEST(ViewObjectColor, ForcedThenMaskedThenOwn) {
  // Positions 0, 1 and 2 hold an unset flag, the one value that masks, and a nonzero value that
  // does not.
  const std::uint8_t flags[] = {0, 1, 2};
  EXPECT_EQ(view_object_color(1, 0x123456, 1, 0x654321, flags, 0xFFFFFF), 0x123456u);
  // A force of 2 has its lowest bit clear, so the forced colour is ignored and the mask decides.
  // White dims to 0xBFBFBF, and black to 0x404040 in the next check.
  EXPECT_EQ(view_object_color(2, 0x123456, 1, 0x654321, flags, 0xFFFFFF), 0xBFBFBFu);
  EXPECT_EQ(view_object_color(0, 0, 1, 0x654321, flags, 0x000000), 0x404040u);
  EXPECT_EQ(view_object_color(0, 0, 0, 0x654321, flags, 0xFFFFFF), 0x654321u);
  EXPECT_EQ(view_object_color(0, 0, 2, 0x654321, flags, 0xFFFFFF), 0x654321u);
  // Position 9 is past the three flags, so the object keeps its own colour.
  EXPECT_EQ(view_object_color(0, 0, 9, 0x654321, flags, 0xFFFFFF), 0x654321u);
}

}  // namespace
}  // namespace norvex::schematic
