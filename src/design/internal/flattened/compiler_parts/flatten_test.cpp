/*
 * Runs flatten_connectivity on small hand-built designs and checks the joined groups, the merge
 * events and the tallies left in the result. Each case builds nets, link rows and relations with
 * the shared helpers, passes them through flatten_nets with a hierarchy mode, and reads the groups
 * back as lists of source ids. Net ids are one letter long, so the expected byte totals can be
 * counted by hand. The last two cases check refusals by comparing the whole structured error,
 * phase included.
 */
#include "design/internal/flattened/compiler_parts/flatten.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::group_sources;
using testing::link_row;
using testing::physical_net;
using testing::relation;
using testing::RelationKind;
using Sources = std::vector<std::vector<std::string>>;

// Every case but the last runs under default limits, so a refusal there comes from the input and
// not from a lowered budget.
DesignResult<FlatConnectivity> flatten_nets(const std::vector<CompiledNet>& nets, const std::vector<CompiledNet>& links,
                                       const std::vector<testing::Relation>& relations, std::string_view mode,
                                       const project::DesignLimits& limits = {}) {
  return flatten_connectivity(limits, nets, links, relations, mode);
}

TEST(FlattenConnectivity, SecondSetJoinsUnderTheFirstAndGroupsStandAtTheirSmallestMember) {
  const std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b"), physical_net("c"), physical_net("d")};
  // The first candidate makes {a, b}. The second names c first, so c leads and the set of a goes
  // under it, giving c, a, b. The third finds both nets in one set already.
  const auto flat = flatten_nets(nets, {},
                            {relation("a", "b", RelationKind::PowerRelative), relation("c", "a", RelationKind::HiddenPin),
                             relation("a", "c", RelationKind::PowerRelative)},
                            "GLOBAL")
                        .value();
  // The group stands ahead of d although c leads it, because its smallest member a comes before d.
  EXPECT_EQ(group_sources(flat), (Sources{{"c", "a", "b"}, {"d"}}));
  ASSERT_EQ(flat.merge_events.size(), 2u);  // the third candidate joined nothing new
  EXPECT_EQ(flat.merge_events[1], (MergeEvent{"c", "a", MergeKind::PowerSecondForm}));
  // This counts candidates and not joins: all three were taken in, though two of them made an
  // event.
  EXPECT_EQ(flat.power_merges, 3u);
  // Two nets for each of the three candidates, the redundant one included.
  EXPECT_EQ(flat.counters.total_cross_references, 6u);
  EXPECT_EQ(flat.counters.total_generated_string_bytes, 4u + 4u);  // two events of two ids, four sources
}

TEST(FlattenConnectivity, HierarchyModeSelectsTheRelations) {
  const std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b"), physical_net("c"), physical_net("d"),
                                         physical_net("e")};
  const std::vector<CompiledNet> links = {link_row("L", {"d", "e"})};
  // A chain a-b-c-d, which the link extends to e, with a different kind at every step. Where the
  // groups break shows which kinds a mode left out.
  const std::vector<testing::Relation> relations = {relation("a", "b", RelationKind::PowerRelative),
                                                    relation("b", "c", RelationKind::PortRelative),
                                                    relation("c", "d", RelationKind::MultisheetGroup)};
  struct Case {
    const char* mode;
    Sources groups;
  };
  // HIERARCHICAL leaves out the port relation b-c, and STRICT_HIERARCHICAL the power relation a-b
  // as well. FLAT and GLOBAL take both of these but neither the link nor the multi-sheet relation.
  // The lower-case mode is not taken for FLAT and joins by the power relation alone, so letter
  // case matters in a mode.
  for (const Case& c : std::initializer_list<Case>{
           {"HIERARCHICAL", {{"a", "b"}, {"c", "d", "e"}}},
           {"STRICT_HIERARCHICAL", {{"a"}, {"b"}, {"c", "d", "e"}}},
           {"FLAT", {{"a", "b", "c"}, {"d"}, {"e"}}},
           {"GLOBAL", {{"a", "b", "c"}, {"d"}, {"e"}}},
           {"flat", {{"a", "b"}, {"c"}, {"d"}, {"e"}}},
       }) {
    const auto flat = flatten_nets(nets, links, relations, c.mode).value();
    EXPECT_EQ(group_sources(flat), c.groups) << c.mode;
  }
  const auto hierarchical = flatten_nets(nets, links, relations, "HIERARCHICAL").value();
  // Group 1 is {c, d, e}; L joins d and e, so it is listed with the group that holds them.
  EXPECT_EQ(hierarchical.groups[1].links, std::vector<std::string>{"L"});
  EXPECT_TRUE(hierarchical.groups[1].linked);
  EXPECT_EQ(hierarchical.hierarchy_link_merges, 1u);
  // The multi-sheet relation c-d is the one counted here, as b-c plays no part in this mode.
  EXPECT_EQ(hierarchical.port_merges, 1u);
  // Two nets for each of the link and both relations, one for every source the groups' links
  // are attached by, and one for the link itself.
  EXPECT_EQ(hierarchical.counters.total_cross_references, 2u + 2u + 2u + 5u + 1u);
}

