/*
 * Tests the net decision gate on one small fixed project, and the partition map it builds on. The
 * refusal table checks both the message and which check wins when a decision breaks several rules.
 * The later tests look at the partitions returned on success and at how rows become partitions.
 */
#include "refactor/validation/canonical_net_decisions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::refactor {
namespace {

// Nets A and B named X and Y, C and D sharing S, E without a name.
const std::vector<std::string> kTerminalsA = {"U1.2", "R1.1"};
const std::vector<std::string> kNone;
// Built from the two vectors above, which must stay defined before it, as objects in one file are
// initialized in order of definition.
const std::vector<CompiledNetRow> kRows = {
    {"A", kTerminalsA, "X"}, {"B", kNone, "Y"}, {"C", kNone, "S"}, {"D", kNone, "S"}, {"E", kNone, std::nullopt},
};

TEST(CanonicalNetDecisions, RefusalsInOrder) {
  struct Case {
    std::vector<NetNameDecision> decisions;
    std::string message;  // empty: accepted
  };
  // Renaming A to Y raises Y from one net to two, and renaming it to S raises S from two to three,
  // so both are refused; swapping X and Y leaves every count as it was. The repeated "Q" is
  // refused as unknown because its first decision already fails the lookup, while the repeated "A"
  // passes once and is caught as a repeat. Net E has no name, so even an empty current name is
  // stale.
  for (const Case& c : std::vector<Case>{
           {{}, "Refactor requires explicit canonical net decisions"},
           {{{"A", "X", "X"}}, ""},
           {{{"A", "X", "Y"}, {"B", "Y", "X"}}, ""},
           {{{"C", "S", "Z"}}, ""},
           {{{"A", "X", "Y"}}, "Rename introduces duplicate resolved names requiring scoped review"},
           {{{"A", "X", "S"}}, "Rename introduces duplicate resolved names requiring scoped review"},
           {{{"Q", "X", "Y"}, {"Q", "X", "Y"}}, "Canonical net decision does not match this project"},
           {{{"A", "X", "Z"}, {"A", "X", "Z"}}, "Canonical net decisions must be nonempty and unique"},
           {{{"", "X", "Z"}}, "Canonical net decisions must be nonempty and unique"},
           {{{"A", "X", ""}}, "Canonical net decisions must be nonempty and unique"},
           {{{"a", "X", "Z"}}, "Canonical net decision does not match this project"},
           {{{"A", "x", "Z"}}, "Expected old canonical net name is stale"},
           {{{"E", "", "Z"}}, "Expected old canonical net name is stale"},
       }) {
    const auto result = validate_canonical_net_decisions(kRows, c.decisions);
    // Names the failing row by its first decision; the row without decisions has none to index.
    const std::string label = c.decisions.empty() ? "(none)" : c.decisions[0].net_id + "->" + c.decisions[0].decided_name;
    if (c.message.empty()) {
      EXPECT_TRUE(result.has_value()) << label << ": " << result.error().message();
    } else {
      ASSERT_FALSE(result.has_value()) << label;
      EXPECT_EQ(result.error().message(), c.message) << label;
      EXPECT_TRUE(result.error().is_rejected());
    }
  }
  // With neither rows nor decisions, the missing decisions are reported first.
  EXPECT_EQ(validate_canonical_net_decisions({}, {}).error().message(),
            "Refactor requires explicit canonical net decisions");
  EXPECT_EQ(validate_canonical_net_decisions({}, std::vector<NetNameDecision>{{"A", "X", "X"}}).error().message(),
            "Canonical net decision does not match this project");
}

TEST(CanonicalNetDecisions, PredictedPartitionsCarryTheDecidedNames) {
  // Deciding the name a net already has is accepted and leaves the partitions unchanged, although
  // C and D still share S.
  const auto confirmed = validate_canonical_net_decisions(kRows, std::vector<NetNameDecision>{{"A", "X", "X"}});
  ASSERT_TRUE(confirmed.has_value());
  EXPECT_EQ(*confirmed, collect_net_partitions(kRows));

  // The decisions come in the opposite order to the nets, which makes no difference because
  // duplicates are judged after the last rename.
  const auto swapped =
      validate_canonical_net_decisions(kRows, std::vector<NetNameDecision>{{"B", "Y", "X"}, {"A", "X", "Y"}});
  ASSERT_TRUE(swapped.has_value());
  // The terminals went in as "U1.2", "R1.1" and come out sorted; renaming does not touch them.
  EXPECT_EQ(swapped->at("A"), (NetPartition{"Y", {"R1.1", "U1.2"}}));
  EXPECT_EQ(swapped->at("B").resolved_name, "X");
  EXPECT_EQ(swapped->at("E").resolved_name, std::nullopt);
  // The five nets give counts adding up to four, as E has no name to count.
  EXPECT_EQ(count_resolved_net_names(*swapped), (std::map<std::string, std::uint64_t, std::less<>>{{"S", 2}, {"X", 1}, {"Y", 1}}));
}

// The later row replaces both the name and the terminals: K ends with "second" and three
// terminals, nothing remaining of its first row.
TEST(NetPartitions, TheLaterOfTwoRowsWithOneKeyIsKept) {
  const std::vector<std::string> terminals = {"b", "a", "ab"};
  const std::vector<CompiledNetRow> rows = {{"K", kNone, "first"}, {"J", terminals, std::nullopt}, {"K", terminals, "second"}};
  const NetPartitionMap map = collect_net_partitions(rows);
  ASSERT_EQ(map.size(), 2u);
  // The map is ordered by key, so J comes first although a row for K precedes it.
  EXPECT_EQ(map.begin()->first, "J");
  EXPECT_EQ(map.at("K"), (NetPartition{"second", {"a", "ab", "b"}}));
}

}  // namespace
}  // namespace norvex::refactor
