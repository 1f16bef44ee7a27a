/*
 * Pins down the readers of booleans, integers, floats, coordinates and mil lengths with tables of
 * input text and expected result. In the tables an empty pair of braces stands for "nothing", so
 * accepted and refused spellings sit side by side and one comparison of optionals covers both. NaN
 * and negative zero are checked outside the tables, because equality cannot tell them apart from a
 * wrong result. Each failing row prints its input, which identifies it within the loop.
 */
#include "pcb/records/property_values.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>


namespace norvex::pcb {
namespace {

using namespace std::string_literals;

TEST(PropertyValues, Booleans) {
  struct Case {
    // A std::string, not a C string, so that a row can carry an embedded NUL; with the s suffix
    // the literal keeps it, and the value trim has to take it off.
    std::string in;
    std::optional<bool> out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {" TRUE ", true}, {"True\0"s, true}, {"false", false}, {"yes", {}}, {"1", {}}, {"", {}}, {"t", {}}}) {
    EXPECT_EQ(parse_property_bool(c.in), c.out) << c.in;
  }
}

// The limit applies to the magnitude before the sign, so the range is symmetric:
// -9223372036854775807 is read, but -9223372036854775808 is refused although an int64 could hold
// it. A leading zero does not mean octal: "007" is 7. A prefix with no digit after it, such as "$"
// or "0x", gives nothing.
TEST(PropertyValues, Integers) {
  struct Case {
    const char* in;
    std::optional<std::int64_t> out;
  };
  for (const Case& c : std::initializer_list<Case>{{"42", 42},
                                                   {"+42", 42},
                                                   {"-42", -42},
                                                   {"$1F", 31},
                                                   {"-$1f", -31},
                                                   {"0x10", 16},
                                                   {"0X10", 16},
                                                   {"-0x10", -16},
                                                   {"007", 7},
                                                   {"9223372036854775807", INT64_MAX},
                                                   {"-9223372036854775807", -INT64_MAX},
                                                   {" 5", {}},
                                                   {"5 ", {}},
                                                   {"-", {}},
                                                   {"$", {}},
                                                   {"0x", {}},
                                                   {"1_000", {}},
                                                   {"$G", {}},
                                                   {"9223372036854775808", {}},
                                                   {"-9223372036854775808", {}},
                                                   {"", {}}}) {
    EXPECT_EQ(parse_property_integer(c.in), c.out) << c.in;
  }
  struct U32Case {
    const char* in;
    std::optional<std::uint32_t> out;
  };
  // Unlike the signed reader above, this one accepts a single spelling per number, so "01", "00"
  // and "+1" are refused even though their values would fit. 4294967295 is the last value
  // accepted, and one more gives nothing instead of wrapping to 0.
  for (const U32Case& c : std::initializer_list<U32Case>{
           {"0", 0u}, {"4294967295", 4294967295u}, {"00", {}}, {"01", {}}, {"+1", {}}, {" 1", {}}, {"4294967296", {}}, {"", {}}}) {
    EXPECT_EQ(parse_canonical_u32(c.in), c.out) << c.in;
  }
}

// Overflow and underflow count as successful reads here: "1e999" gives infinity and "1e-999" gives
// zero, while malformed text gives nothing. A point needs a digit on at least one side, so ".5"
// and "5." pass and "." does not, and an exponent needs digits both before and after its "e".
TEST(PropertyValues, FloatsFollowTheDecimalGrammar) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string in;
    std::optional<double> out;
  };
  for (const Case& c : std::initializer_list<Case>{{"1e3", 1000.0},
                                                   {".5", 0.5},
                                                   {"5.", 5.0},
                                                   {" 2.5\0"s, 2.5},
                                                   {"+1.25E-1", 0.125},
                                                   {"inf", inf},
                                                   {"-Infinity", -inf},
                                                   {"1e999", inf},
                                                   {"-1e999", -inf},
                                                   {"1e-999", 0.0},
                                                   {"1_0", {}},
                                                   {"0x10", {}},
                                                   {"", {}},
                                                   {"+", {}},
                                                   {".", {}},
                                                   {"1e", {}},
                                                   {"e5", {}},
                                                   {"nan(1)", {}},
                                                   {"1 000", {}}}) {
    EXPECT_EQ(parse_property_float(c.in), c.out) << c.in;
  }
  // NaN is unequal to itself, so a table row could not match it even when the reader is right.
  const auto nan = parse_property_float("NaN");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
  // Negative zero compares equal to 0.0, so only the sign bit shows that the underflow kept its
  // sign.
  const auto negative_zero = parse_property_float("-1e-999");
  ASSERT_TRUE(negative_zero);
  EXPECT_TRUE(std::signbit(*negative_zero));
}

// One mil is 10000 units, so "12.5mil" gives 125000, while a bare "100" is already in units. Ties
// go to the even neighbour: 0.00025 mil scales to 2.5 and gives 2, 0.00035 mil scales to 3.5 and
// gives 4. An exact 1.5 would give 2 as well, so the 1 expected for "0.00015mil" pins a double
// product that falls just below the tie. "1e400" is refused because it reads as infinity.
TEST(PropertyValues, CoordinatesRoundHalfToEvenInternalUnits) {
  struct Case {
    const char* in;
    std::optional<double> out;
  };
  for (const Case& c : std::initializer_list<Case>{{"12.5mil", 125000},
                                                   {"12.5 MIL", 125000},
                                                   {"100", 100},
                                                   {"2.5", 2},
                                                   {"3.5", 4},
                                                   {"0.00025mil", 2},
                                                   {"0.00035mil", 4},
                                                   {"0.00015mil", 1},
                                                   {"mil", {}},
                                                   {"5mils", {}},
                                                   {"inf", {}},
                                                   {"nan", {}},
                                                   {"1e400", {}}}) {
    EXPECT_EQ(parse_property_coord(c.in), c.out) << c.in;
  }
}

