/*
 * Small hand-built sheets are run through the harness stage, either as a whole or one step at a
 * time, and the nets left behind are checked. A case fills a sheet with items, connectors, wires
 * and nets, takes a compile state from it, and passes that state with the sheet's nets to the
 * step, which changes the nets in place. Steps called on their own need the context, providers or
 * anchors that the whole stage would have gathered, so those cases build them first. Items,
 * connectors and nets refer to one another by index, so the order in which a case pushes them is
 * part of its data.
 */
#include <gtest/gtest.h>

#include "design/internal/local_aggregate/compiler_parts/compiler_test_support.hpp"
#include "design/internal/local_aggregate/compiler_parts/connected_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_ports.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_support.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_aggregates.hpp"
#include "design/internal/local_aggregate/compiler_parts/power_networks.hpp"
#include "design/internal/local_aggregate/compiler_parts/synthetic_harness_wires.hpp"
#include "design/internal/local_aggregate/compiler_parts/typed_interfaces.hpp"
#include "design/internal/netlist/netlist_contract.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::label;
using testing::pt;
using testing::Sheet;

// The result keeps the address of the context, so the context must outlive it. Each call starts
// with no anchors and a zero count, which lets two expansions in one test run without seeing each
// other's records.
ConnectedMemberContext members_of(const ConnectedHarnessContext& context, std::span<const std::uint8_t> roles = {}) {
  ConnectedMemberContext members;
  members.context = &context;
  members.item_roles = roles;
  members.geometric_tests = RunningCount{.rule = {.phase = kLocalAggregatePhase,
                                                  .resource = "geometric_candidate_tests",
                                                  .overflow_resource = "geometric_candidate_tests",
                                                  .limit = 1000}};
  return members;
}

// The uid is what ties an entry to an endpoint in the anchor tests, where entry 0 is "U0" and its
// endpoint carries the same id. Tests that look at names alone leave it empty.
AggregateConnectorEntry entry(std::string name, ConnectivityPoint at, std::string uid = "") {
  return {std::move(name), "", std::move(uid), at};
}

// Without a member name the path names the member: under an unnamed carrier, leaf({"CLK"}) yields
// the net "_CLK", while leaf({"DATA"}, "DATA3") yields "_DATA3" and keeps DATA as its path. The
// index matters for members of a bus range.
ResolvedHarnessLeaf leaf(std::vector<std::string> path, std::optional<std::string> member_name = std::nullopt,
                         std::optional<std::uint64_t> index = std::nullopt) {
  ResolvedHarnessLeaf out;
  // The path was taken by value, so its strings can be moved out without touching the caller's.
  // Each step gets the same type "T", since these tests tell steps apart by name.
  for (std::string& step : path) out.path.push_back({std::move(step), "T"});
  out.member_name = std::move(member_name);
  out.member_index = index;
  return out;
}

ResolvedHarnessDefinition harness_type_definition(std::string type, std::vector<ResolvedHarnessLeaf> leaves) {
  ResolvedHarnessDefinition out;
  out.type_name = std::move(type);
  out.leaves = std::move(leaves);
  return out;
}

// A connector at (0, 0) whose harness runs to (100, 0), the named items on the harness, and one
// entry SIG on the end of wire W1 of net N.
Sheet connector_sheet(std::vector<AggregateItem> on_harness) {
  Sheet sheet;
  sheet.source.sheet = "h.SchDoc";
  sheet.source.signal_harnesses.push_back(testing::line({pt(0, 0), pt(100, 0)}, "H1"));
  sheet.source.connectors.push_back({"CONN", "", {entry("SIG", pt(0, -10))}, pt(0, 0)});
  sheet.source.items = std::move(on_harness);
  sheet.nets.push_back(testing::net("N", {}, {"W1"}));
  // The wire starts at (0, -10), the point of entry SIG, and that shared point is what brings the
  // entry onto the net. The last argument is the index of net N pushed just above; a wire added
  // without it belongs to no net.
  sheet.wire("W1", {pt(0, -10), pt(0, -50)}, 0);
  return sheet;
}

// Roles and root nets are read from the sheet at the time of the call, so its items and nets must
// be in place by then. Options on the state may still be changed between making it and calling
// this.
DesignResult<void> run_harness_stage(Sheet& sheet, AggregateCompileState& state,
                                     const std::vector<ResolvedHarnessDefinition>& definitions = {}) {
  const auto roles = sheet.roles();
  return compile_local_aggregates(state, sheet.nets, roles, sheet.root_nets(), {}, definitions);
}

