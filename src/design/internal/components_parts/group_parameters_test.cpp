/*
 * Checks the parameter selection and the choice of representative on small hand-built groups,
 * including the two limits that make the selection fail.
 */
#include "design/internal/components_parts/group_parameters.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::components_parts {
namespace {

using Parameters = std::vector<compiled_design::ComponentParameter>;

// The result only views `parameters`, so a test that reads them keeps the vectors alive in named
// variables.
ComponentGroupSource source(std::int64_t part, const Parameters& parameters, std::string_view footprint = "F") {
  ComponentGroupSource s;
  s.current_part_id = part;
  s.parameters = parameters;
  s.footprint = footprint;
  s.builtin_parameter_names = kBuiltinParameterNames;
  return s;
}

TEST(GroupParameters, FirstPartInPartOrderKeepsEachNameOnceAndSpecialsAlways) {
  const Parameters second = {{"Value", "2"}, {"comment", "x"}, {"Rule", "a"}};
  const Parameters first = {{"VALUE", "1"}, {"Rule", "b"}, {"RULE", "c"}, {"", "e"}};
  const std::vector<ComponentGroupSource> sources = {source(2, second), source(1, first)};
  const std::vector<std::size_t> members = {0, 1};
  const auto selection = collect_group_parameters(members, sources, 100, 64).value();
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  // Source 1 has the lower part id and goes first, giving its "VALUE", "Rule" and "RULE"; its
  // unnamed parameter is skipped. From source 0 only "Rule" remains, as "Value" is a repeat and
  // "comment" is reserved.
  EXPECT_EQ(selection.pairs, (Pairs{{1, 0}, {1, 1}, {1, 2}, {0, 2}}));
  EXPECT_EQ(selection.total, 3u + 4u + 5u);
  EXPECT_EQ(collect_group_parameters(members, sources, 11, 64).error().structured(),
            limit_exceeded("components", "component_parameters", 12, 11).structured());
  // "VALUE" is the first key made, and its five bytes exceed the limit of 4.
  EXPECT_EQ(collect_group_parameters(members, sources, 100, 4).error().structured(),
            limit_exceeded("components", "component_parameter_key", 5, 4).structured());
}

TEST(GroupParameters, RepresentativeHasTheLeastFootprintInNaturalOrder) {
  const std::vector<ComponentGroupSource> sources = {source(1, {}, "SOIC-14"), source(2, {}, "SOIC-8"),
                                                     source(3, {}, "SOIC-8")};
  const std::vector<std::size_t> members = {0, 1, 2};
  // Natural order compares 8 with 14 as numbers, so "SOIC-8" comes first; of the two equal
  // footprints index 1 wins.
  EXPECT_EQ(choose_group_representative(members, sources).value(), 1u);
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
