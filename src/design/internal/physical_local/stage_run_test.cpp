/*
 * Runs the whole physical-local stage and checks ids, names, repeat endpoints, shared texts and
 * limits. The first two tests use a hand-built design sized by channel, net and pin counts; the
 * last one takes its physical hierarchy from build_physical_hierarchy and adds one net by hand.
 * Physical nets come out net by net and then channel by channel, and the indexes in the
 * expectations rely on that order.
 */
#include <gtest/gtest.h>

#include "design/internal/compiled_net/adapter.hpp"
#include "design/internal/physical_hierarchy/physical_test_support.hpp"
#include "design/internal/physical_local/stage_run_test_support.hpp"

namespace norvex::design::internal::physical_local {
namespace {

TEST(PhysicalLocalStage, TwoChannelsGiveRootedRowsChannelNamesAndRepeatEndpoints) {
  // Two channels, two nets and two pins per net. The four results are N0 in P1, N0 in P2, N1 in P1
  // and N1 in P2, so index 1 is still N0 but in the second channel.
  auto inputs = testing::channel_design(2, 2, 2);
  ASSERT_TRUE(inputs.has_value()) << inputs.error().structured();
  auto stage = testing::run_stage(*inputs, {});
  ASSERT_TRUE(stage.has_value()) << stage.error().structured();
  ASSERT_EQ(stage->nets.size(), 4u);
  const compiled_net::CompiledNet& first = stage->nets[0];
  EXPECT_EQ(first.net_id, "P1:physical_net:CHILD:local_net:0:N0");
  EXPECT_EQ(first.net_name, "N0_CH1");
  EXPECT_EQ(stage->nets[1].net_id, "P2:physical_net:CHILD:local_net:0:N0");
  EXPECT_EQ(stage->nets[1].terminals[0].terminal_designator, "R1_2");
  std::vector<std::string> repeat_ids;
  // The harness entry follows the two pins, so it is endpoint 2, and the repeat values 3 and 4
  // bound to its channel turn it into two endpoints.
  for (const compiled_net::CompiledEndpoint& e : first.endpoints) {
    if (e.endpoint_role == "harness_entry") repeat_ids.push_back(e.endpoint_id);
  }
  EXPECT_EQ(repeat_ids, (std::vector<std::string>{first.net_id + ":endpoint:2:entry-0:repeat:3",
                                                  first.net_id + ":endpoint:2:entry-0:repeat:4"}));
  EXPECT_EQ(first.removed_harness_entries().size(), 2u);
  // Ids inside a net have to start with the net's own id, which begins with the physical document;
  // this keeps the copies of one logical net apart between channels.
  for (const compiled_net::CompiledNet& net : stage->nets) {
    const auto rooted = [&](const std::string& id) { return id.starts_with(net.net_id); };
    for (const auto& t : net.terminals) EXPECT_TRUE(rooted(t.terminal_id)) << t.terminal_id;
    for (const auto& e : net.endpoints) EXPECT_TRUE(rooted(e.endpoint_id)) << e.endpoint_id;
    for (const auto* items : {&net.active_items, &net.removed_items, &net.removed_harness_entries(), &net.lines,
                              &net.graphical_artifacts()}) {
      for (const auto& item : *items) EXPECT_TRUE(rooted(item.item_id)) << item.item_id;
    }
  }
  // The items of every net in one physical document hold one text of its id.
  std::vector<const core::SharedText*> documents;
  for (const compiled_net::CompiledNet& net : stage->nets) {
    for (const auto& item : net.active_items) documents.push_back(&item.item_physical_document);
  }
  // Guards the pair loop below, which would pass without testing anything on an empty list.
  ASSERT_GT(documents.size(), 2u);
  for (const core::SharedText* a : documents) {
    for (const core::SharedText* b : documents) {
      // Tested both ways: equal ids must share one copy, and different ids must not.
      EXPECT_EQ(*a == *b, a->shares_copy_with(*b)) << a->view() << " " << b->view();
    }
  }
}

TEST(PhysicalLocalStage, TheNumberOfNetsIsCheckedBeforeTheFirst) {
  auto inputs = testing::channel_design(3, 2, 1);
  ASSERT_TRUE(inputs.has_value());
  project::DesignLimits limits;
  // Three channels times two nets make 6 physical nets, one above this limit.
  limits.compiled_nets = 5;
  auto stage = testing::run_stage(*inputs, limits);
  ASSERT_FALSE(stage.has_value());
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(stage.error().kind).actual, 6u);