// The connector has a single entry, so the endpoint name shows which item won: the provider's
// name, a dot, then SIG, or SIG alone when nothing provides.
TEST(HarnessProviders, TheBestItemOnAConnectorsHarnessNamesItsEntries) {
  // The ids are built from the x coordinate, so a power port at x = 60 gets "P60". Two items of
  // one kind in a row must therefore differ in x to keep distinct ids.
  const auto power = [](std::string name, ConnectivityPoint at) {
    return testing::item(AggregateItemKind::PowerPort, std::move(name), {at}, "P" + std::to_string(at.x));
  };
  const auto port = [](std::string name, ConnectivityPoint at) {
    return testing::item(AggregateItemKind::Port, std::move(name), {at}, "PO" + std::to_string(at.x));
  };
  const auto sheet_entry = [](std::string name, ConnectivityPoint at) {
    return testing::item(AggregateItemKind::SheetEntry, std::move(name), {at}, "SE" + std::to_string(at.x));
  };
  struct Case {
    std::vector<AggregateItem> items;
    bool power_ports_first;
    const char* member;
    bool sheet_entry_names = false;
  };
  // The first row needs natural order: character by character HB10 would come before HB2, because
  // '1' sorts below '2', but read as numbers 2 comes before 10. The second and third rows hold the
  // same items and differ in the power port option alone, which moves the choice from HB to PW.
  for (const Case& c : std::initializer_list<Case>{
           {{label("HB10", pt(50, 0), "L1"), label("HB2", pt(60, 0), "L2")}, false, "HB2.SIG"},
           {{label("HB", pt(50, 0), "L1"), power("PW", pt(60, 0))}, false, "HB.SIG"},
           {{label("HB", pt(50, 0), "L1"), power("PW", pt(60, 0))}, true, "PW.SIG"},
           // A label beside the connector's point but off the harness still counts.
           {{label("NEAR", pt(0, 0), "L1")}, false, "NEAR.SIG"},
           {{}, false, "SIG"},
           {{sheet_entry("SE", pt(40, 0)), port("PO", pt(50, 0))}, false, "PO.SIG"},
           // Where sheet entries name nets and ports do not, a port only stands in when nothing
           // else provides.
           {{sheet_entry("SE", pt(40, 0)), port("PO", pt(50, 0))}, false, "SE.SIG", true},
           {{port("PO", pt(50, 0))}, false, "PO.SIG", true},
       }) {
    Sheet sheet = connector_sheet(c.items);
    AggregateCompileState state = sheet.state(c.power_ports_first);
    state.allow_sheet_entry_net_names = c.sheet_entry_names;
    const auto result = run_harness_stage(sheet, state);
    ASSERT_TRUE(result) << result.error().structured();
    // Net N is made without endpoints, so its first endpoint is one the stage added. The check has
    // to stop the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(sheet.nets[0].endpoints.empty()) << c.member;
    const LocalEndpoint& e = sheet.nets[0].endpoints.front();
    EXPECT_EQ(e.endpoint_role, "harness_entry");
    EXPECT_EQ(e.endpoint_name, c.member);
    // The id is built from the entry and not from its provider, so it stays the same in every row
    // while the endpoint name changes.
    EXPECT_EQ(e.endpoint_id, "harness_entry:SIG");
  }
}

// Two roots are filled: W with two entries and a port, and LONE with a single port. One net comes
// out, since a wire with one member joins nothing.
TEST(SyntheticHarnessWires, AWireOfTwoOrMoreMembersBecomesANetNamedByTheWire) {
  Sheet sheet;
  sheet.source.sheet = "h.SchDoc";
  sheet.source.items.push_back(label("CableA", pt(0, 0), "LCABLE"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "PX", {pt(5, 5), pt(9, 5)}, "PORTX", "oPX"));
  sheet.source.connectors.push_back({"CONN", "", {entry("D0", pt(0, 10)), entry("D1", pt(0, 20), "UD1")}, pt(0, 0)});
  // The providers are filled in by hand as the earlier steps would leave them. The two optional
  // lists have one slot for the one connector, and both slots are empty, so the entry names can
  // come from item 0, the label CableA, and not from a fallback or typed provider.
  HarnessProviders providers;
  providers.connector_harness_providers = {{0}};
  providers.connected_harness_link_ids = {"H1"};
  providers.connector_fallback_harness_providers = {std::nullopt};
  providers.connector_typed_provider_indexes = {std::nullopt};
  providers.providers = {{0, 0}};
  SyntheticHarnessMembers members;
  // Push order matters: it gives the members of a root the numbers that end up in their endpoint
  // ids, so the port pushed third becomes "port:W:2". The port member also carries the one of its
  // two points that touches the wire.
  for (const SyntheticHarnessMember& m : {SyntheticHarnessMember{SyntheticHarnessEntry{0, 0}},
                                          SyntheticHarnessMember{SyntheticHarnessEntry{0, 1}},
                                          SyntheticHarnessMember{SyntheticHarnessPort{1, pt(9, 5)}}}) {
    ASSERT_TRUE(push_synthetic_harness_member(members, "W", m, "synthetic_harness_entries_by_root"));
  }
  ASSERT_TRUE(push_synthetic_harness_member(members, "LONE", SyntheticHarnessPort{1, pt(5, 5)}, "x"));
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(append_synthetic_harness_wires(state, sheet.nets, std::move(members), providers));
  ASSERT_EQ(sheet.nets.size(), 1u);
  const LocalNet& wire = sheet.nets[0];
  EXPECT_EQ(wire.name, "D0");
  EXPECT_EQ(testing::endpoint_ids(wire),
            (std::vector<std::string>{"harness_entry:W:0", "harness_entry:W:1", "port:W:2"}));
  EXPECT_EQ(testing::endpoint_roles(wire),
            (std::vector<std::string>{"harness_entry CableA.D0", "harness_entry CableA.D1", "port PX"}));
  EXPECT_EQ(wire.endpoints[2].place().x.value, 9);  // where the port meets the wire
  // The first 19 characters are exactly the fixed prefix; what follows it is left open here, so
  // the test does not depend on how the rest is formed.
  EXPECT_EQ(wire.identity.substr(0, 19), "local-harness-wire-");
  // The provider offers each entry's member its name.
  ASSERT_FALSE(wire.signal_harness_name_candidates.empty());
  EXPECT_EQ(wire.signal_harness_name_candidates[0].member_name, "CableA.D0");
  // The three members of W are charged as endpoints. The member of LONE is not, because no net is
  // made for it.
  EXPECT_EQ(state.endpoints.used, 3u);
}

