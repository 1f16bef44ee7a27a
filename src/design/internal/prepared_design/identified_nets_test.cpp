/*
 * Feeds small hand-made identities and partitions to the builders of identified nets, naming rows
 * and the structural graph. The compiled rows set the order of the resulting nets, the identities
 * decide which of them appear, and the partitions supply their pins. The graph tests also check
 * the trace they pass in, since the call appends net rows to it and replaces its gap texts.
 */
#include "design/internal/prepared_design/identified_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::prepared_design {
namespace {

using prepared_parent_interface::TerminalKey;

// Sets the id and name only; a test that needs aliases, an override or the auto-named flag sets
// them on the returned row.
compiled_design::CompiledNetRow net(std::string id, std::string name) {
  compiled_design::CompiledNetRow row;
  row.id = std::move(id);
  row.name = std::move(name);
  return row;
}

TEST(IdentifiedNets, OnlyNetsWithIdentityAreCarriedWithTheirPinsInKeyOrder) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.nets = {{"N1", "net-1"}, {"N3", "net-3"}};
  // Keys compare as text, so pin "10" comes before pin "2" and component A9 before C1, whatever
  // order the entries are written in here.
  identities.terminals = {{TerminalKey{"C1", "10"}, "t-c1-10"}, {TerminalKey{"C1", "2"}, "t-c1-2"},
                          {TerminalKey{"A9", "1"}, "t-a9-1"}};
  prepared_parent_interface::TerminalPartitions partition;
  partition.partitions["N1"] = {TerminalKey{"C1", "2"}, TerminalKey{"C1", "10"}, TerminalKey{"A9", "1"}};
  // An identified net without pins still needs its entry: with N3 absent from the partitions, the
  // invariant check would fail instead of giving an empty member list.
  partition.partitions["N3"] = {};
  // N2 has neither an identity nor a partition; it is passed over before its partition would be
  // looked up.
  const std::vector<compiled_design::CompiledNetRow> nets = {net("N1", "VCC"), net("N2", "GND"), net("N3", "")};

  const auto compiled = next_identified_net(nets, identities, partition);
  ASSERT_EQ(compiled.size(), 2u);
  EXPECT_EQ(compiled[0].id, "net-1");
  EXPECT_EQ(compiled[0].name, "VCC");
  EXPECT_EQ(compiled[0].members, (std::vector<json_output::StructuralMember>{
                                     json_output::StructuralTerminalMember{"t-a9-1"},
                                     json_output::StructuralTerminalMember{"t-c1-10"},
                                     json_output::StructuralTerminalMember{"t-c1-2"}}));
  // The naming is left unset at this stage; a later step fills it.
  EXPECT_FALSE(compiled[0].naming.has_value());
  EXPECT_EQ(compiled[1].id, "net-3");
  EXPECT_TRUE(compiled[1].members.empty());
}

TEST(IdentifiedNets, NamingRowsKeepTheCompiledNamesAndNoProvider) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.nets = {{"N1", "net-1"}};
  auto named = net("N1", "VCC");
  named.auto_named = true;
  named.aliases = {"V+", "VDD"};
  // An empty override is not the same as none: the expected row keeps it as an empty string, while
  // the original name, never set, stays nullopt.
  named.override_name = "";
  const auto rows = retain_selected_naming_provider({named, net("N2", "GND")}, identities);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (json_output::DesignNetNaming{"net-1", true, {"V+", "VDD"}, std::nullopt, std::string(),
                                                   json_output::UnavailableNamingOrigin{
                                                       "selected naming provider not retained"}}));
}

