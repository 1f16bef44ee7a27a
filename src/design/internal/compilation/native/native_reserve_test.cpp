/*
 * Checks that a reservation either gives the list the asked room or fails as an Input error that
 * spells out phase, resource and count.
 */
#include "design/internal/compilation/native/native_reserve.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace norvex::design::internal::compilation {
namespace {

TEST(NativeReservations, RefuseAsTheCompilationsInputErrorNamingPhaseResourceAndCount) {
  std::vector<int> rows{1};
  ASSERT_TRUE(reserve_native_rows(rows, 4, "native_compilation", "known_instances"));
  EXPECT_GE(rows.capacity(), 4u);

  // One more than max_size is a count no vector can hold, so the refusal does not depend on the
  // machine's free memory.
  const std::uint64_t beyond = static_cast<std::uint64_t>(rows.max_size()) + 1;
  auto refused = reserve_native_rows(rows, beyond, "schematic_realization", "schematic_pages");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<compile_errors::NativeCompilationError::Input>(refused.error().kind));
  EXPECT_EQ(refused.error().message(),
            "AllocationFailed { phase: \"schematic_realization\", resource: \"schematic_pages\", requested: " +
                std::to_string(beyond) + ", source_identity: None }");
  // The refused request leaves the list's content as it was.
  EXPECT_EQ(rows, std::vector<int>{1});
}

}  // namespace
}  // namespace norvex::design::internal::compilation