// A carrier expanded without a typed harness: its members go to fallback or new nets.
struct Expansion {
  Sheet sheet;
  ConnectedHarnessContext context;
  ConnectedMemberContext members;
  explicit Expansion(std::vector<AggregateItem> carriers) {
    sheet.source.sheet = "child.SchDoc";
    sheet.source.items = std::move(carriers);
    // The pointer refers to this object's own context, so an Expansion must stay where it was
    // constructed; a copy would still point into the first one.
    members.context = &context;
  }
};

// H and h differ only in case, so with fallback on, the second carrier finds the net made for the
// first and adds its endpoint there instead of making a net. The net keeps the first carrier's
// spelling in its name, joined with an underscore, while the endpoint names use a dot; both
// spellings remain as aliases.
TEST(HarnessMembers, ACarrierNamesItsMembersAndFallbackCarriersShareThem) {
  Expansion run({testing::item(AggregateItemKind::SheetEntry, "H", {pt(0, 0)}, "SEH", "oH"),
                 testing::item(AggregateItemKind::SheetEntry, "h", {pt(0, 5)}, "SEh", "oh")});
  const ResolvedHarnessDefinition type = harness_type_definition("T", {leaf({"DATA"}, "DATA3")});
  AggregateCompileState state = run.sheet.state();
  for (const std::uint64_t i : {0u, 1u}) {
    // The index and the item passed after it must denote the same source item, so both are taken
    // from i.
    const auto expanded = expand_harness_members(state, run.sheet.nets, i, run.sheet.source.items[i], type,
                                                 {.fallback = true}, run.members);
    ASSERT_TRUE(expanded) << expanded.error().structured();
  }
  ASSERT_EQ(run.sheet.nets.size(), 1u);  // h and H share one net
  const LocalNet& member = run.sheet.nets[0];
  EXPECT_EQ(member.name, "H_DATA3");
  EXPECT_TRUE(member.aggregate_member);
  EXPECT_TRUE(member.bound);
  EXPECT_EQ(member.net_aliases, (std::vector<std::string>{"H", "h"}));
  ASSERT_EQ(member.endpoints.size(), 2u);
  EXPECT_EQ(member.endpoints[0].endpoint_id, "harness_entry:H.DATA3");
  EXPECT_EQ(member.endpoints[0].endpoint_name, "H.DATA3");
  EXPECT_EQ(member.endpoints[0].endpoint_element_id, "H.DATA3");  // the carrier has no object id
  EXPECT_EQ(member.net_items[0].parent_id, "{H}");
  // The path holds the step of the definition, DATA, and not the member name DATA3 that appears in
  // the net and endpoint names.
  EXPECT_EQ(member.net_items[0].harness_entries_path, (std::vector<std::string>{"DATA"}));
  EXPECT_EQ(member.endpoints[1].endpoint_id, "harness_entry:h.DATA3");
  EXPECT_EQ(state.total_harness_member_expansions.used, 2u);
  // The sequence moves on once per expanded member, even when the member lands on a net that
  // already exists: two carriers with one leaf each give 2, although there is one net.
  EXPECT_EQ(state.harness_member_sequence, 2u);
}

// Both carriers have the same empty name, which would make them share if fallback were on. With it
// off, two carriers times two leaves give four nets, in carrier order and then leaf order.
TEST(HarnessMembers, WithoutFallbackEveryCarrierGetsItsOwnMemberNets) {
  Expansion run({testing::item(AggregateItemKind::Port, "", {pt(0, 0)}, "P1", "oP1"),
                 testing::item(AggregateItemKind::Port, "", {pt(0, 5)}, "P2", "oP2")});
  const ResolvedHarnessDefinition type = harness_type_definition("T", {leaf({"DATA"}, "DATA3"), leaf({"CLK"})});
  AggregateCompileState state = run.sheet.state();
  for (const std::uint64_t i : {0u, 1u}) {
    ASSERT_TRUE(expand_harness_members(state, run.sheet.nets, i, run.sheet.source.items[i], type, {}, run.members));
  }
  // An unnamed carrier: the dotted name is the path alone; the new net keeps the separator.
  EXPECT_EQ(run.sheet.names(), (std::vector<std::string>{"_DATA3", "_CLK", "_DATA3", "_CLK"}));
  EXPECT_EQ(run.sheet.nets[0].endpoints[0].endpoint_name, "DATA3");
  // The net names repeat here, so the identity has to tell the nets apart. Collecting the
  // identities in a set would drop duplicates and leave fewer than four.
  std::set<std::string> identities;
  for (const LocalNet& net : run.sheet.nets) identities.insert(net.identity);
  EXPECT_EQ(identities.size(), 4u);
}

