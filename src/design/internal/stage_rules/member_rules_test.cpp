/*
 * Exercises the member and item templates with minimal local records, handing in lambdas that read
 * the fields to compare. The expected values follow from rows that each miss by one condition.
 */
#include "design/internal/stage_rules/member_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

namespace norvex::design::internal::stage_rules {
namespace {

using Path = std::vector<std::uint64_t>;

struct Member {
  Path first;
  Path second;
  std::string name;
};

struct Item {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> owner;
  std::string name;
};

TEST(MemberRules, PartitionMembersMatchBothPathsAndTheName) {
  const std::vector<Member> members = {{{1, 2}, {0}, "A"}, {{1, 2}, {0}, "B"}, {{1}, {0}, "A"},
                                       {{1, 2}, {0, 1}, "A"}, {{1, 2}, {0}, "A"}};
  const std::vector<Path> net_paths = {{0}, {0, 1}};
  const std::set<std::string, std::less<>> names{"A"};
  // The accessors return references, so paths and names are compared in place without copying.
  const auto selected = select_partition_members(
      members, Path{1, 2}, net_paths, names, [](const Member& m) -> const Path& { return m.first; },
      [](const Member& m) -> const Path& { return m.second; }, [](const Member& m) -> const std::string& { return m.name; });
  // The result points into `members`, hence the comparison of addresses. Member 1 fails by name
  // and member 2 by its first path. Member 3 has {0, 1}, which is a net path but not the first
  // one, and so is left out.
  EXPECT_EQ(selected, (std::vector<const Member*>{&members[0], &members[4]}));
}

TEST(MemberRules, UnclaimedItemsAndListedRows) {
  const std::vector<Item> first = {{std::pair{1u, 2u}, "a"}, {std::pair{1u, 2u}, "claimed"}, {std::nullopt, "b"}};
  const std::vector<Item> second = {{std::pair{1u, 2u}, "reserved"}, {std::pair{1u, 3u}, "c"}, {std::pair{1u, 2u}, "d"}};
  const std::set<std::string, std::less<>> claimed{"claimed"}, reserved{"reserved"};
  const auto owner_of = [](const Item& i) { return i.owner; };
  const auto name_of = [](const Item& i) -> const std::string& { return i.name; };
  // Leaves "a" and "d": "claimed" and "reserved" are in a name set, "b" has no owner and "c"
  // belongs to {1, 3}.
  EXPECT_EQ(count_unclaimed_items(first, second, std::pair<std::uint64_t, std::uint64_t>{1, 2}, claimed, reserved,
                                  owner_of, name_of),
            2u);
  // Owners play no part here, so "b" counts along with "a"; "x" has no row and adds nothing.
  EXPECT_EQ(count_listed_rows(first, std::vector<std::string>{"a", "b", "x"}, name_of), 2u);
}

}  // namespace
}  // namespace norvex::design::internal::stage_rules
