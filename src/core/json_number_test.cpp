#include "core/json_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace norvex::core {
namespace {

TEST(JsonDoubleText, ShortestDigitsInPlainAndExponentLayouts) {
  struct Case {
    double in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{1.0, "1.0"},
                                                    {0.1, "0.1"},
                                                    {1e15, "1000000000000000.0"},
                                                    {1e16, "1e+16"},
                                                    {0.00001, "0.00001"},
                                                    {1e-6, "1e-6"},
                                                    {-2.5, "-2.5"},
                                                    {1.25e-7, "1.25e-7"},
                                                    {1.5e300, "1.5e+300"},
                                                    {123.25, "123.25"},
                                                    {0.00015, "0.00015"},
                                                    {0.0, "0.0"},
                                                    {-0.0, "-0.0"},
                                                    {1234567890123456.7, "1234567890123456.8"},
                                                    {5e-324, "5e-324"},
                                                    {-1.7976931348623157e308, "-1.7976931348623157e+308"},
                                                    {std::nan(""), "null"},
                                                    {-std::numeric_limits<double>::infinity(), "null"}}) {
    EXPECT_EQ(json_double_text(c.in).view(), c.out) << c.in;
  }
  const ShortestDigits d = shortest_double_digits(-0.00125);
  EXPECT_EQ(d.view(), "125");
  EXPECT_EQ(d.exponent, -3);
  EXPECT_TRUE(d.negative);
}

TEST(EcmascriptDoubleText, CanonicalFormsSwitchToExponentsOutsideTheirOwnRange) {
  struct Case {
    double in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{1.0, "1"},
                                                    {10.0, "10"},
                                                    {0.5, "0.5"},
                                                    {-1.5, "-1.5"},
                                                    {0.0, "0"},
                                                    {-0.0, "0"},
                                                    {1e16, "10000000000000000"},
                                                    {1e20, "100000000000000000000"},
                                                    {1e21, "1e+21"},
                                                    {1.5e21, "1.5e+21"},
                                                    {0.000001, "0.000001"},
                                                    {1e-7, "1e-7"},
                                                    {1.5e-7, "1.5e-7"},
                                                    {123.25, "123.25"},
                                                    {5e-324, "5e-324"},
                                                    {-1.7976931348623157e308, "-1.7976931348623157e+308"},
                                                    {std::nan(""), "null"}}) {
    EXPECT_EQ(ecmascript_double_text(c.in).view(), c.out) << c.in;
  }
}

TEST(JsonIntegerText, DecimalDigitsWithSignOnlyWhenNegative) {
  EXPECT_EQ(json_integer_text(std::numeric_limits<std::int64_t>::min()).view(), "-9223372036854775808");
  EXPECT_EQ(json_integer_text(std::numeric_limits<std::uint64_t>::max()).view(), "18446744073709551615");
  EXPECT_EQ(json_integer_text(std::int32_t{-7}).view(), "-7");
  EXPECT_EQ(json_integer_text(0u).view(), "0");
}

TEST(JsonNumber, NonNegativeIntegersAreHeldUnsignedWhateverTheirType) {
  EXPECT_EQ(JsonNumber::from_signed(5), JsonNumber::from_unsigned(5));
  EXPECT_EQ(JsonNumber::from_signed(-5).kind(), JsonNumber::Kind::Signed);
  EXPECT_EQ(json_number_text(JsonNumber::from_float(2.0)).view(), "2.0");
  EXPECT_NE(JsonNumber::from_float(2.0), JsonNumber::from_unsigned(2));
}

}  // namespace
}  // namespace norvex::core