// The label PWR names the harness and VCC sits on it at (50, 0), while OFF at (50, 50) is away
// from the line and must not connect. The four nets probe how an entry name is matched against the
// group's name.
TEST(HarnessPowerNetworks, APowerPortOnAHarnessJoinsTheNetsOfItsEntries) {
  Sheet sheet;
  sheet.source.sheet = "p.SchDoc";
  sheet.source.signal_harnesses.push_back(testing::line({pt(0, 0), pt(100, 0)}, "H1"));
  sheet.source.items.push_back(label("PWR", pt(10, 0), "LPWR"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::PowerPort, "VCC", {pt(50, 0)}, "PP"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::PowerPort, "OFF", {pt(50, 50)}, "PQ"));
  for (const char* name : {"PWR.VCC", "PWR", "PWRX.VCC", "PWR.GND"}) {
    sheet.nets.push_back(testing::net(std::string("N") + name, {testing::endpoint("harness_entry", name)}));
  }
  const std::vector<std::uint8_t> roles = sheet.roles();
  const std::vector<std::vector<std::uint64_t>> groups{{0}};
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(connect_harness_power_networks(state, sheet.nets, roles, groups, {{0, 0}}));
  std::vector<std::string> powered;
  for (const LocalNet& net : sheet.nets) {
    for (const LocalEndpoint& e : net.endpoints) {
      if (e.endpoint_role == "harness_power") powered.push_back(net.name + " " + e.endpoint_name);
    }
  }
  // A net joins when its entry name starts with the group's name and a dot. "PWR" has no entry
  // part and "PWRX.VCC" merely shares its first letters, so both stay out. The text after the dot
  // is not compared with the power port, which is why PWR.GND receives VCC as well.
  EXPECT_EQ(powered, (std::vector<std::string>{"NPWR.VCC VCC", "NPWR.GND VCC"}));
  EXPECT_EQ(state.harness_power_connections, 2u);
}

TEST(HarnessSupport, ALabelBelongsToOneScalarNet) {
  Sheet sheet;
  sheet.source.items.push_back(label("A", pt(0, 0), "LA", "oA"));
  const auto own = [] {
    LocalEndpoint e = testing::endpoint("net_label", "A", "LA", "LA");
    return e;
  };
  for (int n = 0; n < 6; ++n) sheet.nets.push_back(testing::net("N" + std::to_string(n)));
  sheet.nets[2].endpoints = {own(), own()};
  // Items and endpoints of a net are parallel lists: the item at an index describes the endpoint
  // at that index. Replacing the endpoints directly means resizing the items to the same length.
  sheet.nets[2].net_items.resize(2);
  {
    AggregateCompileState state = sheet.state();
    auto found = find_label_scalar_net(state, sheet.nets, 0);
    ASSERT_TRUE(found);
    // The label occurs twice, but both times on net 2. Repeats on one net do not conflict; the
    // search is about distinct nets.
    EXPECT_EQ(*found, 2u);
  }
  // Now net 5 holds the same label too, so there is no single answer, and the search fails instead
  // of returning the first net it meets.
  sheet.nets[5].endpoints = {own()};
  sheet.nets[5].net_items.resize(1);
  AggregateCompileState state = sheet.state();
  auto found = find_label_scalar_net(state, sheet.nets, 0);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().structured(),
            netlist::netlist_contract_error("source label belongs to distinct scalar nets").structured());
}

// Both dotted labels match member DATA of carrier H, since case is ignored. They are placed far
// from the harness at x = 500 and 600, so the name alone ties them to it. Whether the member can
// join depends on whether they share a net.
TEST(HarnessMembers, ADottedTraceMustLeadToOneScalarNet) {
  // A typed port H on a harness, a label H on that harness, and labels H.DATA elsewhere.
  Sheet sheet;
  sheet.source.sheet = "t.SchDoc";
  sheet.source.signal_harnesses.push_back(testing::line({pt(0, 0), pt(100, 0)}, "H1"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "H", {pt(0, 0)}, "PH", "oPH", "T"));
  sheet.source.items.push_back(label("H", pt(50, 0), "LH", "oLH"));
  sheet.source.items.push_back(label("H.DATA", pt(500, 500), "LD1", "oLD1"));
  sheet.source.items.push_back(label("h.data", pt(600, 500), "LD2", "oLD2"));
  for (const char* id : {"LD1", "LD2"}) {
    sheet.nets.push_back(testing::net(std::string("N") + id, {testing::endpoint("net_label", "H.DATA", id, id)}));
  }
  const std::vector<ResolvedHarnessDefinition> definitions{harness_type_definition("T", {leaf({"DATA"})})};
  auto context = build_connected_harness_context(sheet.source, definitions, {}, {});
  ASSERT_TRUE(context) << context.error().structured();
  const std::vector<std::uint8_t> roles = sheet.roles();
  ConnectedMemberContext members = members_of(*context, roles);
  {
    // Both dotted labels on one net: the member joins it.
    Sheet one = sheet;
    one.nets[1].endpoints[0].endpoint_object_id = "LD2";
    one.nets.pop_back();
    one.nets[0].endpoints.push_back(testing::endpoint("net_label", "h.data", "LD2", "LD2"));
    one.nets[0].net_items.resize(2);
    AggregateCompileState state = one.state();
    ConnectedMemberContext fresh = members_of(*context, roles);
    const auto expanded =
        expand_harness_members(state, one.nets, 0, one.source.items[0], definitions[0], {}, fresh);
    ASSERT_TRUE(expanded) << expanded.error().structured();
    ASSERT_EQ(one.nets.size(), 1u);
    // The net already held the two labels at positions 0 and 1, so what the expansion adds begins
    // at position 2.
    EXPECT_EQ(one.nets[0].endpoints[2].endpoint_name, "H.DATA");
    EXPECT_EQ(one.nets[0].endpoints[2].endpoint_role, "harness_entry");
    // The label on the typed harness is recorded on the member's net too.
    EXPECT_EQ(one.nets[0].endpoints[3].endpoint_role, "net_label");
    EXPECT_EQ(one.nets[0].endpoints[3].endpoint_object_id, "");
  }
  AggregateCompileState state = sheet.state();
  // Here LD1 and LD2 sit on different nets. Joining either would be an arbitrary choice, and
  // joining both would connect two separate nets, so the expansion reports an error.
  const auto expanded = expand_harness_members(state, sheet.nets, 0, sheet.source.items[0], definitions[0], {}, members);
  ASSERT_FALSE(expanded);
  EXPECT_EQ(expanded.error().structured(),
            netlist::netlist_contract_error("dotted harness trace has distinct scalar sources").structured());
}

