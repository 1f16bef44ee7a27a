/*
 * Exercises the steps of the physical-local compile one at a time on small hand-built inputs: the
 * owner check of component bindings, the first child document of a sheet symbol, the local power
 * names, the nets of one occurrence and the running counts. Failures are compared by exact reason,
 * resource or amount, so a change in the order of checks shows here. Counters run on from call to
 * call, and several expectations rest on what earlier calls in the same test added.
 */
#include <gtest/gtest.h>

#include "design/internal/physical_local/net_compiler.hpp"
#include "design/internal/physical_local/physical_local_test_support.hpp"
#include "design/internal/physical_local/stage.hpp"
#include "design/internal/physical_local/stage_preparation.hpp"

namespace norvex::design::internal::physical_local {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;

// A binding must agree with its occurrence on both the physical document id and the logical
// document index. Each change below breaks one of the two while the other still fits, so neither
// check can stand in for the other. No bindings over an empty hierarchy pass.
TEST(PhysicalLocalPreparation, ComponentOwnersMustBeOccurrencesOfTheirDocument) {
  testing::TwoChannels f;
  EXPECT_TRUE(check_physical_component_owner(f.bindings, f.hierarchy).has_value());
  EXPECT_TRUE(check_physical_component_owner({}, physical_hierarchy::PhysicalHierarchy{}).has_value());
  const char* kNotOwned = "physical component binding does not belong to its exact source occurrence";
  // The unary plus turns each lambda into a plain function pointer; without it the two lambdas
  // have different types and the braced list has no common element type.
  for (auto change : {+[](PhysicalComponentBinding& b) { b.physical_document_id = "p2"; },
                      +[](PhysicalComponentBinding& b) { b.logical_document_index = 0; }}) {
    // A fresh copy for each change, so that the second case does not also carry the first one's
    // wrong id.
    std::vector<PhysicalComponentBinding> bindings = f.bindings;
    change(bindings[0]);
    EXPECT_EQ(testing::invariant_reason(check_physical_component_owner(bindings, f.hierarchy).error()), kNotOwned);
  }
  // Bindings that were good above fail with the same reason once the hierarchy has no occurrences
  // for them to belong to.
  EXPECT_EQ(testing::invariant_reason(check_physical_component_owner(f.bindings, physical_hierarchy::PhysicalHierarchy{}).error()),
            kNotOwned);
}

// Symbol 0 has children 1 and 2, tied at ordinal 5, and gets 1. Symbol 1 has children 3 and 2, and
// gets 3 because ordinal 1 sorts before 5, whatever the edge order. Symbol 2 has no edge and gets
// no document.
TEST(PhysicalLocalPreparation, FirstChildDocumentIsTheOneThatSortsFirst) {
  logical_hierarchy::LogicalHierarchy hierarchy;
  hierarchy.documents.resize(4);
  hierarchy.documents[1].ordinal = 5;
  hierarchy.documents[2].ordinal = 5;
  hierarchy.documents[3].ordinal = 1;
  hierarchy.sheet_symbols.resize(3);
  hierarchy.managed_edges = {{0, 1, 0, 1, false}, {0, 2, 0, 1, false}, {0, 3, 1, 1, true},
                             {0, 2, 1, 1, false}, {0, 3, 1, 1, false}};
  auto first = project_physical_rows(hierarchy);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (FirstChildDocuments{1, 3, std::nullopt}));
  // Child 9 lies outside the four documents, so the projection fails as a whole instead of leaving
  // a row out.
  hierarchy.managed_edges.push_back({0, 9, 0, 1, false});
  EXPECT_EQ(testing::invariant_reason(project_physical_rows(hierarchy).error()), "physical row projection changed source cardinality");
  EXPECT_EQ(new_physical_local_net_list(0)->capacity(), 0u);
}

CompiledEndpoint endpoint(std::string role, std::string name) {
  CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  return e;
}

