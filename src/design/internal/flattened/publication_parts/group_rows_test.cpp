/*
 * Builds rows from small hand-made groups and checks source order, merged evidence, the rule for
 * groups without terminals and what happens to claimed nets. A fixture owns the net lists and the
 * two indexes over them, and its `build` turns a group of source ids into a row. Building a row
 * claims the group's nets in the indexes, so a test that builds from the same nets again takes a
 * new fixture. The lookup by id is also used as the reference for the variant that gets its
 * sources by place: row, counters and refusals must agree.
 */
#include "design/internal/flattened/publication_parts/group_rows.hpp"

#include <gtest/gtest.h>

#include "design/internal/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::internal::flattened {
namespace {

using testing::endpoint;
using testing::physical_net;
using testing::terminal;

// Claims made by one `build` stay in `physical` and `links` for the next call on the same fixture,
// which is how a second use of a net can be tested.
struct GroupRowsFixture {
  FlatConnectivity flat;
  project::DesignLimits limits;
  // The indexes view these lists.
  std::vector<CompiledNet> physical_nets;
  std::vector<CompiledNet> link_nets;
  OwnedNetIndex physical;
  OwnedNetIndex links;

  // The lists are moved into the members before indexing, so the indexes view the members and not
  // the parameters, which end with the constructor. Every net gets facts with nothing set, so a
  // group without terminals fails the rule here: none of f4, f6 and f9 holds.
  explicit GroupRowsFixture(std::vector<CompiledNet> nets, std::vector<CompiledNet> link_rows = {})
      : physical_nets(std::move(nets)), link_nets(std::move(link_rows)) {
    const std::vector<TerminalLessFacts> facts(physical_nets.size());
    const std::vector<TerminalLessFacts> link_facts(link_nets.size());
    physical = index_owned_nets(physical_nets, compiled_net::kPhysicalLocalScope, facts).value();
    links = index_owned_nets(link_nets, kInterSheetLinkScope, link_facts).value();
  }
  // A copy's indexes would still view the lists of the fixture it was copied from.
  GroupRowsFixture(const GroupRowsFixture&) = delete;
  GroupRowsFixture& operator=(const GroupRowsFixture&) = delete;