TEST(HarnessCandidates, TheSlotSaysHowTheMemberNameIsRead) {
  Sheet sheet;
  sheet.source.sheet = "c.SchDoc";
  sheet.source.items.push_back(label("H", pt(0, 0), "LH"));
  AggregateCompileState state = sheet.state();
  auto provider = copy_harness_provider(sheet.source, 0);
  ASSERT_TRUE(provider);
  // With this slot the member name itself is split at its bracket: prefix D, rest [0..3], and 3 -
  // 0 + 1 = 4 members.
  auto ranged = build_signal_harness_name_candidate(state, *provider, 0, "D[0..3]", {}, "k", kPlainRangeSlot);
  ASSERT_TRUE(ranged);
  EXPECT_TRUE(ranged->is_range);
  EXPECT_EQ(ranged->prefix, "D");
  EXPECT_EQ(ranged->rest, "[0..3]");
  EXPECT_EQ(ranged->member_count, 4u);
  EXPECT_EQ(ranged->source_identity, "LH");
  // The same text with no slot is kept whole as the prefix, and a member count of 0 goes with a
  // name that is not a range.
  auto plain = build_signal_harness_name_candidate(state, *provider, 0, "D[0..3]", {}, "k", std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->is_range);
  EXPECT_EQ(plain->prefix, "D[0..3]");
  EXPECT_EQ(plain->member_count, 0u);
  // Read through the provider and the path: H.B.A, no range.
  const std::vector<std::string> path{"A", "B"};
  auto traced = build_signal_harness_name_candidate(state, *provider, 0, "X", path, "k", 3);
  ASSERT_TRUE(traced);
  EXPECT_FALSE(traced->is_range);
  EXPECT_EQ(traced->provider_position, 1u);
  // Natural order decides between candidates of one provider and key: D1 stays over D01? Both
  // equal naturally; the greater in code units (D1) wins.
  LocalNet net;
  // The two candidates agree in provider, key, path and slot, so the merge must keep one. D01 goes
  // in first, so D1 has to replace it. In the tie, the second code unit decides: '1' is greater
  // than '0'.
  for (const char* name : {"D01", "D1"}) {
    auto candidate = build_signal_harness_name_candidate(state, *provider, 0, name, {}, "k", std::nullopt);
    ASSERT_TRUE(candidate);
    ASSERT_TRUE(merge_signal_harness_name_candidate(state, net, std::move(*candidate)));
  }
  ASSERT_EQ(net.signal_harness_name_candidates.size(), 1u);
  EXPECT_EQ(net.signal_harness_name_candidates[0].member_name, "D1");
}