TEST(FlattenConnectivity, MultiSheetPortClosingACycleIsDroppedAndCountedNowhere) {
  const std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b")};
  // The link row already connects a and b, so the relation, though written the other way round,
  // adds nothing and must leave port_merges at 0.
  const auto flat =
      flatten_nets(nets, {link_row("L", {"a", "b"})}, {relation("b", "a", RelationKind::MultisheetGroup)}, "HIERARCHICAL")
          .value();
  EXPECT_EQ(group_sources(flat), (Sources{{"a", "b"}}));
  EXPECT_EQ(flat.port_merges, 0u);
  EXPECT_EQ(flat.hierarchy_link_merges, 1u);
}

TEST(FlattenConnectivity, HarnessEntriesMatchByOccurrenceMemberAndPathIgnoringPathCase) {
  // All entries share the occurrence and start with repeat value 1, so each later net differs from
  // the first in a single respect: b in the case of its path, c in its sheet, d in the missing
  // repeat value.
  auto entry = [](std::string sheet, std::vector<std::string> path) {
    CompiledEndpoint e = endpoint("harness_entry", "H");
    e.endpoint_source_sheet = std::move(sheet);
    e.endpoint_occurrence_id = "occ";
    e.set_endpoint_path(std::move(path));
    e.set_repeat_value(1);
    return e;
  };
  std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b"), physical_net("c"), physical_net("d")};
  nets[0].endpoints = {entry("S", {"Bus", "D0"})};
  nets[1].endpoints = {entry("S", {"BUS", "d0"})};
  nets[2].endpoints = {entry("s", {"Bus", "D0"})};  // another source sheet (bytes)
  nets[3].endpoints = {entry("S", {"Bus", "D0"})};
  nets[3].endpoints[0].set_repeat_value(std::nullopt);  // without a channel key it never qualifies
  const auto flat = flatten_nets(nets, {}, {}, "HIERARCHICAL").value();
  EXPECT_EQ(group_sources(flat), (Sources{{"a", "b"}, {"c"}, {"d"}}));
  EXPECT_EQ(flat.harness_entry_merges, 1u);
}

TEST(FlattenConnectivity, HarnessNameRelationsOfTypedKindCountOnlyInGlobalMode) {
  auto candidate = [](std::uint8_t kind) {
    HarnessNameCandidate c;
    c.harness_candidate_source_value = "Clk";
    c.harness_candidate_path = {"H"};
    c.name_source.source_kind = kind;
    return c;
  };
  std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b")};
  nets[0].mutable_rare_members().harness_name_candidates = {candidate(2)};
  nets[1].mutable_rare_members().harness_name_candidates = {candidate(2)};
  // The values now differ in letter case alone, so the candidates still match and the mode is left
  // to decide.
  nets[1].mutable_rare_members().harness_name_candidates[0].harness_candidate_source_value = "CLK";
  EXPECT_EQ(flatten_nets(nets, {}, {}, "GLOBAL")->groups.size(), 1u);
  EXPECT_EQ(flatten_nets(nets, {}, {}, "FLAT")->groups.size(), 2u);
  // With source kind 5 on both nets the same pair joins in FLAT too, which shows that kind 2 was
  // what kept them apart.
  nets[0].mutable_rare_members().harness_name_candidates[0].name_source.source_kind = 5;
  nets[1].mutable_rare_members().harness_name_candidates[0].name_source.source_kind = 5;
  EXPECT_EQ(flatten_nets(nets, {}, {}, "FLAT")->groups.size(), 1u);
}

