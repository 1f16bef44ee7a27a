/*
 * Checks order_published_nets on small hand-built lists: the row order, the depths that travel
 * with the rows, the charged name tests and the refusal of lists of unequal length. In the first
 * test no_link_nets stays false, so the sort alone decides. The second sets one document and
 * no_link_nets, so the sorted rows are regrouped into buckets as well.
 */
#include "design/internal/flattened/publication_parts/published_order.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::names_of;
using testing::physical_net;

TEST(PublishedOrder, GreatestSortKeyFirstThenDepthThenFewerLinks) {
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  // N10 comes before N2, so digits count as numbers; compared as plain text, N2 would be the
  // greater. The three X rows tie on the name: 5 leads by depth, then 6 beats 4 with no links
  // against three.
  std::vector<CompiledNet> nets = {physical_net("1", "N1"), physical_net("2", "N10"), physical_net("3", "N2"),
                                   physical_net("4", "X"), physical_net("5", "X"), physical_net("6", "X")};
  nets[4].link_ids = {"l1", "l2", "l3"};
  nets[3].link_ids = {"l1", "l2", "l3"};
  std::vector<std::uint64_t> depths = {0, 0, 0, 2, 5, 2};
  ASSERT_TRUE(order_published_nets(nets, depths, {.physical_document_count = 2}, budget));
  EXPECT_EQ(names_of(nets), (std::vector<std::string>{"X", "X", "X", "N10", "N2", "N1"}));
  EXPECT_EQ(nets[0].net_id, "5");  // depth 5
  EXPECT_EQ(nets[1].net_id, "6");  // depth 2, no links
  // The depths must move along with their rows; sorting the nets alone would leave 0, 0, 0, 2, 5,
  // 2.
  EXPECT_EQ(depths, (std::vector<std::uint64_t>{5, 2, 2, 0, 0, 0}));

  std::vector<CompiledNet> one = {physical_net("1", "N1")};
  std::vector<std::uint64_t> one_depth = {0};
  // A single row needs no comparison, so the counter must stay where it is.
  const std::uint64_t before = flat.counters.name_resolution_candidate_tests;
  ASSERT_TRUE(order_published_nets(one, one_depth, {}, budget));
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, before);
}

TEST(PublishedOrder, SingleDocumentWithoutLinksIsRegroupedIntoBuckets) {
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  std::vector<CompiledNet> nets = {physical_net("1", "D"), physical_net("2", "C"), physical_net("3", "B"),
                                   physical_net("4", "A")};
  // The sort alone gives D, C, B, A. A has a label and goes first, C follows because sheet entries
  // may name nets, D's port may not and falls to the other ports, and B has no endpoints and comes
  // last.
  nets[0].endpoints = {endpoint("port", "P")};
  nets[1].endpoints = {endpoint("sheet_entry", "S")};
  nets[3].endpoints = {endpoint("net_label", "A")};
  std::vector<std::uint64_t> depths(4, 0);
  const PublishedOrderOptions options{.physical_document_count = 1,
                                      .allow_port_net_names = false,
                                      .allow_sheet_entry_net_names = true,
                                      .no_link_nets = true};
  ASSERT_TRUE(order_published_nets(nets, depths, options, budget));
  EXPECT_EQ(names_of(nets), (std::vector<std::string>{"A", "C", "D", "B"}));
  std::vector<std::uint64_t> misaligned(3, 0);
  EXPECT_EQ(order_published_nets(nets, misaligned, options, budget).error().structured(),
            invariant_failed(kPublicationPhase, "published net depths are not aligned").structured());
}

}  // namespace
}  // namespace norvex::design::internal::flattened
