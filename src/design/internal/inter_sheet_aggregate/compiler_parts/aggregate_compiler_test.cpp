/*
 * Builds small two-document designs in memory and checks which links, counts and errors the
 * inter-sheet aggregate compiler gives for them. AggregateDesign supplies the hierarchy, a case
 * adds nets and relations, and run() compiles the three together. A link comes out only where
 * their strings agree: relations name the logical ids "ls" and "c", nets name the physical
 * documents "P" and "C", and endpoints repeat the occurrence ids of a relation's entry and ports.
 * Several fixtures differ in letter case from what they must match, since names and object ids are
 * compared without regard to case. The last case charges a link budget directly, without a design.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_compiler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/inter_sheet_aggregate/compiler_parts/harness_links.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {
namespace {

using builder_parts::BusRelation;
using builder_parts::HarnessRelation;
using builder_parts::InterSheetAggregateModel;
using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;

// The position k is zero-based and follows the written order of the range, so k = 0 in "D[7..0]"
// is D7. The object id stays unset; a parent endpoint needs one set afterwards, because the parent
// lookup compares it with the relation's object.
CompiledEndpoint member_endpoint(std::string role, std::string name, std::string occurrence, std::uint64_t k,
                                 std::string id) {
  CompiledEndpoint e;
  e.endpoint_id = std::move(id);
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  e.endpoint_occurrence_id = std::move(occurrence);
  e.set_bus_member_index(k);
  return e;
}

// Gives the net the physical-local scope and exactly one document, the form the compiler accepts
// as input; a net with a second document is refused.
CompiledNet local_net(std::string id, std::string document, std::vector<CompiledEndpoint> endpoints) {
  CompiledNet n;
  n.net_id = std::move(id);
  n.net_name = n.net_id;
  n.scope = compiled_net::kPhysicalLocalScope;
  n.physical_documents = {std::move(document)};
  n.endpoints = std::move(endpoints);
  return n;
}

// A top document P placing child document C through symbol S (object "obj").
struct AggregateDesign {
  physical_hierarchy::PhysicalRows hierarchy;
  std::vector<CompiledNet> nets;
  InterSheetAggregateModel model;

  // The ids must refer to each other: C names P as its parent and S as its symbol, and S names
  // both documents back. "P", "C" and "obj" reappear in the link ids the cases expect, as in
  // "P:link:C:obj:LINK.PWR.VCC".
  AggregateDesign() {
    physical_hierarchy::PhysicalDocument top;
    top.id = "P";
    top.logical_document_id = "p";
    physical_hierarchy::PhysicalDocument child;
    child.id = "C";
    child.logical_document_id = "c";
    child.parent_id = "P";
    child.parent_sheet_symbol_id = "S";
    hierarchy.documents = {top, child};
    physical_hierarchy::PhysicalSheetSymbol symbol;
    symbol.id = "S";
    symbol.logical_sheet_symbol_id = "ls";
    symbol.owner_physical_document_id = "P";
    symbol.child_physical_document_id = "C";
    symbol.child_logical_document_id = "c";
    symbol.source_object_id = "obj";
    hierarchy.sheet_symbols = {symbol};
  }

  // Leaves the design unchanged, so a case can compile the same input again under other limits.
  DesignResult<InterSheetAggregateResult> run(const project::DesignLimits& limits = {}) const {
    return compile_inter_sheet_aggregates(hierarchy, nets, model, limits);
  }
};

// Gives each port the relation's own name, so all of them pass the port name comparison. The
// strings in `ports` become the ports' occurrence ids, which child endpoints must carry to be
// found.
BusRelation bus_relation(std::string name, std::vector<std::string> ports) {
  BusRelation r;
  r.symbol_id = "ls";
  r.child_document_id = "c";
  r.object_id = "entry-object";
  r.source_occurrence_id = "entry";
  r.name = name;
  for (const std::string& port : ports) r.ports.push_back({"port-object", "port-element", port, name});
  return r;
}

std::vector<std::string> link_ids(const InterSheetAggregateResult& result) {
  std::vector<std::string> ids;
  for (const CompiledNet& link : result.links) ids.push_back(link.net_id);
  return ids;
}

TEST(InterSheetAggregateCompiler, ADesignWithoutHierarchyLinksNothing) {
  AggregateDesign design;
  // Keeps only P, the first document in the list; C and the symbol that placed it are both gone,
  // leaving no parent and child to join.
  design.hierarchy.documents.resize(1);
  design.hierarchy.sheet_symbols.clear();
  design.nets = {local_net("N", "P", {})};
  auto result = design.run();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  EXPECT_TRUE(result->links.empty());
  EXPECT_TRUE(result->harness_link_contexts.empty());
  EXPECT_EQ(result->link_budget, LinkBudget{});
  EXPECT_EQ(result->candidate_count, 0u);
}

TEST(InterSheetAggregateCompiler, BusesLinkMemberByMemberInTheirWrittenOrder) {
  AggregateDesign design;
  // Two ports on one bus make two links for each member that has a parent net and a child net.
  design.model.bus_relations = {bus_relation("D[7..0]", {"port1", "port2"})};
  for (std::uint64_t k = 0; k < 8; ++k) {
    CompiledEndpoint parent = member_endpoint("bus_member", "d[7..0]", "entry", k, "pe" + std::to_string(k));
    // The upper-case object id and the lower-case bus name still match "entry-object" and
    // "D[7..0]".
    parent.endpoint_object_id = "ENTRY-OBJECT";
    // Parent and child nets alternate, so PNk sits at index 2k and CNk at 2k + 1; nets[1] below is
    // therefore CN0.
    design.nets.push_back(local_net("PN" + std::to_string(k), "P", {parent}));
    design.nets.push_back(local_net("CN" + std::to_string(k), "C",
                                    {member_endpoint("bus_member", "D[7..0]", "port1", k, "c1e" + std::to_string(k)),
                                     member_endpoint("bus_member", "D[7..0]", "port2", k, "c2e" + std::to_string(k))}));
  }
  // Member 1 is carried by two parent nets and is skipped; member 0 has a label on the child
  // bus without a net label of its own.
  CompiledEndpoint twin = member_endpoint("bus_member", "D[7..0]", "entry", 1, "twin");
  // With its object id set, this endpoint matches as fully as the one on PN1. Two nets then answer
  // for position 1, the lookup yields none, and D6 gets no link.
  twin.endpoint_object_id = "entry-object";
  design.nets.push_back(local_net("TWIN", "P", {twin}));
  // No net label on CN0 has this endpoint's object id and name, so it is projected as a label
  // source.
  design.nets[1].endpoints.push_back(member_endpoint("bus_member", "D[7..0]", "label:7", 0, "lab"));
  CompiledEndpoint labelled = member_endpoint("bus_member", "D[7..0]", "label:8", 0, "lab2");
  labelled.endpoint_object_id = "L8";
  CompiledEndpoint own_label = member_endpoint("net_label", "d[7..0]", "label:8", 0, "own");
  // "l8" and "d[7..0]" equal the object id and name of lab2 once case is ignored, which keeps lab2
  // from being projected a second time.
  own_label.endpoint_object_id = "l8";
  design.nets[1].endpoints.push_back(labelled);
  design.nets[1].endpoints.push_back(own_label);

  auto result = design.run();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  std::vector<std::string> expected;
  // Links follow the range from D7 down to D0 without D6. Both ports give a member the same
  // identity, since the port is not part of it, so the second link takes the ":duplicate:1"
  // suffix.
  for (const int i : {7, 5, 4, 3, 2, 1, 0}) {
    expected.push_back("P:bus_member_link:C:obj:D" + std::to_string(i));
    expected.push_back("P:bus_member_link:C:obj:D" + std::to_string(i) + ":duplicate:1");
  }
  EXPECT_EQ(link_ids(*result), expected);
  // Position 1 is counted as expanded although it makes no link, because the count rises before
  // the parent lookup. The other seven positions times two ports give the 14 matches.
  EXPECT_EQ(result->bus_member_expansion_count, 8u);
  EXPECT_EQ(result->matched_count, 14u);
  // A skipped member is not a miss: a relation counts as unmatched only when it adds no link at
  // all.
  EXPECT_EQ(result->unmatched_candidate_count, 0u);
  // Position 0 through port1 comes first, which joins PN0 to CN0.
  const CompiledNet& first = result->links[0];
  EXPECT_EQ(first.scope, "inter_sheet_link");
  EXPECT_EQ(first.parent_net_id(), "PN0");
  EXPECT_EQ(first.child_net_id(), "CN0");
  EXPECT_EQ(first.aliases, (std::vector<std::string>{"D[7..0]"}));
  ASSERT_TRUE(first.hierarchy.has_value());
  EXPECT_EQ(first.hierarchy->hierarchy_child_ids, (std::vector<std::string>{"port-object", "port-element"}));
  EXPECT_EQ(first.hierarchy->hierarchy_match_kind, "name");
  // The bus member endpoints of other occurrences on the child net stand for labels of the
  // bus and are projected as net labels, except the one with a net label of its own.
  ASSERT_EQ(first.endpoints.size(), 8u);
  // PN0 brings one endpoint and CN0 five, so the projected ones start at index 6. They are c2e0,
  // from the other port, and lab; with port1 as the link's port, c1e0 is passed over.
  EXPECT_EQ(first.endpoints[6].endpoint_id, "c2e0:source:net_label");
  EXPECT_EQ(first.endpoints[7].endpoint_id, "lab:source:net_label");
  EXPECT_EQ(first.endpoints[7].endpoint_role, "net_label");
  EXPECT_EQ(first.active_items.back().item_id, "lab:source:net_label");
  EXPECT_EQ(first.active_items.back().item_physical_document, "C");
  // Each link record is charged as one compiled net, duplicates included.
  EXPECT_EQ(result->link_budget.compiled_nets, 14u);
}

// Both members of a relation lead to the same pair of wide rows, yet the pair is linked once for
// that relation. The second, identical relation links it again, since visited pairs are remembered
// per relation.
TEST(InterSheetAggregateCompiler, WideRowsOfLinkedNetsAreLinkedOncePerRelation) {
  AggregateDesign design;
  design.model.bus_relations = {bus_relation("D[0..1]", {"port1"}), bus_relation("D[0..1]", {"port1"})};
  // The link id ties a member net to the wide rows of its bus, and a bus range is set only on the
  // nets that stand for wide rows.
  const auto named = [](CompiledNet net, std::string link, bool wide) {
    net.name_source.emplace();
    net.name_source->name_source_link_id = std::move(link);
    if (wide) net.mutable_rare_members().bus_range = {2, 0};
    return net;
  };
  for (std::uint64_t k = 0; k < 2; ++k) {
    CompiledEndpoint parent = member_endpoint("bus_member", "D[0..1]", "entry", k, "pe" + std::to_string(k));
    parent.endpoint_object_id = "entry-object";
    design.nets.push_back(named(local_net("PN" + std::to_string(k), "P", {parent}), "bus-link:p", false));
    design.nets.push_back(
        named(local_net("CN" + std::to_string(k), "C", {member_endpoint("bus_member", "D[0..1]", "port1", k, "ce")}),
              "bus-link:c", false));
  }
  // The wide nets have no endpoints, so the bus member lookup cannot find them; they are reached
  // through the link id they share with the member nets.
  design.nets.push_back(named(local_net("PW", "P", {}), "bus-link:p", true));
  design.nets.push_back(named(local_net("CW", "C", {}), "bus-link:c", true));
  auto result = design.run();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  std::vector<std::string> wide;
  for (const CompiledNet& link : result->links) {
    if (link.net_id.find(":bus_wide_link:") != std::string::npos) wide.push_back(link.net_id);
  }
  // The end of the identity names the entry occurrence, the port occurrence and both wide nets.
  // The repeat from the second relation differs only by its suffix.
  EXPECT_EQ(wide, (std::vector<std::string>{"P:bus_wide_link:C:obj:entry:port1:PW:CW",
                                            "P:bus_wide_link:C:obj:entry:port1:PW:CW:duplicate:1"}));
  // Each relation gives two member links and one wide link, so two relations give six.
  EXPECT_EQ(result->links.size(), 6u);
}

TEST(InterSheetAggregateCompiler, RelationsThatMatchNothingAreCounted) {
  AggregateDesign design;
  // "PLAIN" holds no range and the second relation has no ports; either alone is enough to make a
  // bus relation unmatched.
  design.model.bus_relations = {bus_relation("PLAIN", {"port1"}), bus_relation("D[0..1]", {})};
  // This relation has neither an entry name nor a leaf name, and the design holds no nets it could
  // reach.
  HarnessRelation nameless;
  nameless.symbol_id = "ls";
  nameless.child_document_id = "c";
  nameless.entry_source_occurrence_id = "e";
  nameless.occurrences = {{"", "p", "P", "o"}};
  nameless.entries_path = {"A"};
  design.model.harness_relations = {nameless};
  auto result = design.run();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  EXPECT_EQ(result->candidate_count, 3u);
  EXPECT_EQ(result->unmatched_candidate_count, 3u);
  EXPECT_EQ(result->harness_candidate_count, 1u);
  EXPECT_EQ(result->harness_member_expansion_count, 1u);
  project::DesignLimits limits;
  // Two bus relations and one harness relation exceed a ceiling of two. The error names the
  // relations as a whole, not the candidate count that is raised for one relation at a time.
  limits.total_cross_references = 2;
  EXPECT_EQ(design.run(limits).error().structured(),
            "LimitExceeded { phase: \"inter_sheet_aggregate\", resource: \"aggregate_interface_relations\", actual: "
            "3, limit: 2, source_identity: None }");
}

// A harness relation of leaf PWR.VCC through entry LINK, reaching child port p1.
AggregateDesign harness_design() {
  AggregateDesign design;
  HarnessRelation relation;
  relation.symbol_id = "ls";
  relation.child_document_id = "c";
  relation.entry_name = "LINK";
  relation.entry_source_occurrence_id = "e1";
  relation.occurrences = {{"Cable", "p1", "link", "port-object"}};
  // The path is written leaf first: {"VCC", "PWR"} becomes "PWR.VCC" in the link identity.
  relation.entries_path = {"VCC", "PWR"};
  relation.type_path = {"Power", "Cable"};
  relation.leaf_name = "VCC";
  design.model.harness_relations = {relation};
  CompiledEndpoint parent;
  parent.endpoint_id = "pe";
  parent.endpoint_role = "harness_entry";
  parent.endpoint_occurrence_id = "e1";
  // Lower case here against upper case in the relation shows that path segments match without
  // regard to case.
  parent.set_endpoint_path({"vcc", "pwr"});
  // The copy keeps the role and path, so parent and child endpoints differ only in identity and in
  // the occurrence they belong to.
  CompiledEndpoint child = parent;
  child.endpoint_id = "ce";
  child.endpoint_occurrence_id = "p1";
  // The relation's occurrence gives the port's object id but no element id. This endpoint, on the
  // same occurrence p1, is where the link's "port-element" comes from.
  CompiledEndpoint port;
  port.endpoint_id = "cp";
  port.endpoint_role = "port";
  port.endpoint_occurrence_id = "p1";
  port.endpoint_name = "LINK";
  port.endpoint_object_id = "port-object";
  port.endpoint_element_id = "port-element";
  design.nets = {local_net("PN", "P", {parent}), local_net("CN", "C", {child, port})};
  return design;
}

TEST(InterSheetAggregateCompiler, HarnessLeavesLinkTheParentEntryToTheChildPortsItReaches) {
  const AggregateDesign design = harness_design();
  auto result = design.run();
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  ASSERT_EQ(link_ids(*result), (std::vector<std::string>{"P:link:C:obj:LINK.PWR.VCC"}));
  const CompiledNet& link = result->links[0];
  EXPECT_EQ(link.net_name, "VCC");
  EXPECT_EQ(link.aliases, (std::vector<std::string>{"LINK"}));
  EXPECT_EQ(link.hierarchy->hierarchy_child_ids, (std::vector<std::string>{"port-object", "port-element"}));
  // The child name is the one written in the relation's occurrence, "link", and not the "LINK" of
  // the entry or of the port endpoint.
  EXPECT_EQ(link.hierarchy->hierarchy_child_name, "link");
  EXPECT_EQ(link.hierarchy->hierarchy_match_kind, "harness_name");
  ASSERT_EQ(result->harness_link_contexts.size(), 1u);
  const HarnessLinkContext& context = result->harness_link_contexts.begin()->second;
  // Contexts are keyed by the identity of the link they describe.
  EXPECT_EQ(result->harness_link_contexts.begin()->first, link.net_id);
  EXPECT_EQ(context.occurrence_ids, (std::vector<std::string>{"p1"}));
  EXPECT_EQ(context.occurrence_harness_types, (std::vector<std::string>{"Cable"}));
  EXPECT_EQ(context.type_path, (std::vector<std::string>{"Power", "Cable"}));
  EXPECT_EQ(result->harness_matched_count, 1u);
}

TEST(InterSheetAggregateCompiler, AHarnessRelationNeedsOneChildNetPerOccurrenceAndOneParentNet) {
  {
    AggregateDesign design = harness_design();
    // CN2 repeats the harness endpoint of CN, so occurrence p1 with path VCC, PWR is found on two
    // child nets. Neither is chosen and the relation ends as unmatched.
    design.nets.push_back(local_net("CN2", "C", {design.nets[1].endpoints[0]}));
    design.nets.back().endpoints[0].endpoint_id = "other";
    auto result = design.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->links.empty());
    EXPECT_EQ(result->unmatched_candidate_count, 1u);
  }
  {
    AggregateDesign design = harness_design();
    // The child side is still reached, but no parent net carries entry e1 any more. That is
    // counted as endpoint-only and not as unmatched.
    design.nets[0].endpoints[0].endpoint_occurrence_id = "elsewhere";
    auto result = design.run();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->links.empty());
    EXPECT_EQ(result->harness_endpoint_only_count, 1u);
    EXPECT_EQ(result->unmatched_candidate_count, 0u);
  }
  {
    AggregateDesign design = harness_design();
    // A second document makes the parent net no longer local to one document, which fails the
    // whole run instead of skipping the relation.
    design.nets[0].physical_documents.push_back("C");
    EXPECT_EQ(std::get<DesignError::Invariant>(design.run().error().kind).reason,
              "aggregate input contains a non-physical-local net");
  }
}

TEST(InterSheetAggregateCompiler, ANetIdentityMetTwiceIsRefused) {
  AggregateDesign design = harness_design();
  // The later copy stands apart from the first: the check is of the whole input, not of neighbours.
  design.nets.push_back(local_net("CN2", "C", {}));
  // The input is now PN, CN, CN2, PN, with two nets between the equal identities.
  design.nets.push_back(design.nets[0]);
  EXPECT_EQ(std::get<DesignError::Invariant>(design.run().error().kind).reason,
            "aggregate input contains a duplicate net identity");
}

// A caller that checked the nets itself has them linked exactly as when the compiler checks them.
TEST(InterSheetAggregateCompiler, NetsTheCallerCheckedLinkAsCheckedOnes) {
  const AggregateDesign design = harness_design();
  auto checked_here = design.run();
  // Hands over the same hierarchy, nets, relations and default limits as run(), so the last
  // argument is the only difference between the two results.
  auto checked_before = compile_inter_sheet_aggregates(design.hierarchy, design.nets, design.model, {},
                                                       NetsChecked::Yes);
  ASSERT_TRUE(checked_here.has_value()) << checked_here.error().structured();
  ASSERT_TRUE(checked_before.has_value()) << checked_before.error().structured();
  // Comparing with a literal identity first rules out two empty results passing as equal.
  ASSERT_EQ(link_ids(*checked_before), (std::vector<std::string>{"P:link:C:obj:LINK.PWR.VCC"}));
  EXPECT_EQ(checked_before->links, checked_here->links);
  EXPECT_EQ(checked_before->harness_matched_count, checked_here->harness_matched_count);
  EXPECT_EQ(checked_before->generated_string_bytes, checked_here->generated_string_bytes);
}

TEST(LinkBudget, ChargesWhatTheUnionOfBothNetsHolds) {
  // Both nets hold the endpoint "shared" and the terminal T1, and b lists T1 twice. The union has
  // two endpoints and one terminal.
  CompiledNet a = local_net("A", "P", {member_endpoint("port", "X", "o", 0, "shared")});
  CompiledNet b = local_net(
      "B", "C", {member_endpoint("port", "X", "o", 0, "shared"), member_endpoint("port", "Y", "o", 0, "own")});
  compiled_net::CompiledTerminal terminal;
  terminal.terminal_id = "T1";
  a.terminals = {terminal};
  b.terminals = {terminal, terminal};
  project::DesignLimits limits;
  limits.endpoints = 4;
  // The two endpoints of the union plus two projected ones come to four, which is exactly the
  // limit and still accepted.
  auto budget = charge_link_budget({}, a, b, 2, limits);
  ASSERT_TRUE(budget.has_value());
  EXPECT_EQ(*budget, (LinkBudget{1, 1, 4, 0, 0}));
  // Charging the same pair again on top of that budget, now with no projected endpoints, gives 4 +
  // 2 = 6 and is refused.
  EXPECT_EQ(charge_link_budget(*budget, a, b, 0, limits).error().structured(),
            "LimitExceeded { phase: \"inter_sheet_aggregate\", resource: \"endpoints\", actual: 6, limit: 4, "
            "source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
