/*
 * Checks label recovery and the folding of bus label nets on small nets built by hand. The
 * recovery test counts the exact bytes charged and then repeats the call under a tight limit. The
 * folding tests give each net its own document, P0, P1 and so on, so the documents of a kept net
 * show which nets were folded into it.
 */
#include "design/internal/flattened/publication_parts/label_recovery.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"
#include "design/internal/flattened/publication_parts/coalesce.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::physical_net;

TEST(LabelRecovery, KeepsTheLabelsAndChargesTheirTextsTwice) {
  CompiledNet net = physical_net("n", "SIG");
  net.original_name = "OLD";
  // The harness entry in the middle shows that it is skipped and that the labels around it keep
  // their order.
  net.endpoints = {endpoint("net_label", "SIG", "a"), endpoint("harness_entry", "H", "b"),
                   endpoint("net_label", "SIG", "c")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  const CompiledNet row = recover_label_net(net, 2, budget).value();
  EXPECT_EQ(row.endpoints.size(), 2u);
  // An assertion, because the next line reads the second item.
  ASSERT_EQ(row.active_items.size(), 2u);
  EXPECT_EQ(row.active_items[1].item_kind, "net_label");
  EXPECT_EQ(row.source_net_ids, std::vector<std::string>{"n"});
  // The identity stays empty here, as recovery does not assign one.
  EXPECT_TRUE(row.net_id.empty());
  EXPECT_EQ(row.original_name, "OLD");
  EXPECT_FALSE(row.override_name().has_value());
  // Per label: id, role and name into the endpoint and again into the item; then the net's id,
  // name, original name and document.
  const std::uint64_t per_label = 2 * (1 + 9 + 3);
  // 2 * 26 for the labels and 9 for the net make 61 bytes; the harness entry adds none.
  EXPECT_EQ(flat.counters.total_generated_string_bytes, 2 * per_label + 1 + 3 + 3 + 2);

  limits.generated_string_bytes = 8;
  PublicationBudget tight = publication_budget(flat, limits);
  EXPECT_EQ(recover_label_net(net, 2, tight).error().structured(),
            limit_exceeded(kPublicationPhase, "generated_string_bytes", 9, 8).structured());
}

TEST(CoalescedRows, BusLabelNetsOfOneNameFoldIntoTheFirst) {
  std::vector<CompiledNet> published;
  // The second name differs only in case and must still fold into the first.
  for (const char* name : {"D[0..3]", "d[0..3]", "D[0..3]"}) {
    CompiledNet net = physical_net(std::string("net") + std::to_string(published.size()), name,
                                   {"P" + std::to_string(published.size())});
    net.source_net_ids = {net.net_id};
    net.endpoints = {endpoint("net_label", name, net.net_id + ":l")};
    published.push_back(std::move(net));
  }
  // A full copy of the first net, name and label included, so the terminal is all that can keep it
  // from being folded.
  CompiledNet with_pin = published[0];
  with_pin.terminals = {testing::terminal("R1", "1")};
  published.push_back(with_pin);
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  ASSERT_TRUE(coalesce_bus_label_nets(published, budget));
  ASSERT_EQ(published.size(), 2u);  // the net with a pin is never folded
  EXPECT_EQ(published[0].net_name, "D[0..3]");
  EXPECT_EQ(published[0].physical_documents, (std::vector<std::string>{"P0", "P1", "P2"}));
  // The endpoint ids net0:l, net1:l and net2:l differ, so all three labels survive the fold.
  EXPECT_EQ(published[0].endpoints.size(), 3u);
  // Two tests in total, matching one for each of the two folded nets.
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 2u);
}

// The kept nets close up over the folded ones in their order, and a net kept after a fold still
// takes the later nets of its name.
TEST(CoalescedRows, NetsKeptAfterAFoldKeepTheirOrderAndTakeTheirOwnName) {
  std::vector<CompiledNet> published;
  // The second net folds into the first, B moves from position 2 to 1 and Y from 3 to 2, and then
  // the last net has to find B.
  for (const char* name : {"A[0..1]", "a[0..1]", "B[0..1]", "Y", "b[0..1]"}) {
    CompiledNet net = physical_net(std::string("net") + std::to_string(published.size()), name,
                                   {"P" + std::to_string(published.size())});
    net.endpoints = {endpoint("net_label", name, net.net_id + ":l")};
    published.push_back(std::move(net));
  }
  published[3].terminals = {testing::terminal("R1", "1")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  ASSERT_TRUE(coalesce_bus_label_nets(published, budget));
  std::vector<std::string> names;
  for (const CompiledNet& net : published) names.push_back(net.net_name);
  EXPECT_EQ(names, (std::vector<std::string>{"A[0..1]", "B[0..1]", "Y"}));
  EXPECT_EQ(published[0].physical_documents, (std::vector<std::string>{"P0", "P1"}));
  // P4 lands here only if the fold follows B to its new position; going by the old one would reach
  // another net.
  EXPECT_EQ(published[1].physical_documents, (std::vector<std::string>{"P2", "P4"}));
  EXPECT_EQ(published[1].endpoints.size(), 2u);
  EXPECT_EQ(published[2].physical_documents, (std::vector<std::string>{"P3"}));
}

}  // namespace
}  // namespace norvex::design::internal::flattened
