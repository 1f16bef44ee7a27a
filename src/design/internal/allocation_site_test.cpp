#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "design/internal/allocation_site.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal {
namespace {

// A stage error that carries a design error in one of its variants, as the compile command's
// errors do, and a step of that stage that sizes its rows before it fills them.
struct CallerError {
  struct Input {
    DesignError error;
  };
  CallerError(Input input) : inner(std::move(input.error)) {}
  DesignError inner;
};

std::expected<std::size_t, CallerError> sized_rows(std::vector<std::string>& rows, std::uint64_t count) {
  if (auto reserved = reserve_items_as<CallerError::Input>(rows, count, "native_compilation", "known_instances");
      !reserved) {
    return platform::forward_error(reserved);
  }
  rows.emplace_back("row");
  return rows.capacity();
}

TEST(WrappedReservations, GiveRoomOrTheRefusalAsTheCallersErrorWithoutTouchingTheRows) {
  std::vector<std::string> rows{"kept"};
  auto sized = sized_rows(rows, 8);
  ASSERT_TRUE(sized);
  EXPECT_GE(*sized, 8u);

  const std::uint64_t beyond = static_cast<std::uint64_t>(rows.max_size()) + 1;
  auto refused = sized_rows(rows, beyond);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().inner.structured(),
            "AllocationFailed { phase: \"native_compilation\", resource: \"known_instances\", requested: " +
                std::to_string(beyond) + ", source_identity: None }");
  EXPECT_EQ(rows, (std::vector<std::string>{"kept", "row"}));
}

}  // namespace
}  // namespace norvex::design::internal