  // Takes the group by value because the row takes its source ids over; a caller's named group
  // stays whole. The budget is new on each call but is made over the same `flat`.
  DesignResult<std::optional<CompiledNet>> build(FlatGroup group, std::string_view mode = "GLOBAL") {
    PublicationBudget budget = publication_budget(flat, limits);
    return build_flat_net_row(group, physical, links, mode, budget);
  }
};

FlatGroup named_group(std::vector<std::string> sources, std::string name = "G") {
  FlatGroup group;
  group.sources = std::move(sources);
  // `name` is copied here and moved only on the next line; the other order would read a moved-from
  // string.
  group.name = name;
  group.original_name = std::move(name);
  return group;
}

TEST(FlatGroupRows, PowerSourcesFirstThenPortsByLeastNameThenTheRest) {
  // The nets are listed in nearly the reverse of the expected order, so a row that merely kept the
  // index or group order would fail.
  std::vector<CompiledNet> nets = {physical_net("plain"), physical_net("portB"), physical_net("porta"),
                                   physical_net("vcc"), physical_net("gnd")};
  nets[1].endpoints = {endpoint("port", "B")};
  nets[2].endpoints = {endpoint("port", "a")};
  nets[3].endpoints = {endpoint("power_port", "VCC")};
  nets[4].endpoints = {endpoint("power_port", "GND"), endpoint("net_label", "GND")};
  nets[0].terminals = {terminal("R1", "1")};
  GroupRowsFixture fixture(nets);
  const auto row = fixture.build(named_group({"plain", "portB", "porta", "vcc", "gnd"})).value();
  ASSERT_TRUE(row);
  // gnd leads although the group names vcc before it. porta precedes portB because case is
  // ignored: "a" sorts before "B", while by byte value "B" (66) would come before "a" (97).
  EXPECT_EQ(row->source_net_ids, (std::vector<std::string>{"gnd", "vcc", "porta", "portB", "plain"}));
  EXPECT_EQ(row->scope, compiled_net::kCompiledFlatScope);
  // Only "plain" carries a terminal, so five sources still make a single-pin row.
  EXPECT_TRUE(row->single_pin);
  // The id depends on the row's position among all published nets, so it is not set while rows are
  // built.
  EXPECT_TRUE(row->net_id.empty());
  // In a hierarchical mode an unlinked group lists its sources by ordinal (the index order).
  GroupRowsFixture hierarchical(nets);
  const auto ordered = hierarchical.build(named_group({"vcc", "plain", "gnd"}), "STRICT_HIERARCHICAL").value();
  // The group lists ordinals 3, 0, 4 and the row has them as 0, 3, 4; the power ports get no
  // precedence in this mode.
  EXPECT_EQ(ordered->source_net_ids, (std::vector<std::string>{"plain", "vcc", "gnd"}));
}

TEST(FlatGroupRows, TerminalLessRuleAsATable) {
  // (not f0 or f6) and (not f2 or f3 or f4) and (not f1 or f3 or f5) and (not f7 or f8) and (f4 or f6 or f9)
  struct Case {
    // The numbers of the facts that hold; all others stay false.
    std::initializer_list<std::size_t> set;
    bool published;
  };
  // The empty set fails on the last clause alone, and {9} meets it without touching another. In
  // {0, 6} fact 6 both lifts the bar set by f0 and meets the last clause, as f4 does for f2 in {2,
  // 4}. In {1, 3, 6} f3 lifts f1 and f6 meets the last clause.
  for (const Case& c : std::initializer_list<Case>{
           {{}, false},        {{9}, true},          {{6}, true},          {{4}, true},
           {{0, 9}, false},    {{0, 6}, true},       {{2, 9}, false},      {{2, 3, 9}, true},
           {{1, 9}, false},    {{1, 5, 9}, true},    {{7, 9}, false},      {{7, 8, 9}, true},
           {{2, 4}, true},     {{1, 3, 6}, true},    {{0, 1, 2, 7, 9}, false},
       }) {
    TerminalLessFacts facts;
    for (const std::size_t f : c.set) facts[f] = true;
    EXPECT_EQ(terminal_less_row_is_published(facts), c.published);
  }
}

TEST(FlatGroupRows, EvidenceIsMergedWithoutDuplicatesAndLinksContributeByKind) {
  std::vector<CompiledNet> nets = {physical_net("a", "A", {"P1", "P2"}), physical_net("b", "B", {"P2"})};
  nets[0].terminals = {terminal("R1", "1", "n:terminal:0:R1:1")};
  nets[1].terminals = {terminal("R1", "1", "n:terminal:3:R1:1"), terminal("U?", "2", "n:terminal:4:U?:2"),
                       terminal("U?", "2", "n:terminal:5:U?:2")};
  nets[0].endpoints = {endpoint("net_label", "A")};
  nets[1].endpoints = {endpoint("net_label", "A"), endpoint("net_label", "B")};
  nets[1].endpoints[0].endpoint_source_sheet = "other";  // the source sheet takes no part in the key
  nets[1].aliases = {"B", "X2", "X10"};
  // The ":bus_member_link:" in this id is what sets it apart from the plain link "y": its name and
  // endpoint are expected in the row, while the endpoint "M" of "y" is not. Link ids are expected
  // from both.
  CompiledNet member_link = testing::link_row("x:bus_member_link:1", {});
  member_link.net_name = "LINK";
  member_link.endpoints = {endpoint("bus_member", "L")};
  member_link.link_ids = {"k1"};
  CompiledNet plain_link = testing::link_row("y", {});
  plain_link.endpoints = {endpoint("bus_member", "M")};
  plain_link.link_ids = {"k2", "k1"};
  GroupRowsFixture fixture(nets, {member_link, plain_link});
  FlatGroup group = named_group({"a", "b"}, "A");
  group.links = {"x:bus_member_link:1", "y"};
  const auto row = fixture.build(group, "HIERARCHICAL").value();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->physical_documents, (std::vector<std::string>{"P1", "P2"}));
  // The two R1 pins differ only after ":terminal:": one terminal; the unannotated U? pins keep
  // their own identities.
  ASSERT_EQ(row->terminals.size(), 3u);
  EXPECT_EQ(row->terminals[0].terminal_designator, "R1");
  EXPECT_EQ(row->endpoints.size(), 3u);  // A, B and the member link's endpoint
  // "A" is the group's own name and is left out; "B" is both a net name and an alias but appears
  // once. X2 before X10 shows that digits are compared as numbers, since plain text order would
  // put X10 first.
  EXPECT_EQ(row->aliases, (std::vector<std::string>{"B", "LINK", "X2", "X10"}));
  // The links give k1, then k2, k1; keeping first occurrences leaves k1, k2.
  EXPECT_EQ(row->link_ids, (std::vector<std::string>{"k1", "k2"}));
  EXPECT_FALSE(row->single_pin);

  // A second group naming a claimed net fails.
  EXPECT_EQ(fixture.build(named_group({"a"})).error().structured(),
            invariant_failed(kPublicationPhase, "flattened group references one net more than once").structured());
}

