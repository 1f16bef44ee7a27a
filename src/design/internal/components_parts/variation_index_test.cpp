#include "design/internal/components_parts/variation_index.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::components_parts {
namespace {

project::ManagedVariation variation(std::string unique_id, std::string designator) {
  project::ManagedVariation v;
  v.designator = designator;
  v.fields = {{"Designator", std::move(designator)}, {"UniqueId", std::move(unique_id)}, {"Kind", "1"}};
  return v;
}

TEST(VariationIndex, FindsByPathThenByLogicalIdAndDesignator) {
  const std::vector<project::ManagedVariation> variations = {
      variation("\\A\\X1", "R1"), variation("\\B\\X1", "R1"), variation("\\a\\x1", "R9"), variation("X2", "R2"),
      variation("\\C\\", "R3")};
  const VariationIndex index = build_variation_index(variations, {}).value();
  std::uint64_t tests = 0;
  const auto find = [&](std::string_view id, std::string_view path, std::string_view designator) {
    return find_component_variation(index, id, path, designator, tests).value();
  };
  EXPECT_EQ(find("X1", "\\A\\X1", "R1"), &variations[2]);  // the later of two paths equal but for case
  EXPECT_EQ(tests, 1u);
  EXPECT_EQ(find("X1", "\\B\\X1", "zz"), &variations[1]);
  // The first path was taken over by its later twin, whose designator is R9: the pair (X1, R1)
  // falls to the second path.
  EXPECT_EQ(find("X1", "\\C\\Y", "r1"), &variations[1]);
  EXPECT_EQ(tests, 4u);
  EXPECT_EQ(find("X2", "X2", "R2"), nullptr);  // a bare identifier is never indexed
  EXPECT_EQ(find("", "\\C\\", "R3"), nullptr);

  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 1;
  const VariationIndex strict = build_variation_index(variations, limits).value();
  tests = 0;
  EXPECT_TRUE(find_component_variation(strict, "X1", "\\B\\X1", "R1", tests).has_value());
  tests = 0;
  EXPECT_EQ(find_component_variation(strict, "X1", "\\Q\\X9", "R1", tests).error().structured(),
            limit_exceeded("components", "name_resolution_candidate_tests", 2, 1).structured());
}

}  // namespace
}  // namespace norvex::design::internal::components_parts

namespace norvex::design::internal::components_parts {
namespace {

TEST(VariationIndex, CeilingsOnVariationsAndKeyBytes) {
  const std::vector<project::ManagedVariation> variations = {variation("\\A\\X1", "R1"), variation("\\B\\X2", "R2")};
  project::DesignLimits limits;
  limits.project_entries = 1;
  EXPECT_EQ(build_variation_index(variations, limits).error().structured(),
            limit_exceeded("components", "component_variations", 2, 1).structured());
  limits = {};
  limits.total_generated_string_bytes = 12;  // both paths (5 + 5) and one logical id fit, its designator not
  EXPECT_EQ(build_variation_index(variations, limits).error().structured(),
            limit_exceeded("components", "variant_index_key_bytes", 14, 12).structured());
  limits.generated_string_bytes = 4;
  EXPECT_EQ(build_variation_index(variations, limits).error().structured(),
            limit_exceeded("components", "variant_index_path", 5, 4).structured());
  // Without variations every lookup counts two tests and finds nothing.
  const std::vector<project::ManagedVariation> none;
  const VariationIndex empty = build_variation_index(none, {}).value();
  std::uint64_t tests = 0;
  EXPECT_EQ(find_component_variation(empty, "X1", "\\A\\X1", "R1", tests).value(), nullptr);
  EXPECT_EQ(tests, 2u);
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
