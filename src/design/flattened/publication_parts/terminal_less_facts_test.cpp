/*
 * Checks two steps that feed each other: flags for nets that belong to a repeated bus, and the
 * facts about each net that take those flags as input. Both results are matched to the nets by
 * position. The counters in flat show what each step charges for its cross references.
 */
#include "design/flattened/publication_parts/terminal_less_facts.hpp"

#include <gtest/gtest.h>

#include "design/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::flattened {
namespace {

using testing::endpoint;
using testing::physical_net;

TEST(RepeatBusFlags, BusLabelAndRepeatEntryOfOnePrefixOnOneDocument) {
  std::vector<CompiledNet> nets = {physical_net("a", "", {"D"}), physical_net("b", "", {"D"}),
                                   physical_net("c", "", {"E"}), physical_net("d", "", {"F"})};
  // A flag needs a bus label and a repeat entry with the same prefix on the same document. Data
  // and DATA agree because case is ignored, as it is in the word repeat. The last two nets have
  // one half each, on documents E and F, and stay unflagged.
  nets[0].endpoints = {endpoint("net_label", "Data[0..3]")};
  nets[1].endpoints = {endpoint("sheet_entry", "repeat(DATA)")};
  nets[2].endpoints = {endpoint("net_label", "DATA[0..3]")};  // its entry is on another document
  nets[3].endpoints = {endpoint("sheet_entry", "REPEAT(DATA)")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  EXPECT_EQ(collect_repeat_bus_flags(nets, budget).value(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(flat.counters.total_cross_references, 4u);

  limits.total_cross_references = 0;
  // The counters are cleared so that the first charge is number 1, which already passes the limit
  // of 0.
  flat.counters = {};
  PublicationBudget spent = publication_budget(flat, limits);
  EXPECT_EQ(collect_repeat_bus_flags(nets, spent).error().structured(),
            limit_exceeded(kPublicationPhase, "total_cross_references", 1, 0).structured());
}

TEST(TerminalLessFacts, FactsFollowTheRolesTerminalsAndRootDocuments) {
  physical_hierarchy::PhysicalDocument root;
  root.id = "D";
  root.instance_path = "\\a\\b";
  const std::vector<physical_hierarchy::PhysicalDocument> documents = {root};
  const PhysicalDocumentIndex index = build_physical_document_index(documents, {}).value();
  // Two backslashes in the path give depth 3. The document is still a root, because that depends
  // on the missing parent symbol and not on the depth.
  EXPECT_EQ(index[0].depth, 3u);
  EXPECT_TRUE(index[0].root);

  std::vector<CompiledNet> nets = {physical_net("bare", "", {"D"}), physical_net("port", "", {"D"}),
                                   physical_net("pin", "", {"D"})};
  nets[1].endpoints = {endpoint("port", "A[0..3]"), endpoint("harness_entry", "H")};
  // The same bus port as on the net before, but with a terminal added below, so the differing
  // facts come from the terminal.
  nets[2].endpoints = {endpoint("port", "A[0..3]")};
  nets[2].terminals = {testing::terminal("R1", "1")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  // The flags are given by hand, one per net: the first and third are set, and the third shows
  // that a set flag alone isn't enough.
  const auto facts = compute_terminal_less_facts(nets, {true, false, true}, index, budget).value();
  TerminalLessFacts bare;
  bare[TerminalLessFacts::kRepeatBusStructural] = true;
  // The whole set is compared, so the bare net must have this one fact and no other.
  EXPECT_EQ(facts[0], bare);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kBusRangeInterface]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kRootBusPort]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kHarnessEntryEndpoint]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kNamedEndpoint]);
  EXPECT_FALSE(facts[2][TerminalLessFacts::kRepeatBusStructural]);  // a net with terminals
  EXPECT_FALSE(facts[2][TerminalLessFacts::kBusRangeInterface]);
  EXPECT_EQ(flat.counters.total_cross_references, 3u);  // one document lookup per net
}

}  // namespace
}  // namespace norvex::design::flattened
