#include "design/internal/inter_sheet_scalar/compiler_parts/relative_names.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/merge_candidates.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_test_support.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {
namespace {

using compiled_net::CompiledNet;
using testing::endpoint;
using testing::net;

struct RelationRow {
  std::string first;
  std::string second;
  std::string evidence;
  MergeRelationKind kind;
  bool operator==(const RelationRow&) const = default;
};
std::vector<RelationRow> relations(const InterSheetScalarContext& context) {
  std::vector<RelationRow> out;
  for (const MergeRelation& r : context.merge_relations) out.push_back({r.first, r.second, r.evidence, r.kind});
  return out;
}

// The power and hidden-pin joins of a design, as the scope allows them.
InterSheetScalarContext power_and_hidden(const std::vector<CompiledNet>& nets, EffectiveNetScope scope) {
  InterSheetScalarContext context = testing::context_for(nets);
  const ScalarLinkSet set = collect_scalar_link_nets(nets);
  auto anchors = merge_power_relative_names(nets, set, scope, context);
  EXPECT_TRUE(anchors.has_value());
  EXPECT_TRUE(merge_hidden_pin_names(nets, set, scope, *anchors, context).has_value());
  return context;
}

TEST(RelativeNames, PowerPortsAndLabelsJoinAsTheScopeAllows) {
  const std::vector<CompiledNet> nets{
      net("A", "P1", {endpoint("net_label", "DATA"), endpoint("power_port", "VCC")}),
      net("B", "P2", {endpoint("net_label", "data"), endpoint("power_port", "vcc"), endpoint("port", "X")}),
      net("C", "P3", {endpoint("power_port", "VCC")}),
  };
  struct Case {
    EffectiveNetScope scope;
    std::vector<RelationRow> joins;
  };
  for (const Case& c : std::initializer_list<Case>{
           {EffectiveNetScope::Global,
            {{"A", "B", "DATA", MergeRelationKind::PowerRelative},
             {"A", "C", "VCC", MergeRelationKind::PowerRelative}}},
           {EffectiveNetScope::Flat,
            {{"A", "B", "VCC", MergeRelationKind::PowerRelative}, {"A", "C", "VCC", MergeRelationKind::PowerRelative}}},
           // B has a port, so its power port is not global here.
           {EffectiveNetScope::Hierarchical, {{"A", "C", "VCC", MergeRelationKind::PowerRelative}}},
           {EffectiveNetScope::StrictHierarchical, {}},
       }) {
    InterSheetScalarContext context = power_and_hidden(nets, c.scope);
    EXPECT_EQ(relations(context), c.joins) << effective_net_scope_name(c.scope);
    if (c.scope == EffectiveNetScope::StrictHierarchical) {
      EXPECT_EQ(context.counters.name_resolution_candidate_tests, 0u);
      EXPECT_EQ(context.counters.scalar_merge_candidates, 0u);
    }
  }
}

TEST(RelativeNames, HiddenPinsJoinAcrossDocumentsOrToThePowerAnchor) {
  auto hidden = [](std::string id, std::string document, std::vector<std::string> names) {
    CompiledNet n = net(std::move(id), std::move(document));
    n.mutable_rare_members().hidden_pin_names = std::move(names);
    return n;
  };
  {
    std::vector<CompiledNet> nets{hidden("A", "P1", {"VCC", "VCC"}), hidden("B", "P1", {"vcc"})};
    nets[1].logical_document_id = nets[0].logical_document_id;
    InterSheetScalarContext context = power_and_hidden(nets, EffectiveNetScope::Hierarchical);
    EXPECT_TRUE(context.merge_relations.empty());
    EXPECT_EQ(context.counters.scalar_merge_candidates, 2u);  // A's second VCC enters its group once
  }
  {
    const std::vector<CompiledNet> nets{hidden("A", "P1", {"VCC"}), hidden("B", "P2", {"vcc"})};
    EXPECT_EQ(relations(power_and_hidden(nets, EffectiveNetScope::Hierarchical)),
              (std::vector<RelationRow>{{"A", "B", "VCC", MergeRelationKind::HiddenPin}}));
  }
  {
    std::vector<CompiledNet> nets{hidden("A", "P1", {"VCC"}), hidden("B", "P1", {"vcc"}),
                                  net("C", "P3", {endpoint("power_port", "Vcc")})};
    nets[1].logical_document_id = nets[0].logical_document_id;
    EXPECT_EQ(relations(power_and_hidden(nets, EffectiveNetScope::Hierarchical)),
              (std::vector<RelationRow>{{"C", "A", "Vcc", MergeRelationKind::HiddenPin},
                                        {"C", "B", "Vcc", MergeRelationKind::HiddenPin}}));
  }
}

TEST(RelativeNames, APortNameKeepsTheLeastEntryOfItsKey) {
  CompiledNet n = net("A", "P1",
                      {endpoint("port", "CLK"), endpoint("offsheet_connector", "clk"), endpoint("power_port", "x"),
                       endpoint("port", ""), endpoint("net_label", "y")});
  n.scalar_merge_name_sources = {{"CLK", local_scalar::MergeKind::Port}, {"RST", local_scalar::MergeKind::Port}};
  std::uint64_t tests = 0;
  std::uint64_t generated = 0;
  auto entries = collect_port_relative_entries(n, {}, tests, generated);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  // The off-sheet connector sorts before the port of the same name and parent.
  EXPECT_EQ((*entries)[0].key, "CLK");
  EXPECT_EQ((*entries)[0].name, "clk");
  EXPECT_EQ((*entries)[0].kind, RelativeNameKind::OffSheetConnector);
  EXPECT_TRUE((*entries)[0].off_sheet);
  EXPECT_EQ((*entries)[1].name, "RST");
  // Two passes over five endpoints, then the two scalar merge names.
  EXPECT_EQ(tests, 12u);
}

TEST(MergeCandidates, PortsJoinDesignWideUnderOneKey) {
  std::vector<CompiledNet> nets{
      net("A", "P1", {endpoint("port", "clk")}),
      net("B", "P2", {endpoint("port", "CLK")}),
      net("C", "P3", {endpoint("offsheet_connector", "Clk"), endpoint("power_port", "VCC")}),
      net("D", "P4", {endpoint("port", "CLK"), endpoint("harness_port", "H")}),
      net("E", "P5", {endpoint("power_port", "VCC"), endpoint("port", "CLK")}),
  };
  InterSheetScalarContext context = testing::context_for(nets);
  ASSERT_TRUE(collect_scalar_merge_candidates(nets, collect_scalar_link_nets(nets), EffectiveNetScope::Flat, context));
  // C and E are joined by VCC first; the off-sheet connector sorts first among the equal
  // names, so C anchors CLK; D has a harness endpoint and takes no part.
  EXPECT_EQ(relations(context), (std::vector<RelationRow>{{"C", "E", "VCC", MergeRelationKind::PowerRelative},
                                                          {"C", "A", "Clk", MergeRelationKind::PortRelative},
                                                          {"C", "B", "Clk", MergeRelationKind::PortRelative}}));
  EXPECT_FALSE(testing::joined(context, "A", "D"));
  EXPECT_EQ(context.counters.scalar_merge_candidates, 6u);

  project::DesignLimits limits;
  limits.total_cross_references = 5;
  InterSheetScalarContext bounded = testing::context_for(nets, limits);
  EXPECT_EQ(collect_scalar_merge_candidates(nets, collect_scalar_link_nets(nets), EffectiveNetScope::Flat, bounded)
                .error()
                .structured(),
            "LimitExceeded { phase: \"inter_sheet_scalar\", resource: \"scalar_merge_candidates\", actual: 6, limit: "
            "5, source_identity: None }");
}

TEST(LinkSet, AdmitsScalarNetsOnly) {
  auto bound = [](CompiledNet n) {
    n.bus_entry_member = true;
    return n;
  };
  const std::vector<CompiledNet> nets{
      net("plain", "P", {endpoint("port", "A"), endpoint("net_label", "A")}),
      bound(net("bus_item", "P", {endpoint("port", "A")})),
      bound(net("bus_member", "P", {endpoint("bus_member", "D[0..3]")})),
      bound(net("bus_member_harness", "P", {endpoint("bus_member", "D[0..3]"), endpoint("harness_port", "H")})),
      net("empty", "P"),
      bound(net("empty_bound", "P")),
      net("bus", "P", {endpoint("bus", "D[0..3]")}),
  };
  EXPECT_EQ(collect_scalar_link_nets(nets), (ScalarLinkSet{"plain", "bus_member", "empty"}));
  auto closure = merge_closure_parents(nets);
  ASSERT_TRUE(closure.has_value());
  for (std::uint32_t i = 0; i < nets.size(); ++i) {
    EXPECT_EQ(closure->parents[i], i);
    EXPECT_EQ(closure->identities.find(nets[i].net_id), std::optional<std::size_t>(i));
  }
}

// A net of the list the set was made from is answered by its place, any other by its identity,
// and both ways agree: a net that is not a member itself still is when its identity is.
TEST(LinkSet, AnswersANetByItsPlaceAsByItsIdentity) {
  const std::vector<CompiledNet> nets{
      net("A", "P1", {endpoint("port", "X")}),
      net("B", "P1", {endpoint("harness_port", "H")}),
      net("A", "P2", {endpoint("bus", "D[0..3]")}),
      net("C", "P2"),
  };
  const ScalarLinkSet set = collect_scalar_link_nets(nets);
  EXPECT_EQ(set, (ScalarLinkSet{"A", "C"}));
  const struct {
    const CompiledNet* net;
    bool member;
  } cases[] = {
      {&nets[0], true},   // entered
      {&nets[1], false},  // harness endpoint
      {&nets[2], true},   // excluded itself, but shares the identity of the first
      {&nets[3], true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net->net_id);
    EXPECT_EQ(set.contains(*c.net), c.member);
    const CompiledNet copy = *c.net;  // not in the list: found by identity
    EXPECT_EQ(set.contains(copy), c.member);
  }
  // A set of identities only knows no list and answers every net by its identity.
  const ScalarLinkSet ids{"B"};
  EXPECT_TRUE(ids.contains(nets[1]));
  EXPECT_FALSE(ids.contains(nets[0]));
}

// The closure made over an index of distinct identities finds every net as the one that hashes
// them itself does.
TEST(LinkSet, ClosureTakesOverAnIndexOfDistinctIdentities) {
  const std::vector<CompiledNet> nets{net("A", "P1"), net("B", "P1"), net("C", "P2")};
  FirstIdIndex identities;
  for (std::size_t i = 0; i < nets.size(); ++i) identities.insert(nets[i].net_id, i);
  auto taken = merge_closure_parents(nets, std::move(identities));
  auto built = merge_closure_parents(nets);
  ASSERT_TRUE(taken.has_value());
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(taken->parents, built->parents);
  for (const CompiledNet& n : nets) EXPECT_EQ(taken->identities.find(n.net_id), built->identities.find(n.net_id));
  EXPECT_FALSE(taken->identities.find("D").has_value());
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
