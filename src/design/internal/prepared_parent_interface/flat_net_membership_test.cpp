/*
 * Checks which nets survive and which issues are recorded, against tables of cases. One test runs
 * each case through the walk over a finished map and through filing during insertion in reverse;
 * the other places nets one after another, some of them twice, so that the outcome must rest on
 * the final map.
 */
#include "design/internal/prepared_parent_interface/flat_net_membership.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::prepared_parent_interface {
namespace {

constexpr const char* kConflict = "terminal belongs to multiple flat nets or duplicate flat partition";

// In the chained case A shares Q1/1 with D and R1/1 with B and C, so all four go although D has no
// pin in common with B or C; E alone stays and one issue is added.
TEST(FlatNetMembership, NetsThatSharePinsOrWholeSetsAreAllTakenOut) {
  const std::set<TerminalKey> pair{{"R1", "1"}, {"R2", "2"}};
  struct Case {
    const char* what;
    FlatNetPartitions partitions;
    std::vector<std::string> kept;
    bool issue;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"empty", {}, {}, false},
           {"one component on two pins of one net", {{"A", {{"U1", "1"}, {"U1", "2"}}}, {"B", {{"U2", "1"}}}}, {"A", "B"}, false},
           {"a shared pin", {{"A", {{"U1", "3"}, {"R1", "1"}}}, {"B", {{"U1", "3"}}}, {"C", {{"R9", "1"}}}}, {"C"}, true},
           {"equal sets", {{"A", pair}, {"B", pair}}, {}, true},
           {"one pin in three nets, others between them",
            {{"A", {{"U1", "1"}}}, {"B", {{"R1", "1"}}}, {"C", {{"U1", "1"}, {"X1", "1"}}}, {"D", {{"U1", "1"}, {"Z1", "2"}}}},
            {"B"},
            true},
           {"chained conflicts, the issue once",
            {{"A", {{"Q1", "1"}, {"R1", "1"}}}, {"B", pair}, {"C", pair}, {"D", {{"Q1", "1"}}}, {"E", {{"X1", "1"}}}},
            {"E"},
            true},
       }) {
    FlatNetPartitions partitions = c.partitions;
    // The entry already there shows that resolving appends to the list and leaves earlier issues
    // alone.
    std::vector<std::string> issues{"earlier"};
    resolve_flat_net_membership(partitions, issues);
    std::vector<std::string> kept;
    for (const auto& [net, keys] : partitions) {
      kept.push_back(net);
      EXPECT_EQ(keys, c.partitions.at(net)) << c.what;
    }
    EXPECT_EQ(kept, c.kept) << c.what;
    const std::vector<std::string> expected_issues =
        c.issue ? std::vector<std::string>{"earlier", kConflict} : std::vector<std::string>{"earlier"};
    EXPECT_EQ(issues, expected_issues) << c.what;

    // Filed as each partition is put in place, the last net first: the same nets are kept.
    FlatNetPartitions filed;
    FlatNetMembership membership;
    // Eight is the key count of the largest case, the chained one: 2 + 2 + 2 + 1 + 1.
    membership.reserve(c.partitions.size(), 8);
    // Reversed, the net that met a shared pin first now meets it last, so the marking has to reach
    // both sides of a conflict.
    for (auto net = c.partitions.rbegin(); net != c.partitions.rend(); ++net) {
      const auto [entry, inserted] = filed.insert_or_assign(net->first, net->second);
      membership.file(entry, inserted);
    }
    std::vector<std::string> filed_issues{"earlier"};
    membership.resolve(filed, filed_issues);
    EXPECT_EQ(filed, partitions) << c.what;
    EXPECT_EQ(filed_issues, expected_issues) << c.what;
  }
}

TEST(FlatNetMembership, APartitionPutInPlaceAgainIsJudgedAsItFinallyStands) {
  // A net id met twice keeps its later partition: the earlier one's pins neither conflict with
  // another net nor spare one.
  struct Placed {
    const char* net;
    std::set<TerminalKey> keys;
  };
  struct Case {
    const char* what;
    std::vector<Placed> placed;
    std::vector<std::string> kept;
    bool issue;
  };
  // In the first case A and B are marked while both hold U1/1, then A moves to U2/1 and both stay.
  // In the third, B arrives after the replacement and is not filed at all; the walk over the final
  // map finds U3/2 and U1/1 apart.
  for (const Case& c : std::initializer_list<Case>{
           {"a conflict replaced away", {{"A", {{"U1", "1"}}}, {"B", {{"U1", "1"}}}, {"A", {{"U2", "1"}}}}, {"A", "B"}, false},
           {"a conflict replaced in", {{"A", {{"U1", "1"}}}, {"B", {{"U2", "1"}}}, {"B", {{"U1", "1"}}}}, {}, true},
           {"a pin and a set met before the replacement", {{"A", {{"U1", "1"}}}, {"A", {{"U3", "2"}}}, {"B", {{"U1", "1"}}}}, {"A", "B"}, false},
       }) {
    FlatNetPartitions partitions;
    FlatNetMembership membership;
    for (const Placed& placed : c.placed) {
      const auto [entry, inserted] = partitions.insert_or_assign(placed.net, placed.keys);
      // For the second placing of a net `inserted` is false, which is what ends the filing and
      // leaves the work to resolve.
      membership.file(entry, inserted);
    }
    std::vector<std::string> issues;
    membership.resolve(partitions, issues);
    std::vector<std::string> kept;
    for (const auto& [net, keys] : partitions) kept.push_back(net);
    EXPECT_EQ(kept, c.kept) << c.what;
    EXPECT_EQ(issues, c.issue ? std::vector<std::string>{kConflict} : std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_parent_interface
