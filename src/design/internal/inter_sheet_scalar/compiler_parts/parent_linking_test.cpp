/*
 * Runs the whole linking step on small hand-built hierarchies and checks the link rows, counters,
 * joins and merge relations it leaves in the context. One shared design has a top sheet with three
 * children, each tied to its entries in a different way; tests build it anew, may change one
 * thing, and get a fresh context from each run. Two further hierarchies, one of root sheets and
 * one of multisheet symbols, exercise the joins by name without any link through an entry.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/parent_linking.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using testing::endpoint;
using testing::net;

CompiledEndpoint entry_of(std::string name, std::string parent, std::string occurrence, std::string element = "") {
  CompiledEndpoint e = endpoint("sheet_entry", std::move(name));
  e.endpoint_parent_id = std::move(parent);
  e.endpoint_occurrence_id = std::move(occurrence);
  e.endpoint_element_id = std::move(element);
  return e;
}

// The order becomes the object key, which comes first when matching nets are ranked. The object
// text is read for the endpoint identity before the last step moves it away.
CompiledEndpoint port_of(std::string name, std::uint64_t order, std::string object) {
  CompiledEndpoint e = endpoint("port", std::move(name), "port:" + object);
  e.object_key = order;
  e.endpoint_object_id = std::move(object);
  return e;
}

// A top sheet T placing C1 as channel 3 of a repeated symbol S, C2 through symbol S2 and C3
// through a symbol without a source object.
struct LinkedDesign {
  physical_hierarchy::PhysicalRows hierarchy;
  std::vector<CompiledNet> nets;

  LinkedDesign() {
    // C2 names its placement by the logical identity ls2 and the others by the row's own identity,
    // so both ways of finding a symbol are used.
    hierarchy.documents = {testing::document("T", "t"), testing::document("C1", "c", "T", "ps1"),
                           testing::document("C2", "c2", "T", "ls2"), testing::document("C3", "c3", "T", "ps3")};
    hierarchy.documents[1].channel_value = 3;
    hierarchy.documents[1].channel_index = 3;
    hierarchy.sheet_symbols = {testing::placement("ps1", "ls1", "T", "C1", "c", "S"),
                               testing::placement("ps2", "ls2", "T", "C2", "c2", "S2"),
                               testing::placement("ps3", "T:sheet_symbol:sheet_symbol:7", "T", "C3", "c3")};
    // The net is named NET, so the link name D3 can find it through its label d3 alone. The range
    // is written downwards and still has to cover channel 3.
    CompiledNet p2 = net("P2", "T", {endpoint("net_label", "d3"), endpoint("bus_member", "D[4..1]")});
    p2.net_name = "NET";
    // P1, P3 and P4 tie their entries to S by parent identity, P5 to S2 by the element prefix
    // "S2", and P6 to the symbol without an object by the part "sheet_symbol:7". K1 and K2 share a
    // port name, but their object orders, 5 and 2, run against the list.
    nets = {
        net("P1", "T", {entry_of("REPEAT(D)", "S", "sheet_symbol:1:entry:2")}),
        p2,
        net("P3", "T", {entry_of("CLK", "S", "sheet_symbol:1:entry:1"), entry_of("", "S", "sheet_symbol:1:entry:3")}),
        net("P4", "T", {entry_of("RST", "S", "sheet_symbol:1:entry:0")}),
        net("P5", "T", {entry_of("REPEAT(D)", "", "sheet_symbol:2:entry:0", "S2_REPEAT(D)")}),
        net("P6", "T", {entry_of("X", "", "sheet_symbol:7:entry:0", "sheet_symbol:7_X")}),
        net("K1", "C1", {port_of("d", 5, "o1")}),
        net("K2", "C1", {port_of("D", 2, "o2")}),
        net("K3", "C1", {port_of("CLK", 1, "o3")}),
        net("K4", "C1", {port_of("clk", 1, "o4")}),
        net("M1", "C2", {port_of("repeat(d)", 1, "o5")}),
        net("X1", "C3", {port_of("x", 1, "o6")}),
    };
    nets[8].endpoints[0].set_bus_member_index(0);  // a bus member port never meets a plain entry
  }

  DesignResult<InterSheetScalarContext> run(EffectiveNetScope scope = EffectiveNetScope::Hierarchical) const {
    InterSheetScalarContext context = testing::context_for(nets);
    const ScalarLinkSet set = collect_scalar_link_nets(nets);
    if (auto r = link_parent_sheet_symbols(hierarchy, nets, set, scope, context); !r) {
      return platform::forward_error(r);
    }
    return context;
  }
};

TEST(ParentLinking, EntriesMeetChildPortsByNameChannelAndMemberIndex) {
  const LinkedDesign design;
  auto context = design.run();
  ASSERT_TRUE(context.has_value());
  struct Row {
    std::string id;
    std::string parent;
    std::string child;
    std::string name;
    std::vector<std::string> aliases;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  for (const CompiledNet& row : context->link_rows) {
    rows.push_back({row.net_id, row.parent_net_id(), row.child_net_id(), row.net_name, row.aliases});
  }
  // CLK precedes D3 because its entry has the lower occurrence number, although P1 stands before
  // P3. K2 ranks before K1 by port order, so K1 gets the match suffix.
  EXPECT_EQ(rows, (std::vector<Row>{
                      {"T:link:C1:S:CLK", "P3", "K4", "CLK", {}},
                      // On channel 3, REPEAT(D) is D3 on the parent's bus member net, D on the child.
                      {"T:link:C1:S:D3", "P2", "K2", "D3", {"D"}},
                      {"T:link:C1:S:D3:match:1", "P2", "K1", "D3", {"D"}},
                      {"T:link:C2:S2:REPEAT(D)", "P5", "M1", "REPEAT(D)", {}},
                      {"T:link:C3::X", "P6", "X1", "X", {}},
                  }));
  EXPECT_EQ(context->link_rows[1].hierarchy->hierarchy_child_name, "D");
  EXPECT_EQ(context->link_rows[1].hierarchy->hierarchy_parent_entry, "REPEAT(D)");
  EXPECT_EQ(context->link_rows[1].hierarchy->hierarchy_child_ids, (std::vector<std::string>{"o2"}));
  // Six entries belong to the placements, but the unnamed one on P3 is no candidate. Of the other
  // five, RST finds no port and the REPEAT(D) on channel 3 finds two, which makes five links.
  EXPECT_EQ(context->counters.inter_sheet_candidates, 5u);
  EXPECT_EQ(context->counters.unmatched_inter_sheet_candidates, 1u);  // RST
  EXPECT_EQ(context->counters.matched_inter_sheet_links, 5u);
  EXPECT_EQ(context->counters.compiled_nets, 5u);
  // The rows count the endpoints of both their nets: 2 + 1 for CLK and for each D3 row, 1 + 1 for
  // the rows of C2 and C3, so 3 + 3 + 3 + 2 + 2 = 13.
  EXPECT_EQ(context->counters.endpoints, 13u);
  EXPECT_TRUE(testing::joined(*context, "P2", "K1"));
  // P2 stands in for P1 on the channel, so the net that holds the REPEAT entry is not joined to
  // the child.
  EXPECT_FALSE(testing::joined(*context, "P1", "K1"));
  EXPECT_FALSE(testing::joined(*context, "P3", "K3"));
  EXPECT_TRUE(context->merge_relations.empty());
}

TEST(ParentLinking, TwoParentNetsForOneChannelLeaveTheEntrysOwnNet) {
  LinkedDesign design;
  CompiledNet twin = design.nets[1];
  twin.net_id = "P2b";
  // D[0..3] covers channel 3 at its upper end, so P2 and P2b both qualify as the net D3. With two
  // candidates none is chosen, and the link stays on P1, which holds the entry.
  twin.endpoints = {endpoint("net_label", "D3", "twin:label"), endpoint("bus_member", "D[0..3]", "twin:bus")};
  design.nets.push_back(twin);
  auto context = design.run();
  ASSERT_TRUE(context.has_value());
  EXPECT_EQ(context->link_rows[1].parent_net_id(), "P1");
}

TEST(ParentLinking, RefusesInconsistentHierarchiesAndStillJoinsRootsByName) {
  {
    LinkedDesign design;
    // The added row has an identity of its own but repeats the logical identity ls1 for the same
    // child, so ls1 no longer leads to a single row.
    design.hierarchy.sheet_symbols.push_back(testing::placement("x", "ls1", "T", "C1", "c", "S"));
    EXPECT_EQ(std::get<DesignError::Invariant>(design.run().error().kind).reason,
              "child physical document has ambiguous parent sheet-symbol rows");
  }
  {
    LinkedDesign design;
    design.nets[0].physical_documents.push_back("C1");
    EXPECT_EQ(std::get<DesignError::Invariant>(design.run().error().kind).reason,
              "inter-sheet input is not an exact physical-local net");
  }
  {
    LinkedDesign design;
    design.hierarchy.documents[2].parent_sheet_symbol_id = "nothing";
    EXPECT_EQ(std::get<DesignError::Invariant>(design.run().error().kind).reason,
              "child physical document has no parent sheet-symbol row");
  }
  // Neither sheet has a parent, so there are no entries to link; the one relation comes from the
  // GND power ports that both sheets carry.
  physical_hierarchy::PhysicalRows roots;
  roots.documents = {testing::document("A", "a"), testing::document("B", "b")};
  const std::vector<CompiledNet> nets{net("N1", "A", {endpoint("power_port", "GND")}),
                                      net("N2", "B", {endpoint("power_port", "GND")})};
  InterSheetScalarContext context = testing::context_for(nets);
  ASSERT_TRUE(
      link_parent_sheet_symbols(roots, nets, collect_scalar_link_nets(nets), EffectiveNetScope::Hierarchical, context));
  EXPECT_TRUE(context.link_rows.empty());
  EXPECT_EQ(context.merge_relations.size(), 1u);
}

TEST(ParentLinking, MultisheetSymbolsJoinOffSheetNamesOfTheirChildren) {
  physical_hierarchy::PhysicalRows hierarchy;
  hierarchy.documents = {testing::document("T", "t"), testing::document("A", "a", "T", "m1"),
                         testing::document("B", "b", "T", "m2"), testing::document("R1", "r", "T", "r1"),
                         testing::document("R2", "r", "T", "r2")};
  // The symbol multi places two different documents, a and b, while rep places r twice and is
  // merely repeated. The SIG connectors of R1 and R2 must therefore stay apart.
  hierarchy.sheet_symbols = {
      testing::placement("m1", "multi", "T", "A", "a"), testing::placement("m2", "multi", "T", "B", "b"),
      testing::placement("r1", "rep", "T", "R1", "r"), testing::placement("r2", "rep", "T", "R2", "r")};
  const std::vector<CompiledNet> nets{
      net("NA", "A", {endpoint("offsheet_connector", "SIG"), endpoint("port", "P")}),
      net("NB", "B", {endpoint("port", "sig"), endpoint("port", "P")}),
      net("NR1", "R1", {endpoint("offsheet_connector", "SIG")}),
      net("NR2", "R2", {endpoint("offsheet_connector", "SIG")}),
  };
  InterSheetScalarContext context = testing::context_for(nets);
  ASSERT_TRUE(link_parent_sheet_symbols(hierarchy, nets, collect_scalar_link_nets(nets),
                                        EffectiveNetScope::StrictHierarchical, context));
  // The off-sheet connector SIG on NA meets the port sig on NB, ignoring case. Both nets also have
  // a port P, but no off-sheet connector bears that name, so it adds no relation.
  ASSERT_EQ(context.merge_relations.size(), 1u);
  EXPECT_EQ(context.merge_relations[0].first, "NA");
  EXPECT_EQ(context.merge_relations[0].second, "NB");
  EXPECT_EQ(context.merge_relations[0].evidence, "SIG");
  EXPECT_EQ(context.merge_relations[0].kind, MergeRelationKind::MultisheetGroup);
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
