/*
 * Checks the texts that doubles, integers and JsonNumber values are written as, partly against
 * tables of expected texts and partly by reading digits back with std::from_chars or holding one
 * function against another. Both double writers take the digits of non-zero values from
 * shortest_double_digits and differ in layout, so the digits are tested apart from the two
 * layouts. Those digits are remembered per thread from one call to the next, so an expectation has
 * to hold whether a value is formatted afresh or found again.
 */
#include "core/json_number.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::core {
namespace {

TEST(JsonDoubleText, ShortestDigitsInPlainAndExponentLayouts) {
  struct Case {
    double in;
    const char* out;
  };
  // The pairs 1e15 and 1e16, and 0.00001 and 1e-6, stand on either side of the two switches to an
  // exponent. Doubles near 1234567890123456.7 are 0.25 apart, so that literal is held as .75 and
  // its shortest digits end in 8, not 7.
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
  // 0.00125 is 1.25 x 10^-3: the exponent belongs to the first digit, and the sign is kept apart
  // from the digits.
  const ShortestDigits d = shortest_double_digits(-0.00125);
  EXPECT_EQ(d.view(), "125");
  EXPECT_EQ(d.exponent, -3);
  EXPECT_TRUE(d.negative);
}

TEST(JsonDoubleText, ShortestDigitsReadBackAcrossEveryExponentLength) {
  // Exponents of one, two and three digits, on either side of each change of length.
  for (const double magnitude : {1.0, 9.999999999999999e-10, 1e-10, 1e-99, 1e-100, 9.87e99, 1e100, 2.5e-308,
                                 4.9e-324, 1.7976931348623157e308, 123456.789, 0.30000000000000004}) {
    // The neighbour towards zero often has a longer exponent or many more digits: 1e-99 has one
    // digit and a two-digit exponent, while the value just below it needs a three-digit one.
    for (const double value : {magnitude, -magnitude, std::nextafter(magnitude, 0.0)}) {
      if (value == 0) continue;  // the next value down from the least
      const ShortestDigits d = shortest_double_digits(value);
      ASSERT_GE(d.count, 1u);
      EXPECT_NE(d.digits[d.count - 1], '0') << value;
      // Rebuilds d.ddde-x from the parts alone, so a wrong sign, digit or exponent reads back as
      // another double. For -0.00125 it would give -1.25e-3.
      std::string text = d.negative ? "-" : "";
      text += d.digits[0];
      if (d.count > 1) text += "." + std::string(d.digits + 1, d.count - 1);
      text += "e" + std::to_string(d.exponent);
      double back = 0;
      std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_EQ(back, value) << text;
      char shortest[40];
      const char* end =
          std::to_chars(shortest, shortest + sizeof shortest, std::fabs(value), std::chars_format::scientific).ptr;
      // The digits array has no terminating zero, so the view is given its length.
      EXPECT_EQ(std::string_view(shortest, end).substr(0, 1), std::string_view(d.digits, 1)) << text;
    }
  }
}

TEST(JsonDoubleText, DigitsOfAValueMetAgainAreItsOwnWhateverWasFormattedBetween) {
  // Far more values than the digits remembered, so that each is met again after others have
  // taken its place, and values a bit apart (-v and v, neighbours) that share most of their bits.
  std::vector<double> values;
  // Four values for each i make 20000, against 1024 slots of remembered digits, so slots are
  // overwritten many times.
  for (int i = 1; i <= 5000; ++i) {
    const double value = i * 0.254 + 1000.0 / i;
    values.insert(values.end(), {value, -value, std::nextafter(value, 0.0), value * 1e-9});
  }
  std::vector<std::string> first;
  // The view points into a temporary JsonNumberText, so the characters are copied into a string
  // before the statement ends.
  for (const double value : values) first.emplace_back(json_double_text(value).view());
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The first pass goes backwards, meeting the latest values first while their digits may
      // still be held. The second strides by 7919, which shares no factor with 20000, so it still
      // visits every index once.
      const std::size_t at = pass == 0 ? values.size() - 1 - i : (i * 7919) % values.size();
      ASSERT_EQ(json_double_text(values[at]).view(), first[at]) << at;
    }
  }
  // The passes above show only that the texts stay the same; reading them back shows that they
  // were right to begin with.
  for (std::size_t i = 0; i < values.size(); ++i) {
    double back = 0;
    std::from_chars(first[i].data(), first[i].data() + first[i].size(), back);
    ASSERT_EQ(back, values[i]) << first[i];
  }
}

TEST(EcmascriptDoubleText, CanonicalFormsSwitchToExponentsOutsideTheirOwnRange) {
  struct Case {
    double in;
    const char* out;
  };
  // 1e20 and 0.000001 are the last powers of ten written without an exponent, where
  // json_double_text already uses one for both.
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

TEST(EcmascriptDoubleTextSize, IsTheLengthOfTheTextInEveryForm) {
  std::vector<double> values = {0.0,     -0.0,   1.0,     -7.0,    0.5,     -1.5,       123.25, 1e-6,
                                1e-7,    -1e-7,  1.5e-7,  1e20,    1e21,    -1.5e21,    1e100,  1e-100,
                                5e-324,  0.1 + 0.2,       9007199254740991.0, 9007199254740992.0,
                                1e16,    -1.7976931348623157e308, std::nan(""), std::numeric_limits<double>::infinity()};
  // Whole values, fractions of a mil and values near each switch of form, both signs.
  for (int i = -2000; i <= 2000; ++i) {
    values.push_back(i);
    values.push_back(i / 64.0);
    values.push_back(i * 0.1);
    // Crosses the upper switch at i = 1000, where the value reaches 1e21; the 1e-9 multiples cross
    // the lower one near the same i, around 1e-6.
    values.push_back(i * 1e18);
    values.push_back(i * 1e-9);
  }
  // The size is worked out without writing the text, on a path of its own for whole values below
  // 2^53, so a change to the layout must be made in both functions.
  for (const double v : values) EXPECT_EQ(ecmascript_double_text_size(v), ecmascript_double_text(v).view().size()) << v;
}

TEST(JsonIntegerText, DecimalDigitsWithSignOnlyWhenNegative) {
  EXPECT_EQ(json_integer_text(std::numeric_limits<std::int64_t>::min()).view(), "-9223372036854775808");
  EXPECT_EQ(json_integer_text(std::numeric_limits<std::uint64_t>::max()).view(), "18446744073709551615");
  // The 32-bit arguments here and below go through the template, which widens by signedness; the
  // two limits above call the 64-bit overloads directly.
  EXPECT_EQ(json_integer_text(std::int32_t{-7}).view(), "-7");
  EXPECT_EQ(json_integer_text(0u).view(), "0");
}

TEST(JsonNumber, NonNegativeIntegersAreHeldUnsignedWhateverTheirType) {
  EXPECT_EQ(JsonNumber::from_signed(5), JsonNumber::from_unsigned(5));
  EXPECT_EQ(JsonNumber::from_signed(-5).kind(), JsonNumber::Kind::Signed);
  EXPECT_EQ(json_number_text(JsonNumber::from_float(2.0)).view(), "2.0");
  // Equality compares the kind first, so 2.0 and 2 differ although their values agree, just as
  // their texts do.
  EXPECT_NE(JsonNumber::from_float(2.0), JsonNumber::from_unsigned(2));
}

}  // namespace
}  // namespace norvex::core
