/*
 * Fixes which spellings of an integer field are read, which count as 0 and which are errors, and
 * then how a whole part and its fraction combine. The boundary that matters is between a
 * well-formed number that is too large, which reads as 0, and a malformed one, which fails with
 * the slot it came from.
 */
#include "schematic/source/native_fields/original_integer.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"

namespace norvex::schematic {
namespace {

TEST(OriginalInteger, PlainDecimalSpellingsRead) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // The cases on either side of both 32-bit limits show that overflow gives 0 instead of clamping
  // or wrapping. The minimum is written as a subtraction because 2147483648 does not fit a 32-bit
  // int.
  for (const Case c : std::initializer_list<Case>{{"+0012", 12},
                                                  {"-0", 0},
                                                  {"007", 7},
                                                  {"0", 0},
                                                  {"2147483647", 2147483647},
                                                  {"2147483648", 0},
                                                  {"-2147483648", -2147483647 - 1},
                                                  {"-2147483649", 0},
                                                  {"99999999999999999999999999999999999999999999999999", 0}}) {
    const auto value = parse_original_integer(0, std::string_view(c.text));
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
  EXPECT_EQ(*parse_original_integer(0, std::nullopt), 0);
}

TEST(OriginalInteger, AnythingElseIsUnqualifiedWithTheSlot) {
  // Blanks are not trimmed, and a second sign, a point, an exponent, a hex prefix or a grouping
  // comma is refused. The last two entries are non-ASCII bytes.
  for (const char* text : {"", "+", "-", " 1", "1 ", "+-1", "--1", "1.5", "1e3", "0x10", "1,000",
                           "\xd9\xa1", "\xef\xbc\x91"}) {
    const auto value = parse_original_integer(42, std::string_view(text));
    ASSERT_FALSE(value) << text;
    // std::get throws when another alternative is held, so this line also checks the kind of
    // error.
    const auto& appearance = std::get<SourceRenderError::UnsupportedAppearance>(value.error().kind);
    EXPECT_EQ(appearance.slot, 42u) << text;
    EXPECT_EQ(appearance.reason, "unqualified_port_original_height_scalar_spelling") << text;
  }
}

TEST(OriginalInteger, CoordinatesCombineTheSixteenBitWholeAndTheFraction) {
  const sch::RawFields fields = sch::RawFields::from_pairs(
      {{"Location.X", "7"}, {"location.x_frac", "25000"}, {"Big", "40000"}, {"Bad", "3"}, {"Bad_Frac", "1.5"}});
  // 7 * 100000 + 25000. The fraction key is stored in lower case, so the lookup has to ignore
  // case.
  EXPECT_EQ(*read_original_coordinate(0, fields, "Location.X"), 725000);
  // 40000 taken as 16 bits is -25536.
  EXPECT_EQ(*read_original_coordinate(0, fields, "Big"), wrapping_mul_i32(-25536, 100000));
  EXPECT_EQ(*read_original_coordinate(0, fields, "Absent"), 0);
  // A valid whole part does not rescue a malformed fraction; the whole reading fails.
  EXPECT_FALSE(read_original_coordinate(0, fields, "Bad"));
  EXPECT_EQ(*read_custom_scaled_field(0, fields, "Location.X"), 725000);
}

}  // namespace
}  // namespace norvex::schematic