TEST(PreparedStructuralGraph, OneDefinitionOfTheIdentifiedComponentsPinsAndNets) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.components = {{"C1", "inst-c1"}, {"A9", "inst-a9"}};
  // The identities are chosen so that their text order (t-a, t-m, t-z) differs from the order of
  // their keys (t-m, t-z, t-a). That tells the members, kept in key order, from the trace's refs,
  // which are sorted as texts.
  identities.terminals = {{TerminalKey{"C1", "10"}, "t-z"}, {TerminalKey{"C1", "2"}, "t-a"}, {TerminalKey{"A9", "1"}, "t-m"}};
  identities.nets = {{"N1", "net-1"}, {"N3", "net-3"}};
  identities.coverage_gaps = {"from identities", "from partitions"};
  prepared_parent_interface::TerminalPartitions partitions;
  partitions.partitions["N1"] = {TerminalKey{"C1", "2"}, TerminalKey{"C1", "10"}, TerminalKey{"A9", "1"}};
  partitions.partitions["N3"] = {};
  partitions.issues = {"from partitions", "from the trace"};
  prepared_source_trace::PreparedSourceTrace trace;
  trace.gap_texts = {"from the trace"};
  // N3 stands before N1, the reverse of the identities' order, so a result that followed the
  // identities would fail here.
  const std::vector<compiled_design::CompiledNetRow> nets = {net("N3", "GND"), net("N2", "unknown"), net("N1", "VCC")};

  const auto graph = build_prepared_structural_graph("refactor-design", nets, identities, partitions, trace);
  EXPECT_EQ(graph.root_definition_ref, "refactor-design");
  ASSERT_EQ(graph.definitions.size(), 1u);
  const compiled_graph::StructuralDefinition& definition = graph.definitions[0];
  EXPECT_EQ(definition.id, "refactor-design");
  EXPECT_EQ(definition.instances, (std::vector<json_output::StructuralInstance>{{"inst-a9", std::nullopt},
                                                                               {"inst-c1", std::nullopt}}));
  // One forward walk over the components serves all the terminals: A9's pin takes the first
  // instance, then the walk moves to C1 and stays there for both of its pins.
  EXPECT_EQ(definition.terminals, (std::vector<json_output::StructuralTerminal>{
                                      {"t-m", "inst-a9"}, {"t-z", "inst-c1"}, {"t-a", "inst-c1"}}));
  // Nets in compiled order, members in key order; the trace rows list the same pins as texts.
  ASSERT_EQ(definition.nets.size(), 2u);
  EXPECT_EQ(definition.nets[0], (json_output::StructuralNet{"net-3", "GND", {}}));
  EXPECT_EQ(definition.nets[1].members, (std::vector<json_output::StructuralMember>{
                                            json_output::StructuralTerminalMember{"t-m"},
                                            json_output::StructuralTerminalMember{"t-z"},
                                            json_output::StructuralTerminalMember{"t-a"}}));
  EXPECT_EQ(trace.net_rows, (std::vector<prepared_source_trace::NetTraceRow>{{"net-3", {}, "GND"},
                                                                             {"net-1", {"t-a", "t-m", "t-z"}, "VCC"}}));
  // Each gap once, where it first came.
  const std::vector<std::string> gaps{"from the trace", "from partitions", "from identities"};
  // The lists are merged in the order trace, partitions, identities. The partitions' "from the
  // trace" and the identities' "from partitions" are therefore repeats by the time they are
  // reached, and are dropped.
  EXPECT_EQ(trace.gap_texts, gaps);
  EXPECT_EQ(graph.gaps, gaps);
  EXPECT_TRUE(compiled_graph::render_structural_graph_c0_json(graph, {}).has_value());
}

TEST(PreparedStructuralGraph, ADesignWithoutIdentitiesStillHasItsDefinition) {
  prepared_source_trace::PreparedSourceTrace trace;
  // N1 has no identity, so it is skipped before the partition check and the empty partitions break
  // no invariant.
  const auto graph = build_prepared_structural_graph("design", {net("N1", "VCC")}, {}, {}, trace);
  ASSERT_EQ(graph.definitions.size(), 1u);
  EXPECT_TRUE(graph.definitions[0].instances.empty());
  EXPECT_TRUE(graph.definitions[0].nets.empty());
  EXPECT_TRUE(trace.net_rows.empty());
  EXPECT_TRUE(compiled_graph::render_structural_graph_c0_json(graph, {}).has_value());
}

