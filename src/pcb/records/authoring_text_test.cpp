/*
 * Checks the exact text produced by the number formatters, the case folding and the key lookups,
 * with each test holding a table of inputs and expected strings. The formatters return std::string
 * and the tables hold C strings, so comparisons are made on content. That also lets NaN and
 * negative zero be checked, which a comparison of doubles could not tell apart or would fail.
 */
#include "pcb/records/authoring_text.hpp"
#include "core/case_mapping.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace norvex::pcb {
namespace {

TEST(NumberText, AuthoringFloatsAreShortestAndSwitchToExponentsAtTheBounds) {
  struct Case {
    double in;
    const char* out;
  };
  // The bounds are tested from both sides: 0.0001 stays plain and 0.00009 takes an exponent, and
  // 9999999999999998.0 is the largest double below 1e16. The sum 0.1 + 0.2 needs 17 digits to read
  // back as the same double, so it must not be shortened to "0.3".
  for (const Case& c : std::initializer_list<Case>{{12.5, "12.5"},
                                                   {1.0, "1.0"},
                                                   {100.0, "100.0"},
                                                   {-0.0, "-0.0"},
                                                   {0.0, "0.0"},
                                                   {0.0001, "0.0001"},
                                                   {0.00009, "9e-05"},
                                                   {0.00001, "1e-05"},
                                                   {1.5e-7, "1.5e-07"},
                                                   {1e15, "1000000000000000.0"},
                                                   {9999999999999998.0, "9999999999999998.0"},
                                                   {1e16, "1e+16"},
                                                   {1e21, "1e+21"},
                                                   {-1e100, "-1e+100"},
                                                   {1e-300, "1e-300"},
                                                   {0.1 + 0.2, "0.30000000000000004"},
                                                   {std::numeric_limits<double>::infinity(), "inf"},
                                                   {-std::numeric_limits<double>::infinity(), "-inf"},
                                                   {std::nan(""), "nan"}}) {
    EXPECT_EQ(format_authoring_float(c.in), c.out) << c.out;
  }
}

TEST(NumberText, CoordinatesInMils) {
  struct Case {
    std::int32_t in;
    const char* out;
  };
  // One mil is 10000 units, so 1230 gives 0.1230 and loses its trailing zero. For -5 the whole
  // part is zero, so the sign has to come from the number and not from the quotient. The last case
  // is the lowest 32-bit value, whose magnitude does not fit the type; it is written as a
  // subtraction because the literal 2147483648 does not fit an int.
  for (const Case& c : std::initializer_list<Case>{{125000, "12.5mil"},
                                                   {10000, "1mil"},
                                                   {0, "0mil"},
                                                   {-5, "-0.0005mil"},
                                                   {1230, "0.123mil"},
                                                   {10, "0.001mil"},
                                                   {1234567, "123.4567mil"},
                                                   {-1000000, "-100mil"},
                                                   {2147483647, "214748.3647mil"},
                                                   {-2147483647 - 1, "-214748.3648mil"}}) {
    EXPECT_EQ(format_coord_mil(c.in), c.out);
  }
}

TEST(NumberText, ExponentFormHasFourteenDecimalsAndAFourDigitExponent) {
  struct Case {
    double in;
    const char* out;
  };
  // The sign column follows the sign bit, so -0.0 keeps its minus. Two thirds shows rounding in
  // the last of the 15 digits (…667), and 5e-324, the smallest positive double, shows that
  // subnormal values are normalised to one leading digit as well.
  for (const Case& c : std::initializer_list<Case>{{90, " 9.00000000000000E+0001"},
                                                   {-12.5, "-1.25000000000000E+0001"},
                                                   {0, " 0.00000000000000E+0000"},
                                                   {-0.0, "-0.00000000000000E+0000"},
                                                   {0.1, " 1.00000000000000E-0001"},
                                                   {2.0 / 3.0, " 6.66666666666667E-0001"},
                                                   {1e300, " 1.00000000000000E+0300"},
                                                   {5e-324, " 4.94065645841247E-0324"}}) {
    EXPECT_EQ(format_exponent_float(c.in), c.out);
  }
}

TEST(NumberText, PlainDecimalsNeverUseExponents) {
  struct Case {
    double in;
    const char* out;
  };
  // Unlike the authoring form, this one drops the sign of a negative zero and adds no fraction to
  // whole numbers: 90 is "90", not "90.0". The value 1e21 must be written out as a 1 with 21
  // zeros.
  for (const Case& c : std::initializer_list<Case>{
           {0.001, "0.001"}, {-0.0, "0"}, {0.0, "0"}, {1e21, "1000000000000000000000"}, {-2.5, "-2.5"}, {90, "90"}}) {
    EXPECT_EQ(format_plain_decimal(c.in), c.out);
  }
}

TEST(NumberText, CaseFoldingOfTheFootprintWriterIsFullAndPinned) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Full folding can lengthen a text: U+00DF becomes "ss" and the ligature U+FB03 becomes "ffi".
  // Both sigma forms meet at U+03C3. U+1C90 entered Unicode after 10.0, so it must stay as it is;
  // newer tables would change this result.
  for (const Case& c : std::initializer_list<Case>{{"", ""},
                                                   {"ABC-xyz", "abc-xyz"},
                                                   {"Stra\u00DFe", "strasse"},
                                                   {"\u0130", "i\u0307"},
                                                   {"\uFB03", "ffi"},
                                                   {"\u03A3\u03C2", "\u03C3\u03C3"},
                                                   {"\u1C90", "\u1C90"}}) {
    EXPECT_EQ(case_fold_text(c.in), c.out) << c.in;
  }
}

TEST(NumberText, KeyLookupsAndPrefixedFields) {
  // The key with a trailing blank comes first but must not match, which shows that lookups ignore
  // case without trimming. Of the two remaining height keys the earlier one wins, giving "2".
  const PropertyPairs pairs = {{"HEIGHT ", "1"}, {"Height", "2"}, {"HEIGHT", "3"}, {"footprintDescription", "d"}};
  ASSERT_NE(height_property(pairs), nullptr);
  EXPECT_EQ(height_property(pairs)->second, "2");
  EXPECT_EQ(footprint_description_property(pairs)->second, "d");
  EXPECT_EQ(height_property({{"H", "1"}}), nullptr);

  std::vector<std::string> lines;
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"ID", "1"}, {"NAME", "Top"}, {"LAYERID", "16777217"}, {"USEDBYPRIMS", "TRUE"}, {"MECHENABLED", "FALSE"}};
  // Prefix and name are joined with no separator, so "LAYER_V8_0" and "ID" give "LAYER_V8_0ID=1".
  append_prefixed_fields(lines, "LAYER_V8_0", entries);
  EXPECT_EQ(lines, (std::vector<std::string>{"LAYER_V8_0ID=1", "LAYER_V8_0NAME=Top", "LAYER_V8_0LAYERID=16777217",
                                             "LAYER_V8_0USEDBYPRIMS=TRUE", "LAYER_V8_0MECHENABLED=FALSE"}));
}

}  // namespace
}  // namespace norvex::pcb
