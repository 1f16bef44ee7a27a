#include "core/heap_optional.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

using Held = HeapOptional<std::vector<std::string>>;

static_assert(sizeof(Held) == sizeof(void*));
static_assert(std::is_nothrow_move_constructible_v<Held> && std::is_nothrow_move_assignable_v<Held>);

// A copy holds its own value: changing it leaves the original as it was, and two holders are
// equal by their values, never by where the values are.
TEST(HeapOptional, CopiesOwnTheirValueAndCompareByValue) {
  Held original;
  original = std::vector<std::string>{"a", "b"};
  Held copy = original;
  ASSERT_TRUE(copy.has_value());
  EXPECT_NE(&*copy, &*original);
  EXPECT_EQ(copy, original);
  copy->push_back("c");
  EXPECT_EQ(original->size(), 2u);
  EXPECT_FALSE(copy == original);

  Held assigned;
  assigned = original;
  EXPECT_EQ(assigned, original);
  assigned = original;  // a second assignment replaces the value rather than adding to it
  EXPECT_EQ(assigned->size(), 2u);
}

// Absent and present differ even when the present value is empty; two absent holders are equal,
// and reset, nullopt and a moved-from holder are absent.
TEST(HeapOptional, AbsentIsApartFromAnEmptyValue) {
  const Held absent;
  Held empty_value;
  empty_value.emplace();
  EXPECT_FALSE(absent.has_value());
  EXPECT_TRUE(empty_value.has_value());
  EXPECT_FALSE(absent == empty_value);
  EXPECT_FALSE(empty_value == absent);
  EXPECT_EQ(absent, Held(std::nullopt));

  Held moved_to = std::move(empty_value);
  EXPECT_TRUE(moved_to.has_value());
  EXPECT_FALSE(empty_value.has_value());  // NOLINT(bugprone-use-after-move): the move leaves it absent
  Held copy_of_absent = absent;
  EXPECT_FALSE(copy_of_absent.has_value());
  moved_to = std::nullopt;
  EXPECT_FALSE(moved_to);
  moved_to.emplace(std::vector<std::string>{"x"});
  moved_to.reset();
  EXPECT_EQ(moved_to, absent);
}

}  // namespace
}  // namespace norvex::core
