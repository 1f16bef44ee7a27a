/*
 * Checks both directions of the delay text with tables of input and expected output, covering
 * exponent padding, the special values and malformed text that has to read as 0.
 */
#include "sch/pins/pin_number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace norvex::sch {
namespace {

TEST(PropagationDelayText, Formats) {
  struct Case {
    double in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1.5e-9, "1.500000E-009"},
           {2.0, "2.000000E+000"},
           {-1234.5, "-1.234500E+003"},
           {1e100, "1.000000E+100"},
           {1e300, "1.000000E+300"},
           {1e-10, "1.000000E-010"},
           {std::numeric_limits<double>::infinity(), "Infinity"},
           {-std::numeric_limits<double>::infinity(), "-Infinity"},
           {std::numeric_limits<double>::quiet_NaN(), "NaN"},
       }) {
    EXPECT_EQ(format_propagation_delay(c.in), c.out) << c.in;
  }
}

TEST(PropagationDelayText, Parses) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* in;
    double out;
  };
  // The zeros mark the limits of the grammar: a signed nan, the short "inf", an exponent without
  // digits, a second point and a leading space are all refused, while "1e999" is well formed and
  // overflows to infinity.
  for (const Case& c : std::initializer_list<Case>{
           {"1.5E-009", 1.5e-9}, {"-INFINITY", -inf}, {"+Infinity", inf}, {"-nan", 0}, {"inf", 0},
           {"1e", 0}, {"1.2.3", 0}, {".", 0}, {"", 0}, {" 1", 0}, {"5.", 5}, {".5", 0.5},
           {"1.000000E-010", 1e-10}, {"1e999", inf}, {"-2e+3", -2000},
       }) {
    EXPECT_EQ(parse_propagation_delay(c.in), c.out) << c.in;
  }
  // NaN compares unequal to itself, so these cases cannot sit in the table above.
  EXPECT_TRUE(std::isnan(parse_propagation_delay("NaN")));
  EXPECT_TRUE(std::isnan(parse_propagation_delay("nAn")));
}

}  // namespace
}  // namespace norvex::sch