// A group whose sources were found by their positions among the nets builds the row the lookup
// by id builds, in every mode, and refuses what that lookup refuses.
TEST(FlatGroupRows, SourcesFoundByPositionBuildTheRowsOfTheLookupById) {
  std::vector<CompiledNet> nets = {physical_net("plain"), physical_net("portB"), physical_net("porta"),
                                   physical_net("vcc", "VCC", {"P1", "P2"}), physical_net("gnd")};
  nets[1].endpoints = {endpoint("port", "B")};
  nets[2].endpoints = {endpoint("port", "a")};
  nets[3].endpoints = {endpoint("power_port", "VCC")};
  nets[4].endpoints = {endpoint("power_port", "GND"), endpoint("net_label", "GND")};
  nets[0].terminals = {terminal("R1", "1")};
  // The R1 pin is shared with "plain", so the case that joins both nets also has a duplicate
  // terminal to drop.
  nets[3].terminals = {terminal("U1", "4"), terminal("R1", "1")};
  struct Case {
    std::vector<std::uint64_t> positions;  // among `nets`
    std::string_view mode;
  };
  for (const Case& c : std::initializer_list<Case>{{{0, 1, 2, 3, 4}, "GLOBAL"},
                                                    {{3, 0, 4}, "STRICT_HIERARCHICAL"},
                                                    {{4, 2, 0}, "HIERARCHICAL"},
                                                    {{3}, "FLAT"}}) {
    std::vector<std::string> ids;
    for (const std::uint64_t p : c.positions) ids.push_back(nets[p].net_id);
    // Each way of building gets its own fixture, since the first build claims the nets.
    GroupRowsFixture by_id(nets);
    const auto expected = by_id.build(named_group(ids), c.mode);
    ASSERT_TRUE(expected.has_value()) << c.mode << ": " << expected.error().structured();
    GroupRowsFixture by_place(nets);
    std::vector<std::uint64_t> places = c.positions;
    // Rewrites `places` from positions among the nets to places in the index. The two may differ,
    // so the loop below checks each through the entry's ordinal.
    ASSERT_TRUE(place_owned_nets(by_place.physical, places).has_value());
    for (std::size_t k = 0; k < places.size(); ++k) {
      EXPECT_EQ(by_place.physical[places[k]].ordinal, c.positions[k]) << c.mode << " " << k;
    }
    FlatGroup group = named_group(ids);
    PublicationBudget budget = publication_budget(by_place.flat, by_place.limits);
    const auto built = build_flat_net_row(group, places, by_place.physical, by_place.links, c.mode, budget);
    ASSERT_TRUE(built.has_value()) << c.mode << ": " << built.error().structured();
    EXPECT_EQ(*built, *expected) << c.mode;
    // Equal counters show that skipping the lookup by id does not change what is charged.
    EXPECT_EQ(by_place.flat.counters, by_id.flat.counters) << c.mode;
    // A claimed entry stays in the index with its row set to null.
    for (const std::uint64_t place : places) EXPECT_EQ(by_place.physical[place].row, nullptr) << c.mode;
  }
  struct Refusal {
    const char* name;
    std::vector<std::string> ids;
    std::vector<std::uint64_t> places;
    std::string reason;
  };
  // Five nets fill places 0 to 4, so 5 is the first one past the end. With {0, 0} the second use
  // finds the net already claimed, and two ids with one place fail on the count.
  for (const Refusal& r : std::initializer_list<Refusal>{
           {"a net named twice", {"plain", "plain"}, {0, 0}, "flattened group references one net more than once"},
           {"a place past the index", {"plain"}, {5}, "flattened group references an unknown owned net"},
           {"fewer places than sources", {"plain", "vcc"}, {0}, "flattened group source places are not aligned"}}) {
    GroupRowsFixture fixture(nets);
    FlatGroup group = named_group(r.ids);
    PublicationBudget budget = publication_budget(fixture.flat, fixture.limits);
    const auto refused = build_flat_net_row(group, r.places, fixture.physical, fixture.links, "GLOBAL", budget);
    ASSERT_FALSE(refused.has_value()) << r.name;
    EXPECT_EQ(refused.error().structured(), invariant_failed(kPublicationPhase, r.reason).structured()) << r.name;
  }
  GroupRowsFixture fixture(nets);
  // One place past the end refuses the whole list, even though 2 is a known net.
  std::vector<std::uint64_t> unknown{2, 5};
  const auto refused = place_owned_nets(fixture.physical, unknown);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed(kPublicationPhase, "flattened group references an unknown owned net").structured());
}

TEST(FlatGroupRows, GroupWithoutTerminalsFailingTheRuleYieldsNoRowButClaimsItsNets) {
  std::vector<CompiledNet> nets = {physical_net("a", "A")};
  GroupRowsFixture fixture(nets);
  // The outer `value()` succeeds: being left out of publication is an empty result, not an error.
  EXPECT_FALSE(fixture.build(named_group({"a"})).value().has_value());
  EXPECT_EQ(fixture.physical[0].row, nullptr);
}

}  // namespace
}  // namespace norvex::design::internal::flattened