  // The running counts are held to their ceilings after each net.
  limits = {};
  // Each net has one terminal here, so the totals run 1, 2, 3 and the third net is the first to
  // pass the limit.
  limits.terminals = 2;
  stage = testing::run_stage(*inputs, limits);
  ASSERT_FALSE(stage.has_value());
  const auto& exceeded = std::get<DesignError::LimitExceeded>(stage.error().kind);
  EXPECT_EQ(exceeded.resource, "terminals");
  EXPECT_EQ(exceeded.actual, 3u);
}

}  // namespace
}  // namespace norvex::design::internal::physical_local

namespace norvex::design::internal::physical_local {
namespace {

// A two-channel REPEAT sheet compiled by the hierarchy stages themselves: the stage takes the
// hierarchy's own physical documents, rooms and paths.
TEST(PhysicalLocalStage, RunsOnTheHierarchyOfARepeatedSheet) {
  const std::vector<physical_hierarchy::testing::DocumentSpec> documents{
      {"Top.SchDoc", {{"REPEAT(CH,1,2)", "Sub", "SYM1"}}}, {"Sub.SchDoc", {}}};
  const logical_hierarchy::LogicalHierarchy logical = physical_hierarchy::testing::logical(documents);
  auto physical = physical_hierarchy::build_physical_hierarchy(
      logical, physical_hierarchy::testing::hierarchy_options("HIERARCHICAL"), nullptr, {});
  ASSERT_TRUE(physical.has_value()) << physical.error().structured();
  const std::string& sub = logical.documents[1].logical_document_id;

  compiled_net::LogicalLocalNet local;
  local.name = "DATA";
  local.identity = "local-000000000000";
  local_scalar::LocalTerminal terminal;
  terminal.terminal_designator = "R1";
  terminal.terminal_pin = "1";
  terminal.component_key = 1;
  local.terminals = {terminal};
  local_scalar::LocalEndpoint entry;
  entry.endpoint_id = "E";
  entry.endpoint_role = "harness_entry";
  entry.endpoint_name = "Bus.DATA";
  local.endpoints = {entry};
  local.net_items.resize(1);
  // The repeat bindings below name this occurrence id and not the endpoint id E.
  local.net_items[0].occurrence_id = "entry-occurrence";
  local.name_source.emplace();
  local.name_source->name_source_raw = "DATA";
  auto adapted = compiled_net::adapt_logical_compiled_nets({sub, sub, local, {}, {}, {}, 0, {}}, {});
  ASSERT_TRUE(adapted.has_value()) << adapted.error().structured();

  std::vector<PhysicalComponentBinding> bindings;
  PhysicalLocalOptions options;
  options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical);
  options.channel_designator_format = "$Component_$RoomName";
  std::vector<std::string> channel_documents;
  for (const auto& row : physical->occurrences) {
    // Document 1 is Sub, the sheet the net belongs to; the occurrence of the top sheet gets no
    // bindings.
    if (row.logical_document != 1) continue;
    const physical_hierarchy::PhysicalDocument& document = physical->rows.documents[row.ordinal];
    channel_documents.push_back(document.id);
    PhysicalComponentBinding binding;
    binding.physical_document_id = document.id;
    // The document was appended just above, so the size is the channel number counted from 1:
    // R1_1, then R1_2.
    binding.physical_designator = "R1_" + std::to_string(channel_documents.size());
    binding.logical_document_index = 1;
    binding.component_key = 1;
    bindings.push_back(binding);
    // Each channel gets a repeat value of its own, 3 for the first and 4 for the second, so the
    // endpoint ids below show which binding was used.
    options.harness_repeat_bindings.push_back({document.id, "entry-occurrence", {channel_documents.size() + 2}});
  }
  ASSERT_EQ(channel_documents.size(), 2u);
  // The entry points into `adapted`, which has to outlive the stage call.
  const std::vector<PhysicalLocalNetEntry> nets{{&adapted->net, 1}};
  auto stage = run_physical_local_stage({logical, *physical, bindings, options, nets}, {});
  ASSERT_TRUE(stage.has_value()) << stage.error().structured();
  ASSERT_EQ(stage->nets.size(), 2u);
  // The index counts from 0, channel names and designators from 1 and the repeat values from 3,
  // hence c + 1 and c + 3.
  for (std::size_t c = 0; c < 2; ++c) {
    const compiled_net::CompiledNet& net = stage->nets[c];
    EXPECT_EQ(net.net_id, channel_documents[c] + ":physical_net:" + adapted->net.net_id);
    EXPECT_EQ(net.net_name, "DATA_CH" + std::to_string(c + 1));
    EXPECT_EQ(net.terminals[0].terminal_designator, "R1_" + std::to_string(c + 1));
    EXPECT_TRUE(net.endpoints[0].endpoint_id.ends_with(":repeat:" + std::to_string(c + 3)))
        << net.endpoints[0].endpoint_id;
    EXPECT_EQ(net.name_source->name_source_hierarchy_path, std::vector<std::string>{"SYM1"});
  }
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