// Net A holds the typed entry under the id "abc", which matches the source's "ABC" despite case,
// and the new endpoint takes the source's spelling. Net B holds the same id as a port, so it gains
// nothing. On net C, BUSX gains a harness port and PLAIN, which has no type, does not: 2 + 1 = 3
// endpoints.
TEST(HarnessPorts, ATypedSheetEntryHeldByANetBecomesItsHarnessPort) {
  Sheet sheet;
  sheet.source.sheet = "top.SchDoc";
  sheet.source.items.push_back(testing::item(AggregateItemKind::SheetEntry, "BUSX", {pt(0, 0)}, "ABC", "oSE", "T"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::SheetEntry, "PLAIN", {pt(0, 9)}, "DEF", "oSF"));
  sheet.nets.push_back(testing::net("A", {testing::endpoint("sheet_entry", "BUSX", "abc")}));
  sheet.nets.push_back(testing::net("B", {testing::endpoint("port", "BUSX", "abc")}));
  sheet.nets.push_back(testing::net("C", {testing::endpoint("sheet_entry", "BUSX", "ABC"),
                                          testing::endpoint("sheet_entry", "PLAIN", "DEF")}));
  AggregateCompileState state = sheet.state();
  // The step is run twice to show it can be repeated: the second run finds the harness ports
  // already there, and the endpoint counts below stay at what one run gives.
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(append_harness_ports(state, sheet.nets));
  EXPECT_EQ(testing::endpoint_ids(sheet.nets[0]), (std::vector<std::string>{"sheet_entry:abc", "harness_port:ABC"}));
  EXPECT_EQ(sheet.nets[1].endpoints.size(), 1u);
  EXPECT_EQ(sheet.nets[2].endpoints.size(), 3u);
  auto carriers = collect_typed_carriers(sheet.nets);
  ASSERT_TRUE(carriers);
  // The carriers cover the endpoints of the three nets, 2 + 1 + 3 = 6, in net order and then
  // endpoint order. Position 1 is therefore the harness port just added to net A.
  EXPECT_EQ(carriers->size(), 6u);
  EXPECT_EQ((*carriers)[1].role(sheet.nets), "harness_port");
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// One component with one connector whose entries are attached to nets: anchors, as the harness
// compile records them.
struct AnchoredComponent {
  Sheet sheet;
  ConnectedHarnessContext context;
  ConnectedMemberContext members;

  // Entry e gets the uid "U" plus e and the point (10, -10 * (e + 1)), so no two entries share a
  // place or an id. The signed cast matters: multiplying -10 by an unsigned index would wrap to a
  // huge positive value.
  explicit AnchoredComponent(std::vector<std::string> entry_names) {
    AggregateConnector connector{"HC", "", {}, pt(0, 0)};
    for (std::size_t e = 0; e < entry_names.size(); ++e) {
      connector.entries.push_back(entry(entry_names[e], pt(10, -10 * static_cast<std::int64_t>(e + 1)),
                                        "U" + std::to_string(e)));
    }
    sheet.source.connectors.push_back(std::move(connector));
    context.components.push_back({});
    context.components[0].connectors = {0};
    context.components[0].harnesses = {0};
    // There is one row per connector and one slot per entry. The slots start without linked
    // components, so a path ends at its entry until a test links one.
    context.connector_entry_connections = {std::vector<EntryConnection>(entry_names.size())};
    for (int n = 0; n < 8; ++n) sheet.nets.push_back(testing::net("N" + std::to_string(n)));
    // This points at the object's own context, so the object must not be copied or moved after
    // construction.
    members.context = &context;
  }
  // Attaches entry `e` to net `n` as the compile does.
  void attach(std::uint64_t e, std::uint64_t n, std::vector<std::string> path = {}) {
    LocalEndpoint endpoint = testing::endpoint("harness_entry", "X", "U" + std::to_string(e), "U" + std::to_string(e));
    sheet.nets[n].endpoints.push_back(endpoint);
    sheet.nets[n].net_items.push_back({});
    sheet.nets[n].net_items.back().harness_entries_path = std::move(path);
    // An anchor names the connector, the entry, the net and the endpoint's position on that net,
    // so the endpoint has to be appended first, and nothing may be inserted before it later. A
    // failed assertion here leaves attach but does not stop the calling test.
    ASSERT_TRUE(members.add_anchor(sheet.source, {0, e, n, sheet.nets[n].endpoints.size() - 1}));
  }
  // State and references are new for every call, so a test may resolve several times with no
  // counts carried over; the anchors stay in members. The walk starts at component 0.
  DesignResult<ConnectedMemberOutcome> resolve(const ResolvedHarnessLeaf& leaf) {
    AggregateCompileState state = sheet.state();
    ConnectionReferences references;
    return resolve_connected_member(state, sheet.nets, members, leaf, 0, references);
  }
};

TEST(ConnectedMembers, TheAnchorsOfALeafAgreeOnOneNetOrConflict) {
  using Kind = ConnectedMemberOutcome::Kind;
  {
    AnchoredComponent run({"SIG", "SIG", "OTHER"});
    run.attach(0, 4);
    run.attach(1, 4);
    run.attach(2, 7);
    // The leaf is written in lower case and still matches both SIG entries, which agree on net 4.
    // OTHER is anchored to net 7 but is not named by the leaf, so it causes no conflict.
    auto outcome = run.resolve(leaf({"sig"}));
    ASSERT_TRUE(outcome) << outcome.error().structured();
    EXPECT_EQ(outcome->kind, Kind::Resolved);
    EXPECT_EQ(outcome->net, 4u);
  }
  {
    AnchoredComponent run({"SIG", "SIG"});
    run.attach(0, 4);
    run.attach(1, 7);
    auto outcome = run.resolve(leaf({"SIG"}));
    ASSERT_TRUE(outcome);
    // Disagreeing anchors are an ordinary outcome and not an error: the call succeeds, and the
    // caller reads the conflict from the kind.
    EXPECT_EQ(outcome->kind, Kind::Conflicting);
  }
  {
    // A bus-range entry is not compared by name, but its member index must be the leaf's.
    AnchoredComponent run({"D[0..3]"});
    run.attach(0, 4);
    // The index is set after the anchor was recorded. Resolving reads the net's item through the
    // anchor at the time of the call, so the later value counts.
    run.sheet.nets[4].net_items[0].member_index = 2;
    auto agrees = run.resolve(leaf({"D[0..3]"}, "D2", 2));
    ASSERT_TRUE(agrees);
    EXPECT_EQ(agrees->kind, Kind::Conflicting);  // the source has no one-step path naming it
    run.sheet.nets[4].net_items[0].harness_entries_path = {"D[0..3]"};
    agrees = run.resolve(leaf({"D[0..3]"}, "D2", 2));
    ASSERT_TRUE(agrees);
    EXPECT_EQ(agrees->kind, Kind::Resolved);
    // The path agrees, but the leaf asks for member 1 while the net's item records member 2, so
    // the entry cannot stand for this leaf.
    auto other = run.resolve(leaf({"D[0..3]"}, "D1", 1));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind, Kind::Conflicting);
  }
  {
    AnchoredComponent run({"SIG"});
    run.attach(0, 4);
    // An anchor must still lead to a harness entry endpoint when it is used. Changing the role
    // breaks that rule, and the call then fails outright instead of reporting a conflict.
    run.sheet.nets[4].endpoints[0].endpoint_role = "net_label";
    auto changed = run.resolve(leaf({"SIG"}));
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().structured(),
              netlist::netlist_contract_error("connected scalar anchor source occurrence changed").structured());
  }
  {
    // A two-step leaf through an inner entry to a second component, whose entry ends it.
    AnchoredComponent run({"OUTER"});
    run.sheet.source.connectors.push_back({"HC2", "", {entry("INNER", pt(90, 0), "V0")}, pt(100, 0)});
    run.context.components.push_back({});
    run.context.components[1].connectors = {1};
    run.context.components[1].harnesses = {1};
    // This link lets the walk go on from OUTER into component 1, where INNER is looked up. OUTER
    // itself has no anchor, so the net comes from the last step alone, and both components passed
    // through end up in the references.
    run.context.connector_entry_connections[0][0].components = {1};
    run.context.connector_entry_connections.push_back(std::vector<EntryConnection>(1));
    LocalEndpoint endpoint = testing::endpoint("harness_entry", "X", "V0", "V0");
    run.sheet.nets[5].endpoints.push_back(endpoint);
    run.sheet.nets[5].net_items.push_back({});
    ASSERT_TRUE(run.members.add_anchor(run.sheet.source, {1, 0, 5, 0}));
    AggregateCompileState state = run.sheet.state();
    ConnectionReferences references;
    auto outcome = resolve_connected_member(state, run.sheet.nets, run.members, leaf({"OUTER", "INNER"}), 0,
                                            references);
    ASSERT_TRUE(outcome) << outcome.error().structured();
    EXPECT_EQ(outcome->kind, Kind::Resolved);
    EXPECT_EQ(outcome->net, 5u);
    EXPECT_EQ(references, (ConnectionReferences{{0, 0}, {1, 1}}));
  }
}

