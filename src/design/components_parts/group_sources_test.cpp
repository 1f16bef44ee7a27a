/*
 * Checks the conversion of a single component row into its grouping source, running the same texts
 * through several pairs of pin and part counts.
 */
#include "design/components_parts/group_sources.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norvex::design::components_parts {
namespace {

TEST(GroupSources, CountsAreClampedAndEveryTextCopied) {
  struct Case {
    std::int64_t all_pins, parts;
    std::int64_t expected_pins, expected_parts;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // In order: a negative pin count becomes 0 while one part becomes 2; the largest part count
  // stays as it is; one below the largest still gains its one, which pins the exact edge of the
  // clamp; and a part count of -1 becomes 0.
  const Case cases[] = {{-5, 1, 0, 2}, {12, kMax, 12, kMax}, {0, kMax - 1, 0, kMax}, {3, -1, 3, 0}};
  for (const Case& c : cases) {
    compiled_design::CompiledComponentRow row;
    row.physical_designator = "U1A";
    row.design_item_id = "ITEM";
    row.footprint = "SOIC-8";
    // The same name twice with different values shows that parameters are neither merged nor
    // reordered.
    row.parameters = {{"Value", "1k"}, {"Value", "2k"}};
    row.all_pin_count = c.all_pins;
    row.part_count = c.parts;
    // A negative part id must come through untouched, since no clamp applies to it.
    row.current_part_id = -7;
    const auto sources = component_builtin_parameters(std::span(&row, 1));
    ASSERT_EQ(sources.size(), 1u);
    const ComponentGroupSource& s = sources[0];
    EXPECT_EQ(s.all_pin_count, c.expected_pins);
    EXPECT_EQ(s.part_count_plus_one, c.expected_parts);
    EXPECT_EQ(s.current_part_id, -7);
    EXPECT_EQ(s.physical_designator, "U1A");
    EXPECT_EQ(s.design_item_id, "ITEM");
    EXPECT_EQ(s.footprint, "SOIC-8");
    EXPECT_EQ(s.parameters, (std::vector<std::pair<std::string, std::string>>{{"Value", "1k"}, {"Value", "2k"}}));
    EXPECT_EQ(s.builtin_parameter_names, (std::vector<std::string>{"Comment", "Description", "Library Reference",
                                                                   "Library Name", "Component Kind"}));
  }
}

}  // namespace
}  // namespace norvex::design::components_parts