// Here a bare number is in mils, unlike in the coordinate reader, so "5" and "5mil" both give
// 50000. 429497 mils would be 4294970000 units, which is above the u32 limit of 4294967295 and so
// gives nothing.
TEST(PropertyValues, MilLengths) {
  struct Case {
    const char* in;
    std::optional<std::uint32_t> out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"5", 50000u}, {"5mil", 50000u}, {" 1.4MIL ", 14000u}, {"-1", {}}, {"429497mil", {}}, {"inf", {}}}) {
    EXPECT_EQ(parse_mil_length(c.in), c.out) << c.in;
  }
}

// A separator may also stand between digits of the exponent: "1e1_0" is 1e10. In "1_.5" the right
// neighbour is a point, not a digit, so the text is refused, as is a doubled separator.
TEST(PropertyValues, SeparatedFloats) {
  struct Case {
    const char* in;
    std::optional<double> out;
  };
  for (const Case& c : std::initializer_list<Case>{{"1_000.5", 1000.5},
                                                   {" 1e1_0 ", 1e10},
                                                   {"_1", {}},
                                                   {"1_", {}},
                                                   {"1__0", {}},
                                                   {"1_.5", {}},
                                                   {"inf", {}},
                                                   {"\xC2\xB5", {}}}) {
    EXPECT_EQ(parse_float_with_separators(c.in), c.out) << c.in;
  }
}

TEST(PropertyValues, LenientAndBoardRegionFloatsReadDecodedText) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string in;
    std::optional<double> out;
  };
  // The first literal is split because "\02" would be read as one octal escape; the NUL between
  // the digits is removed, which joins them to 12. U+200B is not a White_Space character, so it
  // stays and spoils the number, while U+00A0 and U+3000 are trimmed.
  for (const Case& c : std::initializer_list<Case>{{"1\0" "2"s, 12.0},
                                                   {"\u2003 3.5\u001F", 3.5},
                                                   {"\u00851_000\u3000", 1000.0},
                                                   {"\u200B1", {}},
                                                   {"1\u00A0", 1.0},
                                                   {"inf", {}}}) {
    EXPECT_EQ(parse_lenient_float(c.in), c.out) << c.in;
  }
  // Arabic-Indic and fullwidth digits count as digits, but the fullwidth point U+FF0E is no
  // decimal point and superscript two, U+00B2, is no decimal digit. Infinity is a result here,
  // where the lenient reader refuses it.
  for (const Case& c : std::initializer_list<Case>{{"\u0661\u0662", 12.0},
                                                   {"\uFF11.5", 1.5},
                                                   {"\U0001D7D8", 0.0},
                                                   {"INFINITY", inf},
                                                   {"+infinity", inf},
                                                   {"-Infinity", -inf},
                                                   {" inf ", inf},
                                                   {"1_0", 10.0},
                                                   {"1e999", inf},
                                                   {"_1", {}},
                                                   {"1_", {}},
                                                   {"1\uFF0E5", {}},
                                                   {"", {}},
                                                   {"\u00B2", {}}}) {
    EXPECT_EQ(parse_board_region_float(c.in), c.out) << c.in;
  }
  const auto nan = parse_board_region_float("nan");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(AuthoredStorage, LengthFromMils) {
  struct Case {
    double in;
    std::optional<std::uint32_t> out;
  };
  // Negative zero passes as zero. 0.00005 mils is half a unit and rounds to the even 0, and
  // 429496.7295 mils reaches the largest u32 exactly.
  for (const Case& c : std::initializer_list<Case>{{0.0, 0u},
                                                   {-0.0, 0u},
                                                   {1.0, 10000u},
                                                   {0.00005, 0u},
                                                   {0.00025, 2u},
                                                   {429496.7295, 4294967295u}}) {
    const auto units = pcb_length_from_mils(c.in);
    ASSERT_TRUE(units) << c.in;
    EXPECT_EQ(*units, c.out) << c.in;
  }
  // 429496.72955 mils is about 4294967295.5 units, which rounds up to one past the range. 1e308 is
  // finite but overflows when scaled, and must still report the range error, not the one for
  // non-finite input.
  for (double bad : {429496.72955, 1e308}) {
    EXPECT_EQ(pcb_length_from_mils(bad).error().message(),
              "invalid value: PCB length in mils exceeds the unsigned 32-bit storage range")
        << bad;
  }
  // -0.00001 mils is a tenth of a unit and would round to zero, so the sign has to be tested on
  // the input, before rounding.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, -0.00001}) {
    EXPECT_EQ(pcb_length_from_mils(bad).error().message(),
              "invalid value: PCB length in mils must be finite and non-negative")
        << bad;
  }
}

}  // namespace
}  // namespace norvex::pcb
