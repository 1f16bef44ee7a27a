/*
 * Checks the classification of designators through both functions, from letter run to written
 * class name, and the largest pin count that is accepted.
 */
#include "design/internal/netlist/component_prefix.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::design::internal::netlist {
namespace {

TEST(ComponentPrefix, ClassifiesTheWholeLeadingLetterRun) {
  struct Case { const char* designator; const char* prefix; const char* type; };
  // The table pairs near misses: CONN1 keeps its whole run and finds no class though CON1 does,
  // and TR5 and T5 reach the same class by different prefixes. The designators starting with a
  // digit, a sign or a letter beyond ASCII give an empty prefix, not an error.
  for (const Case& c : std::initializer_list<Case>{
           {"R12", "R", "passive_2pin"},  {"r12", "R", "passive_2pin"},   {"LED3", "LED", "passive_2pin"},
           {"Led3", "LED", "passive_2pin"}, {"D3", "D", "passive_2pin"},  {"U1A", "U", "ic"},
           {"TP5", "TP", "test_point"},   {"TR5", "TR", "transformer"},   {"T5", "T", "transformer"},
           {"CONN1", "CONN", "unknown"},  {"CON1", "CON", "connector"},   {"SW_1", "SW", "switch"},
           {"S", "S", "switch"},          {"1R5", "", "unknown"},         {"#PWR1", "", "unknown"},
           {"\u00C9L1", "", "unknown"},   {"FID2", "FID", "fiducial"},    {"MH1", "MH", "mounting_hole"},
           {"RY1", "RY", "relay"},        {"X1", "X", "crystal"},         {"", "", "unknown"},
       }) {
    const auto info = classify_component_prefix(c.designator, 2);
    // An unknown prefix still has to yield a value; only the class inside it is absent.
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->prefix, c.prefix) << c.designator;
    EXPECT_EQ(component_prefix_class_name(info->cls), c.type) << c.designator;
  }
}

TEST(ComponentPrefix, PinCountMustFitASignedValue) {
  EXPECT_EQ(classify_component_prefix("R1", 0)->pin_count, 0);
  EXPECT_EQ(classify_component_prefix("R1", 9223372036854775807ULL)->pin_count, 9223372036854775807LL);
  // 2^63, one more than the largest signed 64-bit value accepted just above.
  const auto refused = classify_component_prefix("R1", 9223372036854775808ULL);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            R"(ArithmeticOverflow { phase: "netlist_model", resource: "component_pin_count", operation: "usize_to_i64", source_identity: None })");
}

}  // namespace
}  // namespace norvex::design::internal::netlist