// Names are gathered from nets that also have a plain port. The first net gives VCC and gnd, its
// port and its empty name give nothing, and the VDD net has no port and gives nothing. Listed for
// documents 0 and 1, that makes 2 + 0 + 2 = 4 names, which just fits a limit of 4 and fails one of
// 3.
TEST(PhysicalLocalPreparation, KeepNameUnlessAPowerObjectOfTheDocumentCarriesTheName) {
  CompiledNet with_port, without_port;
  with_port.endpoints = {endpoint("power_port", "VCC"), endpoint("port", "P"), endpoint("harness_power", "gnd"),
                         endpoint("power_port", "")};
  without_port.endpoints = {endpoint("power_port", "VDD")};
  const std::vector<PhysicalLocalNetEntry> nets{{&with_port, 0}, {&without_port, 0}, {&with_port, 1}};
  auto names = collect_local_power_names(nets, 4);
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->size(), 4u);
  EXPECT_EQ((*names)[1].name, "gnd");
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(collect_local_power_names(nets, 3).error().kind).resource,
            "local_power_names");

  const LocalPowerNameIndex index(*names);
  CompiledNet net;
  net.name_source.emplace();
  net.name_source->source_kind = 1;
  net.name_source->name_source_raw = "GND";
  const auto hierarchical = static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical);
  // One running count shared by the calls below: each adds the comparisons it makes to what the
  // earlier ones left.
  std::uint64_t tests = 0;
  EXPECT_FALSE(*name_absent_ignore_case(net, 0, index, hierarchical, 100, tests));
  EXPECT_EQ(tests, 2u);  // VCC, then gnd
  EXPECT_TRUE(*name_absent_ignore_case(net, 2, index, hierarchical, 100, tests));
  EXPECT_EQ(tests, 2u);  // the names of other documents are not compared
  net.name_source->name_source_raw = "OTHER";
  EXPECT_TRUE(*name_absent_ignore_case(net, 1, index, hierarchical, 100, tests));
  EXPECT_EQ(tests, 4u);
  // Under the strict scope the answer is false before a name is compared, so the count stays at 4.
  const auto strict = static_cast<std::uint32_t>(EffectiveNetScope::StrictHierarchical);
  EXPECT_FALSE(*name_absent_ignore_case(net, 1, index, strict, 100, tests));
  EXPECT_EQ(tests, 4u);
  net.name_source->source_kind = 2;
  EXPECT_FALSE(*name_absent_ignore_case(net, 1, index, hierarchical, 100, tests));
  net.name_source->source_kind = 3;
  // Source kind 3 is compared as kind 1 was. The 4 comparisons already spent and the 2 names of
  // document 1 make 6, over the ceiling of 5; the 6 also shows that the call with kind 2 added
  // none.
  auto over = name_absent_ignore_case(net, 1, index, hierarchical, 5, tests);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(over.error().kind).actual, 6u);
}