// The partitions hold nets without an identity between the identified ones, ids that begin
// with another's, and the compiled nets come in another order: each identified net still gets
// the pins of its own partition, whether the nets' index is made here or handed in, or the
// identified nets are handed in as the trace lists them.
TEST(PreparedStructuralGraph, EachIdentifiedNetHasThePinsOfItsOwnPartition) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.components = {{"C1", "inst-c1"}};
  identities.terminals = {{TerminalKey{"C1", "1"}, "t-1"}, {TerminalKey{"C1", "2"}, "t-2"}, {TerminalKey{"C1", "3"}, "t-3"}};
  // As text, N10 sorts between N1 and N3, so the positions are N1 at 0, N10 at 1 and N3 at 2. The
  // walk through the partitions must stop on exact ids in that same order.
  identities.nets = {{"N1", "net-1"}, {"N10", "net-10"}, {"N3", "net-3"}};
  prepared_parent_interface::TerminalPartitions partitions;
  // Pins 9 and 8, here and in N2, have no terminal identity. If an identified net were given one
  // of these partitions by mistake, the terminal lookup would break its invariant as well as the
  // expected members.
  partitions.partitions["N0"] = {TerminalKey{"C1", "9"}};
  partitions.partitions["N1"] = {TerminalKey{"C1", "1"}};
  partitions.partitions["N10"] = {TerminalKey{"C1", "2"}, TerminalKey{"C1", "3"}};
  partitions.partitions["N2"] = {TerminalKey{"C1", "8"}};
  partitions.partitions["N3"] = {TerminalKey{"C1", "3"}};
  partitions.partitions["N4"] = {};
  const std::vector<compiled_design::CompiledNetRow> nets = {net("N4", ""), net("N3", "C"), net("N2", "B"),
                                                             net("N10", "A"), net("N0", ""), net("N1", "D")};
  const prepared_identity::TerminalIdentityIndex terminals(identities);
  // The positions this index returns are used as offsets into a list gathered in the order of the
  // identities' nets, so it has to be built from the very map passed along with it.
  const prepared_identity::KeyedEntryIndex net_index(identities.nets);
  const auto member = [](const char* terminal) { return json_output::StructuralMember{json_output::StructuralTerminalMember{terminal}}; };
  const std::vector<json_output::StructuralNet> expected = {
      {"net-3", "C", {member("t-3")}}, {"net-10", "A", {member("t-2"), member("t-3")}}, {"net-1", "D", {member("t-1")}}};
  // The identified nets' positions among the compiled nets.
  const std::vector<std::size_t> listed = {1, 3, 5};
  // A null pointer leaves that work to the call: it then makes its own index, or goes through all
  // the compiled nets.
  struct Handed {
    const char* what;
    const decltype(net_index)* index;
    const std::vector<std::size_t>* listed;
  };
  for (const Handed& handed : {Handed{"nothing", nullptr, nullptr}, Handed{"the index", &net_index, nullptr},
                               Handed{"the list", nullptr, &listed}}) {
    // Each turn needs a new trace because net rows are appended: a shared one would hold six rows
    // after the second turn, not three.
    prepared_source_trace::PreparedSourceTrace trace;
    const auto graph = build_prepared_structural_graph("design", nets, identities, terminals, partitions, trace, true,
                                                       handed.index, handed.listed);
    ASSERT_EQ(graph.definitions.size(), 1u);
    EXPECT_EQ(graph.definitions[0].nets, expected) << handed.what;
    ASSERT_EQ(trace.net_rows.size(), 3u);
    // The middle row belongs to N10, whose id begins with N1's and whose partition has two pins,
    // so a mix-up with a neighbour would show.
    EXPECT_EQ(trace.net_rows[1], (prepared_source_trace::NetTraceRow{"net-10", {"t-2", "t-3"}, "A"}));
  }
}

// A graph made without the trace's net rows is the same graph, with the same merged gaps, and
// leaves the trace without rows.
TEST(PreparedStructuralGraph, WithoutNetRowsOnlyTheTraceRowsAreLeftOut) {
  prepared_identity::PreparedSourceIdentities identities;
  identities.components = {{"C1", "inst-c1"}};
  // Key order gives t-b and then t-a, so the trace row below has to be sorted to list t-a first.
  identities.terminals = {{TerminalKey{"C1", "1"}, "t-b"}, {TerminalKey{"C1", "2"}, "t-a"}};
  identities.nets = {{"N1", "net-1"}};
  identities.coverage_gaps = {"from identities"};
  prepared_parent_interface::TerminalPartitions partitions;
  partitions.partitions["N1"] = {TerminalKey{"C1", "1"}, TerminalKey{"C1", "2"}};
  partitions.issues = {"from partitions"};
  const std::vector<compiled_design::CompiledNetRow> nets = {net("N1", "VCC")};
  const prepared_identity::TerminalIdentityIndex index(identities);

  prepared_source_trace::PreparedSourceTrace with_rows;
  with_rows.gap_texts = {"from the trace"};
  // Copied before either call, as each call writes its merged gaps back into the trace; both runs
  // must start from the same single gap.
  prepared_source_trace::PreparedSourceTrace without_rows = with_rows;
  const auto full = build_prepared_structural_graph("design", nets, identities, index, partitions, with_rows, true);
  const auto cut = build_prepared_structural_graph("design", nets, identities, index, partitions, without_rows, false);

  // Leaving out the rows skips only the collecting, sorting and appending of refs; the members are
  // gathered in the same loop either way.
  EXPECT_EQ(cut, full);
  EXPECT_EQ(with_rows.net_rows, (std::vector<prepared_source_trace::NetTraceRow>{{"net-1", {"t-a", "t-b"}, "VCC"}}));
  EXPECT_TRUE(without_rows.net_rows.empty());
  // The gaps are merged after the loop over the nets, whether or not rows were made, so both
  // traces end with the same three texts.
  EXPECT_EQ(without_rows.gap_texts, with_rows.gap_texts);
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
