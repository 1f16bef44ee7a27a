/*
 * Checks how placement text becomes an origin in integer units of 1/10000 mil, and how two side
 * words are matched. One table drives the origin test: a row holds either the expected pair or the
 * exact refusal message, and the variant's active alternative selects the assertions.
 */
#include "pcb/extraction/component_placement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace norvex::pcb::extraction {
namespace {

constexpr std::string_view kBadToken = "invalid component placement token";
constexpr std::string_view kWide = "wide component placement requires the native transform origin extension";

TEST(ComponentPlacement, OriginsAndRefusals) {
  using Outcome = std::variant<std::pair<std::int32_t, std::int32_t>, std::string_view>;
  // A number without a unit counts as mil, and fractions are cut toward zero: 12.34567891 * 10000
  // = 123456.7891 gives 123456, and -0.1 gives 0. 214748.3647mil is exactly the int32 maximum, so
  // one unit more gets the wide message instead of the bad-token one.
  const std::pair<std::string, Outcome> cases[] = {
      {"|X=1000mil|Y=-250.5mil", std::pair(10000000, -2505000)},
      {"|X=12.34567891|Y=0", std::pair(123456, 0)},
      {"|X=-0.00001mil|Y=1mil", std::pair(0, 10000)},
      {"|X=1mil", std::pair(10000, 0)},
      {"|x=100 mil|y=1_000mil", std::pair(1000000, 10000000)},
      {"|X=214748.3647mil", std::pair(2147483647, 0)},
      {"|X=100MIL", kBadToken},
      {"|X=100mil ", kBadToken},
      {"|X=inf", kBadToken},
      {"|X=214748.3648mil", kWide},
      {"|X=1e400", kWide},
      {"|X=+inf", kWide},
      {"|X=nan", kWide},
      {"|X=nan|Y=junk", kWide},  // X is examined first
  };
  for (const auto& [text, outcome] : cases) {
    auto origin = read_component_placement(text);
    if (const auto* point = std::get_if<0>(&outcome)) {
      ASSERT_TRUE(origin) << text << ": " << origin.error().message();
      EXPECT_EQ(*origin, *point) << text;
    } else {
      ASSERT_FALSE(origin) << text;
      EXPECT_EQ(origin.error().detail().message, std::get<1>(outcome)) << text;
      EXPECT_EQ(origin.error().context().field, "placement");
      EXPECT_EQ(origin.error().context().operation, "extract source footprint library");
    }
  }
}

TEST(ComponentPlacement, SideWords) {
  EXPECT_TRUE(is_bottom_layer_value("bottom"));
  EXPECT_TRUE(is_bottom_layer_value("Bottom"));
  // Case is ignored, but blanks are not trimmed and a longer word is no match.
  EXPECT_FALSE(is_bottom_layer_value(" BOTTOM"));
  EXPECT_FALSE(is_bottom_layer_value("BOTTOMS"));
  EXPECT_TRUE(is_top_layer_value("tOp"));
  EXPECT_FALSE(is_top_layer_value("top "));
}

}  // namespace
}  // namespace norvex::pcb::extraction
