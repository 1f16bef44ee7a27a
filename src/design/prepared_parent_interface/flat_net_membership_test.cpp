/*
 * Runs the conflict rule over a table of small partitions and compares the nets that survive,
 * their pins and the issues with what each row expects. The rows go from no nets at all to
 * conflicts that reach one net through another.
 */
#include "design/prepared_parent_interface/flat_net_membership.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::prepared_parent_interface {
namespace {

constexpr const char* kConflict = "terminal belongs to multiple flat nets or duplicate flat partition";

TEST(FlatNetMembership, NetsThatSharePinsOrWholeSetsAreAllTakenOut) {
  // In the chained case A shares R1 pin 1 with B and C, which are equal sets, and Q1 pin 1 with D;
  // all four go and only E stays.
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
    // The call erases from its argument, so it works on a copy and the row's own partitions remain
    // to compare with.
    FlatNetPartitions partitions = c.partitions;
    // An issue already in the list must stay first, which shows that the call appends.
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
  }
}

}  // namespace
}  // namespace norvex::design::prepared_parent_interface
