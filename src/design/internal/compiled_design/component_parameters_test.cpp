/*
 * Checks the merging of repeated parameter names and the empty input.
 */
#include "design/internal/compiled_design/component_parameters.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::compiled_design {
namespace {

TEST(DedupeComponentParameters, KeepsFirstPlacesAndLastValues) {
  // Tol repeats with a new value, Value with the same one, and TOL differs only in case, so three
  // pairs remain.
  const std::vector<ComponentParameter> parameters = {
      {"Tol", "1%"}, {"Value", "10k"}, {"Tol", "5%"}, {"TOL", "x"}, {"Value", "10k"}};
  EXPECT_EQ(dedupe_component_parameters(parameters).value(),
            (std::vector<ParameterPair>{{"Tol", "5%"}, {"Value", "10k"}, {"TOL", "x"}}));
  EXPECT_TRUE(dedupe_component_parameters({}).value().empty());
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design