// The endpoint's name fits both ports, as P and p differ only in case, and its id "X" fits
// neither. Without an object id the request stays ambiguous and nothing is expanded. With "ob" it
// selects the port whose object id is "OB", and the new net p_DATA takes that port's spelling.
TEST(TypedInterfaces, ARequestNamingTwoTypedPortsWithoutAnObjectExpandsNeither) {
  for (const bool with_object : {false, true}) {
    Sheet sheet;
    sheet.source.sheet = "t.SchDoc";
    sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "P", {pt(0, 0)}, "PA", "oPA", "T"));
    sheet.source.items.back().object_id = "OA";
    sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "p", {pt(0, 50)}, "PB", "oPB", "T"));
    sheet.source.items.back().object_id = "OB";
    sheet.nets.push_back(testing::net("N", {testing::endpoint("port", "P", "X", with_object ? "ob" : "")}));
    const std::vector<ResolvedHarnessDefinition> definitions{harness_type_definition("t", {leaf({"DATA"})})};
    ConnectedHarnessContext context;
    ConnectedMemberContext members = members_of(context);
    AggregateCompileState state = sheet.state();
    auto requests = collect_typed_carriers(sheet.nets);
    ASSERT_TRUE(requests);
    const auto matched = match_typed_interfaces(state, sheet.nets, definitions, {}, *requests, members);
    ASSERT_TRUE(matched) << matched.error().structured();
    // Only the port the object identity selects is expanded (its member gets a net of its own).
    const std::vector<std::string> expected =
        with_object ? std::vector<std::string>{"N", "p_DATA"} : std::vector<std::string>{"N"};
    EXPECT_EQ(sheet.names(), expected);
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// A and B lie on the two vertices of the wire. MID at (10, -15) is on the segment between them but
// on no vertex, so it does not join. It is still counted in the three entry visits.
TEST(HarnessEntries, EntriesOnTheVerticesOfAWireOfNoNetMakeItsSyntheticNet) {
  Sheet sheet;
  sheet.source.sheet = "h.SchDoc";
  sheet.source.connectors.push_back(
      {"CONN", "", {entry("A", pt(10, -10)), entry("B", pt(10, -20)), entry("MID", pt(10, -15))}, pt(0, 0)});
  sheet.wire("WN", {pt(10, -10), pt(10, -20)});
  AggregateCompileState state = sheet.state();
  const auto result = run_harness_stage(sheet, state);
  ASSERT_TRUE(result) << result.error().structured();
  ASSERT_EQ(sheet.nets.size(), 1u);
  EXPECT_EQ(sheet.nets[0].name, "A");
  EXPECT_EQ(testing::endpoint_roles(sheet.nets[0]), (std::vector<std::string>{"harness_entry A", "harness_entry B"}));
  EXPECT_EQ(testing::endpoint_ids(sheet.nets[0]), (std::vector<std::string>{"harness_entry:WN:0", "harness_entry:WN:1"}));
  EXPECT_EQ(state.harness_entry_visits, 3u);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

using inter_sheet_aggregate::builder_parts::InterSheetAggregateModel;

// The port's own type comes first, followed by the types inferred for the same document and port.
// An inferred type that repeats the port's own, ignoring case, is left out, so "cable" adds
// nothing to "Cable". Inferred types are not compared with one another, so the two Power records
// both stay. Without a document identity no record applies.
TEST(TypedPortTypes, APortIsKnownByItsOwnTypeAndThoseTheProjectImposesOnIt) {
  Sheet sheet;
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "P", {pt(0, 0)}, "PA", "port:0", "Cable"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "Q", {pt(0, 9)}, "PB", "port:1"));
  InterSheetAggregateModel model;
  model.inferred_port_harness_types = {{"child", "port:0", "cable"},
                                       {"child", "port:0", "Power"},
                                       {"other", "port:0", "Audio"},
                                       {"child", "port:1", "Audio"},
                                       {"child", "port:0", "Power"}};
  struct Case {
    std::optional<std::string> document;
    const InterSheetAggregateModel* model;
    std::uint64_t item;
    std::vector<std::string> types;
  };
  const InterSheetAggregateModel empty;
  for (const Case& c : std::initializer_list<Case>{
           {std::nullopt, &model, 0, {"Cable"}},
           {"child", &empty, 0, {"Cable"}},  // a single sheet: the model has nothing for it
           {"child", &model, 0, {"Cable", "Power", "Power"}},
           {"child", &model, 1, {"Audio"}},
           {"other", &model, 1, {}},
       }) {
    AggregateCompileState state = sheet.state();
    state.document_identity = c.document;
    state.model = c.model;
    auto types = typed_port_types(state, c.item);
    ASSERT_TRUE(types) << types.error().structured();
    EXPECT_EQ(*types, c.types) << c.document.value_or("-") << c.item;
  }
}

