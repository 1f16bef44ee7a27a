/*
 * Runs the physical-local stage on small generated channel designs and checks the ids, names and
 * limits that come out. One test follows two nets through two channels, the other lowers one limit
 * at a time and reads the count in the error.
 */
#include <gtest/gtest.h>

#include "design/physical_local/stage_run_test_support.hpp"

namespace norvex::design::physical_local {
namespace {

TEST(PhysicalLocalStage, TwoChannelsGiveRootedRowsChannelNamesAndRepeatEndpoints) {
  auto inputs = testing::channel_design(2, 2, 2);
  ASSERT_TRUE(inputs.has_value()) << inputs.error().structured();
  auto stage = testing::run_stage(*inputs, {});
  ASSERT_TRUE(stage.has_value()) << stage.error().structured();
  // Two logical nets in two channels make four. The stage finishes one logical net in every
  // channel before the next, so nets[0] and nets[1] are both N0, in P1 and P2.
  ASSERT_EQ(stage->nets.size(), 4u);
  const compiled_net::CompiledNet& first = stage->nets[0];
  EXPECT_EQ(first.net_id, "P1:physical_net:CHILD:local_net:0:N0");
  EXPECT_EQ(first.net_name, "N0_CH1");
  EXPECT_EQ(stage->nets[1].net_id, "P2:physical_net:CHILD:local_net:0:N0");
  EXPECT_EQ(stage->nets[1].terminals[0].terminal_designator, "R1_2");
  std::vector<std::string> repeat_ids;
  for (const compiled_net::CompiledEndpoint& e : first.endpoints) {
    if (e.endpoint_role == "harness_entry") repeat_ids.push_back(e.endpoint_id);
  }
  // The entry comes after the net's two pins, at index 2 of its endpoints, and is bound to the
  // Repeat values 3 and 4, so one logical endpoint becomes two.
  EXPECT_EQ(repeat_ids, (std::vector<std::string>{first.net_id + ":endpoint:2:entry-0:repeat:3",
                                                  first.net_id + ":endpoint:2:entry-0:repeat:4"}));
  EXPECT_EQ(first.removed_harness_entries.size(), 2u);
  for (const compiled_net::CompiledNet& net : stage->nets) {
    const auto rooted = [&](const std::string& id) { return id.starts_with(net.net_id); };
    for (const auto& t : net.terminals) EXPECT_TRUE(rooted(t.terminal_id)) << t.terminal_id;
    for (const auto& e : net.endpoints) EXPECT_TRUE(rooted(e.endpoint_id)) << e.endpoint_id;
    for (const auto* items : {&net.active_items, &net.removed_items, &net.removed_harness_entries, &net.lines,
                              &net.graphical_artifacts}) {
      for (const auto& item : *items) EXPECT_TRUE(rooted(item.item_id)) << item.item_id;
    }
  }
}

TEST(PhysicalLocalStage, TheNumberOfNetsIsCheckedBeforeTheFirst) {
  auto inputs = testing::channel_design(3, 2, 1);
  ASSERT_TRUE(inputs.has_value());
  project::DesignLimits limits;
  limits.compiled_nets = 5;
  auto stage = testing::run_stage(*inputs, limits);
  ASSERT_FALSE(stage.has_value());
  // Three channels of two nets give 6, one above the limit of 5. The error carries the whole
  // count, not the first number past the limit.
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(stage.error().kind).actual, 6u);

  // The running counts are held to their ceilings after each net.
  limits = {};
  // Resetting the limits first lets the net count pass again. With one pin per net, the third net
  // brings the terminals to 3.
  limits.terminals = 2;
  stage = testing::run_stage(*inputs, limits);
  ASSERT_FALSE(stage.has_value());
  const auto& exceeded = std::get<DesignError::LimitExceeded>(stage.error().kind);
  EXPECT_EQ(exceeded.resource, "terminals");
  EXPECT_EQ(exceeded.actual, 3u);
}

}  // namespace
}  // namespace norvex::design::physical_local