TEST(FlattenConnectivity, BusMemberJoinsTheLabelNetOfItsOwnDocumentsThatNamesIt) {
  std::vector<CompiledNet> nets = {physical_net("m", "d3"), physical_net("l"), physical_net("x", {}, {"P2"})};
  nets[0].endpoints = {endpoint("bus_member", "D3")};
  // Index 3 of the label D[0..7] names the member D3, the name that the endpoint of m carries.
  CompiledEndpoint label = endpoint("net_label", "D[0..7]");
  label.set_bus_member_index(3);
  nets[1].endpoints = {label};
  nets[2].endpoints = {label};  // same label on another document
  const auto flat = flatten_nets(nets, {}, {}, "HIERARCHICAL").value();
  // l leads although m is the earlier row, since the member's net joins under the label's net.
  EXPECT_EQ(group_sources(flat), (Sources{{"l", "m"}, {"x"}}));
  EXPECT_EQ(flat.merge_events[0].kind, MergeKind::BusMember);
  EXPECT_EQ(flat.counters.total_generated_string_bytes, 2u + 2u + 3u);  // the member name, the event ids, the sources
}

TEST(FlattenConnectivity, EqualPortMemberNamesJoinInFlatModes) {
  std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b"), physical_net("c")};
  nets[0].mutable_rare_members().port_bus_members = {"DATA0"};
  // The nets a and c share no name, so they can meet only through b, which matches a by data0 and
  // c by x, both in the other letter case.
  nets[1].mutable_rare_members().port_bus_members = {"x", "data0"};
  nets[2].mutable_rare_members().port_bus_members = {"X"};
  const auto flat = flatten_nets(nets, {}, {}, "FLAT").value();
  EXPECT_EQ(group_sources(flat), (Sources{{"a", "b", "c"}}));
  EXPECT_EQ(flat.same_name_merges, 2u);
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 4u);  // one keyed lookup per name
}

TEST(FlattenConnectivity, RefusesInvalidIdentities) {
  struct Case {
    std::vector<CompiledNet> nets;
    std::vector<CompiledNet> links;
    std::vector<testing::Relation> relations;
    const char* reason;
  };
  CompiledNet logical = physical_net("a");
  // The id stays valid and the scope alone is changed, so the refusal can have no other cause.
  logical.scope = compiled_net::kLogicalLocalScope;
  CompiledNet bad_link = link_row("", {});
  for (const Case& c : std::initializer_list<Case>{
           {{physical_net("a"), physical_net("a")}, {}, {}, "physical net identity is duplicated"},
           {{logical}, {}, {}, "flattening requires nonempty exact physical-local net identities"},
           // A row of the wrong scope is refused before an identity repeated ahead of it.
           {{physical_net("a"), physical_net("a"), logical},
            {},
            {},
            "flattening requires nonempty exact physical-local net identities"},
           {{physical_net("a")}, {}, {relation("a", "z", RelationKind::PowerRelative)},
            "merge relation references an unknown physical net"},
           {{physical_net("a")}, {bad_link}, {}, "hierarchy links require nonempty exact inter-sheet identities"},
       }) {
    const auto result = flatten_nets(c.nets, c.links, c.relations, "HIERARCHICAL");
    // An unexpected success has to end the test here, because error() must not be called on a
    // result that holds a value.
    ASSERT_FALSE(result.has_value()) << c.reason;
    EXPECT_EQ(result.error().structured(), invariant_failed(kConnectivityPhase, c.reason).structured());
  }
}

TEST(FlattenConnectivity, EmptyDesignHasNoGroupsAndCandidatesAreBudgeted) {
  // A design without nets is valid input and gives an empty result instead of an error.
  const auto empty = flatten_nets({}, {}, {}, "GLOBAL").value();
  EXPECT_TRUE(empty.groups.empty());
  EXPECT_TRUE(empty.merge_events.empty());

  project::DesignLimits limits;
  // A single candidate references two nets, so it already passes this limit and the error reports
  // 2 against 1.
  limits.total_cross_references = 1;
  const std::vector<CompiledNet> nets = {physical_net("a"), physical_net("b")};
  EXPECT_EQ(flatten_nets(nets, {}, {relation("a", "b", RelationKind::PowerRelative)}, "GLOBAL", limits).error().structured(),
            limit_exceeded(kConnectivityPhase, "total_cross_references", 2, 1).structured());
  // The reset puts the cross-reference limit back to its default, so that compiled_nets alone
  // refuses the two nets.
  limits = {};
  limits.compiled_nets = 1;
  EXPECT_EQ(flatten_nets(nets, {}, {}, "GLOBAL", limits).error().structured(),
            limit_exceeded(kConnectivityPhase, "compiled_nets", 2, 1).structured());
}

}  // namespace
}  // namespace norvex::design::internal::flattened