TEST(PhysicalLocalNetCompiler, EachOccurrenceGetsItsOwnNetRootedUnderItsDocument) {
  testing::TwoChannels f;
  CompiledNet net;
  net.net_id = "CHILD:local_net:0:DATA_P";
  net.net_name = "DATA_P";
  net.source_local_net_uid = "local-000000000000";
  net.original_name = "DATA_P";
  net.logical_document_id = "CHILD";
  net.name_source.emplace();
  net.name_source->name_source_raw = "DATA_P";
  net.name_source->derived_bus_prefix = true;
  net.scalar_merge_name_sources = {{"DATA_P", local_scalar::MergeKind::NetLabel}};
  compiled_net::HarnessNameCandidate candidate;
  candidate.harness_candidate_actual_type = "Signal";
  candidate.harness_candidate_value = "SIG";
  candidate.harness_candidate_source_value = "Sig";
  candidate.name_source.name_source_raw = "SIG";
  net.mutable_rare_members().harness_name_candidates = {candidate};
  std::vector<logical_hierarchy::LogicalSheetSymbol> symbols(1);
  // The one sheet symbol has document 1 as its first child. The hierarchy view below keeps
  // pointers to this list and to the fixture's hierarchy, so both must outlive the compiles.
  const FirstChildDocuments first{1};
  const NameSourceHierarchy hierarchy{symbols, &f.hierarchy, &first};
  const HarnessRepeatIndex repeats;

  std::vector<CompiledNet> made;
  PhysicalLocalCounters counters;
  for (std::size_t row : {1, 2}) {
    auto physical = compile_physical_local_nets(net, f.context(row), hierarchy, repeats, counters);
    ASSERT_TRUE(physical.has_value()) << physical.error().structured();
    EXPECT_GT(physical->counters.total_generated_string_bytes_used, counters.total_generated_string_bytes_used);
    // The compile returns the new totals and leaves its argument as it was, so the caller has to
    // hand them on; otherwise the second occurrence would be counted from zero.
    counters = physical->counters;
    made.push_back(std::move(physical->net));
  }
  EXPECT_EQ(made[0].net_id, "P1:physical_net:CHILD:local_net:0:DATA_P");
  EXPECT_EQ(made[1].net_id, "P2:physical_net:CHILD:local_net:0:DATA_P");
  for (const CompiledNet& physical : made) {
    EXPECT_EQ(physical.scope, "physical_local");
    EXPECT_EQ(physical.source_net_ids, std::vector<std::string>{net.net_id});
    EXPECT_EQ(physical.physical_documents.size(), 1u);
    EXPECT_TRUE(physical.parent_net_id().empty() && physical.child_net_id().empty() && physical.link_ids.empty());
    EXPECT_EQ(physical.source_local_net_uid, net.source_local_net_uid);
  }
  // The channel suffix goes in front of the trailing _P of the net name, but after the whole text
  // in the bus prefix and the harness candidate's full name.
  EXPECT_EQ(made[1].net_name, "DATA_CH2_P");
  EXPECT_EQ(made[1].name_source->name_source_bus_prefix, std::optional<std::string>("DATA_P_CH2"));
  EXPECT_EQ(made[1].harness_name_candidates()[0].harness_candidate_full_name, "SIG_CH2");
  EXPECT_EQ(made[1].harness_name_candidates()[0].harness_candidate_actual_type, "Signal");

  // The entry check: a counter equal to the ceiling passes, one more fails before anything.
  f.limits.total_generated_string_bytes = counters.total_generated_string_bytes_used;
  // The first string charged after the entry check is the net id, here 40 characters, so the
  // reported amount is the ceiling plus 40.
  auto at_ceiling = compile_physical_local_nets(net, f.context(1), hierarchy, repeats, counters);
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(at_ceiling.error().kind).actual,
            counters.total_generated_string_bytes_used + made[0].net_id.size());
  counters.total_generated_string_bytes_used += 1;
  auto over = compile_physical_local_nets(net, f.context(1), hierarchy, repeats, counters);
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(over.error().kind).actual, counters.total_generated_string_bytes_used);
}

// The running counts of the physical-local nets: a net's merge name sources and items are its
// net items, its lines and graphical artifacts count again as links, totals may reach their
// ceilings, the first ceiling passed fails and leaves the counts as they were, and an overflow
// is reported before any ceiling.
TEST(PhysicalNetProjectionCounts, AddEachNetsListsAndHoldThemToTheirCeilings) {
  project::DesignLimits limits;
  limits.compiled_nets = 2;
  limits.terminals = 1;
  PhysicalNetProjectionCounts counts;
  CompiledNet drawn;
  // Three lines, two artifacts and one merge name source give 3 + 2 + 1 = 6 net items; the links
  // leave out the merge source, 3 + 2 = 5.
  drawn.lines.resize(3);
  drawn.mutable_rare_members().graphical_artifacts.resize(2);
  drawn.scalar_merge_name_sources.resize(1);
  ASSERT_TRUE(accumulate_physical_net_projection_counts(counts, drawn, limits).has_value());
  EXPECT_EQ(counts.net_items, 6u);
  EXPECT_EQ(counts.graphical_artifact_links, 5u);

  CompiledNet pin;
  pin.terminals.resize(1);
  ASSERT_TRUE(accumulate_physical_net_projection_counts(counts, pin, limits).has_value());
  EXPECT_EQ(counts.compiled_nets, 2u);
  EXPECT_EQ(counts.terminals, 1u);

  // Even an empty net counts as a compiled net, so the third one passes the ceiling of 2.
  const auto third = accumulate_physical_net_projection_counts(counts, CompiledNet{}, limits);
  ASSERT_FALSE(third.has_value());
  EXPECT_EQ(third.error().structured(), limit_exceeded("physical_local", "compiled_nets", 3, 2).structured());
  EXPECT_EQ(counts.compiled_nets, 2u);

  // One more endpoint wraps the 64-bit count. This net would also be the third against a ceiling
  // of 2, so the expected overflow error proves which check comes first.
  counts.endpoints = UINT64_MAX;
  CompiledNet endpoint;
  endpoint.endpoints.resize(1);
  EXPECT_EQ(accumulate_physical_net_projection_counts(counts, endpoint, limits).error().structured(),
            arithmetic_overflow("physical_local", "compiled_net_projection", "checked_count").structured());
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