// The local definitions and the requests are passed empty, so what expands comes from the project
// model. Port P has no type of its own: its inferred type "cable", the traced "CABLE" and the
// definition "Cable" are matched without regard to case.
TEST(TypedInterfaces, TheProjectTracesTypedPortsAndStandsInForTypedSheetEntries) {
  Sheet sheet;
  sheet.source.sheet = "child.SchDoc";
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "P", {pt(0, 0)}, "PA", "port:0"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::SheetEntry, "S", {pt(0, 50)}, "SE", "se:0", "Bus"));
  sheet.nets.push_back(testing::net("N", {testing::endpoint("sheet_entry", "s", "SE")}));
  InterSheetAggregateModel model;
  model.project_harness_definitions = {harness_type_definition("Cable", {leaf({"DATA"})})};
  model.inferred_port_harness_types = {{"child", "port:0", "cable"}};
  model.traced_typed_port_occurrences = {{"child", "port:0", "CABLE"}};
  model.fallback_sheet_entry_definitions.push_back({"child", "se:0", harness_type_definition("Bus", {leaf({"A"}), leaf({"B"})})});
  ConnectedHarnessContext context;
  ConnectedMemberContext members = members_of(context);
  AggregateCompileState state = sheet.state();
  state.document_identity = "child";
  state.model = &model;
  state.harness_stage_net_count = 1;
  const auto matched = match_typed_interfaces(state, sheet.nets, {}, {}, {}, members);
  ASSERT_TRUE(matched) << matched.error().structured();
  // The traced port expands with the project's definition; the represented sheet entry with the
  // fallback definition, its members shared under the entry's name.
  EXPECT_EQ(sheet.names(), (std::vector<std::string>{"N", "P_DATA", "S_A", "S_B"}));
  // The net list is N, P_DATA, S_A, S_B, so position 2 is the first member of the sheet entry. Its
  // endpoint id uses the source item's spelling S, although net N refers to that entry as "s".
  EXPECT_EQ(sheet.nets[2].endpoints[0].endpoint_id, "harness_entry:S.A");
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// With one port, the entries get their names from it and also its occurrence and a one-step path.
// With a second port of the same name and type apart from case, a provider is still chosen for the
// names, but the entries stay untyped, with no path.
TEST(HarnessEntries, TheOneTypedPortNamedLikeTheProviderTypesTheEntriesOfAHarnessWire) {
  for (const bool second_port : {false, true}) {
    Sheet sheet;
    sheet.source.sheet = "h.SchDoc";
    sheet.source.signal_harnesses.push_back(testing::line({pt(0, 0), pt(100, 0)}, "H1"));
    sheet.source.connectors.push_back({"CONN", "Cable", {entry("A", pt(10, -10)), entry("B", pt(10, -20))}, pt(0, 0)});
    sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "P", {pt(50, 0)}, "P1", "oP1", "Cable"));
    if (second_port) {
      sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "p", {pt(60, 0)}, "P2", "oP2", "cable"));
    }
    sheet.wire("WN", {pt(10, -10), pt(10, -20)});
    AggregateCompileState state = sheet.state();
    const auto result = run_harness_stage(sheet, state);
    ASSERT_TRUE(result) << result.error().structured();
    // The net is looked up by the first entry's own name, because the provider's name goes into
    // the endpoint names and not into the name of the net.
    const auto wire = sheet.find("A");
    ASSERT_TRUE(wire);
    const LocalNet& net = sheet.nets[*wire];
    // Of the two ports p orders first in natural order and provides; being two, neither types.
    const std::string provider = second_port ? "p" : "P";
    EXPECT_EQ(testing::endpoint_roles(net),
              (std::vector<std::string>{"harness_entry " + provider + ".A", "harness_entry " + provider + ".B"}));
    EXPECT_EQ(net.net_items[0].occurrence_id, second_port ? "" : "oP1");
    EXPECT_EQ(net.net_items[0].harness_entries_path,
              second_port ? std::vector<std::string>{} : std::vector<std::string>{"A"});
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
