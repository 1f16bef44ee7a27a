/*
 * Checks the two passes that classify nets for publication: the pairing of bus labels with repeat
 * entries, and the facts derived for nets without terminals. The tests build small nets by hand,
 * run a pass under a budget tied to a fresh FlatConnectivity, then compare the result and the
 * cross-references counted in it. Two of them also run with a lowered ceiling to pin the exact
 * error, so a change in how the passes charge their work shows up here as well as a change in
 * their results.
 */
#include "design/internal/flattened/publication_parts/terminal_less_facts.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::physical_net;

TEST(RepeatBusFlags, BusLabelAndRepeatEntryOfOnePrefixOnOneDocument) {
  std::vector<CompiledNet> nets = {physical_net("a", "", {"D"}), physical_net("b", "", {"D"}),
                                   physical_net("c", "", {"E"}), physical_net("d", "", {"F"})};
  // The label and the entry differ in case and stand on two nets of document D, so the pair forms
  // across nets and both are flagged.
  nets[0].endpoints = {endpoint("net_label", "Data[0..3]")};
  nets[1].endpoints = {endpoint("sheet_entry", "repeat(DATA)")};
  nets[2].endpoints = {endpoint("net_label", "DATA[0..3]")};  // its entry is on another document
  nets[3].endpoints = {endpoint("sheet_entry", "REPEAT(DATA)")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  EXPECT_EQ(collect_repeat_bus_flags(nets, budget).value(), (std::vector<bool>{true, true, false, false}));
  // Four nets, each with one document and one endpoint, cost four cross-references in total.
  EXPECT_EQ(flat.counters.total_cross_references, 4u);

  // With a ceiling of 0 the very first charge must fail, reported as 1 wanted against 0 allowed.
  // The counters are cleared so that the 4 from the first run are not carried over.
  limits.total_cross_references = 0;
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
  // The path holds two backslashes and is expected at depth 3. The document has no parent sheet
  // symbol, and the index marks it as a root.
  EXPECT_EQ(index[0].depth, 3u);
  EXPECT_TRUE(index[0].root);

  std::vector<CompiledNet> nets = {physical_net("bare", "", {"D"}), physical_net("port", "", {"D"}),
                                   physical_net("pin", "", {"D"})};
  nets[1].endpoints = {endpoint("port", "A[0..3]"), endpoint("harness_entry", "H")};
  nets[2].endpoints = {endpoint("port", "A[0..3]")};
  nets[2].terminals = {testing::terminal("R1", "1")};
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  const auto facts = compute_terminal_less_facts(nets, {true, false, true}, index, budget).value();
  // Comparing the whole set, not one fact, also proves that a net without endpoints gets no other
  // fact.
  TerminalLessFacts bare;
  bare[TerminalLessFacts::kRepeatBusStructural] = true;
  EXPECT_EQ(facts[0], bare);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kBusRangeInterface]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kRootBusPort]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kHarnessEntryEndpoint]);
  EXPECT_TRUE(facts[1][TerminalLessFacts::kNamedEndpoint]);
  // The flag passed in for this net is true, yet its single terminal keeps the fact off.
  EXPECT_FALSE(facts[2][TerminalLessFacts::kRepeatBusStructural]);  // a net with terminals
  EXPECT_FALSE(facts[2][TerminalLessFacts::kBusRangeInterface]);
  EXPECT_EQ(flat.counters.total_cross_references, 3u);  // one document lookup per net
}

// A port net of a bus range or an automatic name on a root document is a root bus port. Each
// document is one cross-reference, whether or not the other facts leave it to be looked up.
TEST(TerminalLessFacts, RootBusPortNeedsARootDocumentAndEveryDocumentIsCharged) {
  physical_hierarchy::PhysicalDocument root;
  root.id = "R";
  physical_hierarchy::PhysicalDocument child;
  child.id = "C";
  child.parent_sheet_symbol_id = "S";
  const std::vector<physical_hierarchy::PhysicalDocument> documents = {root, child};
  const PhysicalDocumentIndex index = build_physical_document_index(documents, {}).value();

  struct Case {
    std::vector<std::string> documents;
    std::vector<CompiledEndpoint> endpoints;
    bool auto_named;
    bool root_bus_port;
  };
  // One root document among several is enough, as in the second row. A plain port name counts only
  // when the net is automatically named. A sheet entry beside the port, or a label in place of it,
  // rules the fact out. X is absent from the index and is still charged.
  const std::vector<Case> cases = {
      {{"C"}, {endpoint("port", "A[0..3]")}, false, false},
      {{"C", "R"}, {endpoint("port", "A[0..3]")}, false, true},
      {{"R"}, {endpoint("port", "A")}, false, false},
      {{"R"}, {endpoint("port", "A")}, true, true},
      {{"R", "C"}, {endpoint("port", "A[0..3]"), endpoint("sheet_entry", "A")}, false, false},
      {{"R", "C", "X"}, {endpoint("net_label", "A[0..3]")}, true, false},
      {{"X", "C"}, {}, true, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<CompiledNet> nets = {physical_net("n", "", cases[i].documents)};
    nets[0].endpoints = cases[i].endpoints;
    nets[0].auto_named = cases[i].auto_named;
    FlatConnectivity flat;
    project::DesignLimits limits;
    PublicationBudget budget = publication_budget(flat, limits);
    const auto facts = compute_terminal_less_facts(nets, {false}, index, budget).value();
    EXPECT_EQ(facts[0][TerminalLessFacts::kRootBusPort], cases[i].root_bus_port) << i;
    EXPECT_EQ(flat.counters.total_cross_references, cases[i].documents.size()) << i;

    // The documents' charges stop at the ceiling as one charge per document would.
    limits.total_cross_references = 1;
    flat.counters = {};
    PublicationBudget capped = publication_budget(flat, limits);
    const auto stopped = compute_terminal_less_facts(nets, {false}, index, capped);
    // Even the row with three documents reports 2 against 1, because charging stops at the second
    // document and the third is never reached.
    if (cases[i].documents.size() > 1) {
      EXPECT_EQ(stopped.error().structured(),
                limit_exceeded(kPublicationPhase, "total_cross_references", 2, 1).structured())
          << i;
    } else {
      EXPECT_TRUE(stopped.has_value()) << i;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::flattened
