/*
 * Drives the bus, bus entry, ordering and synthetic sheet entry stages, and the wire index they
 * share, on small sheets built in memory. A typical test fills a Sheet with geometry, items and
 * nets, sets limits on it if needed, takes a compile state from it, runs a stage that changes
 * sheet.nets in place, and compares names, endpoints and running counts. References into
 * sheet.nets have to be taken after the stage, since it may add nets and move them. The last tests
 * compare indexes made early and late, and with and without junctions.
 */
#include <gtest/gtest.h>

#include "design/internal/local_aggregate/compiler_parts/bus_carrier_order.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/compiler_test_support.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_aggregates.hpp"
#include "design/internal/local_aggregate/compiler_parts/synthetic_sheet_entries.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::label;
using testing::pt;
using testing::Sheet;

// One bus line from (0, 0) to (200, 0) with the given labels on it.
Sheet bus_with_labels(std::vector<std::pair<std::string, std::int64_t>> labels) {
  Sheet sheet;
  sheet.source.sheet = "bus.SchDoc";
  sheet.source.buses.push_back(testing::line({pt(0, 0), pt(200, 0)}, "BUS1"));
  // Ids are derived from the name: D[0..7] gets LD[0..7] and oD[0..7], and endpoint ids expected
  // further down are built from these. Item order follows the argument and not x, so a test can
  // choose which label is seen first.
  for (auto& [name, x] : labels) sheet.source.items.push_back(label(name, pt(x, 0), "L" + name, "o" + name));
  return sheet;
}

// Runs the stage with an empty port list and changes sheet.nets in place. Carriers, members and
// nets joined through bus entries can all be read from there afterwards, and the running counts
// from the state.
DesignResult<void> run_bus_stage(Sheet& sheet, AggregateCompileState& state) {
  const auto roles = sheet.roles();
  return compile_bus_entry_members(state, sheet.nets, roles, sheet.root_nets(), {});
}

// Each case checks which member nets exist, that nets with a range name are bound, and that D0 was
// reached by both labels. In the first case D[0..7] is seen first, D[0..3] then takes over the
// bus, and min(8, 4) leaves four positions, so D4 to D7 do not appear.
TEST(BusCarriers, TheDominantLabelNamesThePositionsOfEveryLabelOnItsBus) {
  struct Case {
    std::vector<std::pair<std::string, std::int64_t>> labels;
    bool power_ports_first;
    std::vector<std::string> members;
  };
  for (const Case& c : std::initializer_list<Case>{
           // D[0..3] is first in natural order wherever it stands: D[0..7] only joins its four.
           {{{"D[0..7]", 10}, {"D[0..3]", 20}}, false, {"D0", "D1", "D2", "D3"}},
           {{{"D[0..3]", 10}, {"D[0..7]", 20}}, false, {"D0", "D1", "D2", "D3"}},
           // With power ports taking priority no label dominates: each expands its own range.
           {{{"D[0..7]", 10}, {"D[0..3]", 20}}, true, {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"}},
       }) {
    Sheet sheet = bus_with_labels(c.labels);
    AggregateCompileState state = sheet.state(c.power_ports_first);
    ASSERT_TRUE(run_bus_stage(sheet, state));
    std::vector<std::string> members;
    for (const LocalNet& net : sheet.nets) {
      // A bracket in the name tells a carrier net from a member net, D[0..3] from D0.
      if (net.name.find('[') == std::string::npos) {
        members.push_back(net.name);
      } else {
        EXPECT_TRUE(net.bound) << net.name;
      }
    }
    // The order in which nets are made is not under test, so the names are sorted; byte order will
    // do with one-digit members.
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, c.members) << c.labels.front().first << c.power_ports_first;
    // Every member net holds both labels' member endpoints for the positions they share.
    const LocalNet& d0 = sheet.nets[*sheet.find("D0")];
    // Each label adds its pair of endpoints in item order. This also holds in the third case,
    // where the second label comes to the same D0 by its name and not by its position.
    EXPECT_EQ(testing::endpoint_roles(d0),
              (std::vector<std::string>{"bus_member " + c.labels[0].first, "net_label " + c.labels[0].first,
                                        "bus_member " + c.labels[1].first, "net_label " + c.labels[1].first}));
  }
}

// A comes before B in natural order, so A[7..0] dominates although it is the second item. Its
// range runs downwards, so position 0 is A7, and B0 joins that net instead of getting one of its
// own.
TEST(BusCarriers, AnotherLabelsMemberJoinsTheDominantMemberAtItsPosition) {
  Sheet sheet = bus_with_labels({{"B[0..7]", 10}, {"A[7..0]", 20}});
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(run_bus_stage(sheet, state));
  EXPECT_FALSE(sheet.find("B0"));
  const LocalNet& a7 = sheet.nets[*sheet.find("A7")];
  // Two endpoints per label, a bus_member and a net_label, with those of B first because B is the
  // first item.
  ASSERT_EQ(a7.endpoints.size(), 4u);
  EXPECT_EQ(a7.endpoints[0].endpoint_name, "B[0..7]");
  EXPECT_EQ(a7.net_items[0].member_index, 0u);
  // Aliases stand in the order the labels were expanded, not by dominance.
  EXPECT_EQ(a7.net_aliases, (std::vector<std::string>{"B[0..7]", "A[7..0]"}));
  // The naming record is the dominant member's, from the label that ranks as high and orders first.
  ASSERT_TRUE(a7.name_source);
  EXPECT_EQ(a7.name_source->name_source_raw, "A7");
  // The bus line has an id of its own, so that id is used and no bus-link text is generated.
  EXPECT_EQ(a7.name_source->name_source_link_id, "BUS1");
}

// The port sits at (50, 0) on the bus line or at (50, 50) clear of it. Off the bus,
// first_contact_root finds nothing and the item is passed over before expansion, so no net is left
// at all. On the bus there are four members and no net named P[0..3].
TEST(BusCarriers, APortRangeHasNoCarrierAndExpandsOnlyOnABus) {
  for (const bool on_bus : {true, false}) {
    Sheet sheet;
    sheet.source.buses.push_back(testing::line({pt(0, 0), pt(200, 0)}, "BUS1"));
    sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "P[0..3]",
                                               {on_bus ? pt(50, 0) : pt(50, 50)}, "PORT", "oP"));
    AggregateCompileState state = sheet.state();
    ASSERT_TRUE(run_bus_stage(sheet, state));
    const std::vector<std::string> expected =
        on_bus ? std::vector<std::string>{"P0", "P1", "P2", "P3"} : std::vector<std::string>{};
    EXPECT_EQ(sheet.names(), expected);
    // Off the bus the net list is empty, so nets[0] may be read only in this case.
    if (on_bus) {
      EXPECT_EQ(sheet.nets[0].aggregate_port_bus_member_names, (std::vector<std::string>{"P0"}));
    }
  }
}

// Both ends of a range count, so D[0..70000] has 70001 members against a ceiling of 65536. The
// stage has to fail with that limit error and not cut the range short.
TEST(BusCarriers, ARangeBeyondTheMemberCeilingEndsTheStage) {
  Sheet sheet = bus_with_labels({{"D[0..70000]", 10}});
  AggregateCompileState state = sheet.state();
  const auto result = run_bus_stage(sheet, state);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().structured(),
            limit_exceeded(kLocalAggregatePhase, "bus_members_per_expression", 70001, 65536).structured());
}

// Calls the formatter directly, so the sheet needs no bus. The cost is measured as a difference,
// which keeps the check independent of what the state had spent before.
TEST(BusCarriers, ABusWithoutLineIdentitiesIsNamedByItsRoot) {
  Sheet sheet;
  AggregateCompileState state = sheet.state();
  const std::uint64_t before = state.total_generated_string_bytes.used;
  auto link = bus_root_link_id(state, {10, 0, -5, 0});
  ASSERT_TRUE(link);
  EXPECT_EQ(*link, "bus-link:10:0:-5:0");
  // 12 fixed characters plus 2, 1, 2 and 1 for 10, 0, -5 and 0 make 18, so the charge is the exact
  // length of the text.
  EXPECT_EQ(state.total_generated_string_bytes.used - before, 18u);
}

// Expands member 0 with the prefix d beside an existing net D0. Find-or-create goes by exact case,
// so a second net appears at index 1. Seeding differs here: there a label d3 does match member D3.
TEST(BusMembers, FindOrCreateMatchesNamesExactlyAndChargesTheMemberName) {
  Sheet sheet;
  sheet.nets.push_back(testing::net("D0"));
  sheet.source.items.push_back(label("d[0..3]", pt(0, 0), "LD", "oLD"));
  AggregateCompileState state = sheet.state();
  const std::uint64_t before = state.total_generated_string_bytes.used;
  auto name = format_bus_member_name(state, "D", 10);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "D10");
  EXPECT_EQ(state.total_generated_string_bytes.used - before, 3u);

  const BusMemberRequest request{.carrier = &sheet.source.items[0], .prefix = "d", .source_sheet = "s"};
  auto net = expand_bus_member(state, sheet.nets, request, 0, 0, BusMemberSelector::find_or_create());
  ASSERT_TRUE(net) << net.error().structured();
  EXPECT_EQ(*net, 1u);  // d0 is not D0
  EXPECT_EQ(sheet.nets[1].name, "d0");
  EXPECT_TRUE(sheet.nets[1].aggregate_member);
  // Find-or-create charges the expansion by itself; the test makes no charge of its own.
  EXPECT_EQ(state.total_bus_member_expansions.used, 1u);
  // The same member again lands on the net it made.
  auto again = expand_bus_member(state, sheet.nets, request, 0, 0, BusMemberSelector::find_or_create());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, 1u);
  // One expansion already gives two endpoints, a bus_member and a net_label. The repeat adds
  // neither of them again.
  EXPECT_EQ(sheet.nets[1].endpoints.size(), 2u);
}

// Both nets reach the bus in the same way, through an entry from (x, 0) on the line to (x + 10,
// 10), where their wire starts. Only the name can set them apart: 3 lies within D[0..7] and 9 does
// not.
TEST(BusEntryMembers, ANetNamedLikeAMemberOfTheBusJoinsIt) {
  Sheet sheet = bus_with_labels({{"D[0..7]", 10}});
  for (const char* name : {"D3", "D9"}) {
    const std::int64_t x = name[1] == '3' ? 100 : 150;
    sheet.nets.push_back(testing::net(name, {testing::endpoint("net_label", name, std::string("E") + name)}));
    // The last argument is the index of the net that carries the wire, here the one just pushed.
    // It ties the entry's far end to that net.
    sheet.wire(std::string("W") + name, {pt(x + 10, 10), pt(x + 10, 50)}, sheet.nets.size() - 1);
    sheet.source.bus_entries.push_back({"", pt(x, 0), pt(x + 10, 10)});
  }
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(run_bus_stage(sheet, state));
  const LocalNet& d3 = sheet.nets[0];
  EXPECT_TRUE(d3.aggregate_member);
  EXPECT_EQ(d3.net_aliases, (std::vector<std::string>{"D[0..7]"}));
  // The added endpoint goes last and carries the id of the bus label, LD[0..7], not one taken from
  // the wire.
  EXPECT_EQ(testing::endpoint_ids(d3).back(), "bus_entry_member:LD[0..7]");
  const LocalNet& d9 = sheet.nets[1];
  EXPECT_FALSE(d9.aggregate_member);
  EXPECT_TRUE(d9.net_aliases.empty());
  // D9 keeps just the label endpoint it was made with.
  EXPECT_EQ(d9.endpoints.size(), 1u);
}

// An alias that no net is named after moves nothing. The alias d[0..7] finds D[0..7] despite the
// case, and both nets of that name move. In the chain A lists X[0..1], which in turn lists
// Y[0..1], so the order becomes Y, X, A.
TEST(BusCarrierOrder, ABusNetMovesBeforeTheFirstNetThatListsItsName) {
  struct Case {
    std::vector<std::pair<std::string, std::vector<std::string>>> nets;
    std::vector<std::string> order;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{{"A", {"D[0..7]"}}, {"B", {}}, {"C", {}}}, {"A", "B", "C"}},
           {{{"A", {"d[0..7]"}}, {"B", {}}, {"D[0..7]", {}}, {"D[0..7]", {}}}, {"D[0..7]", "D[0..7]", "A", "B"}},
           {{{"A", {"X[0..1]"}}, {"X[0..1]", {"Y[0..1]"}}, {"Y[0..1]", {}}}, {"Y[0..1]", "X[0..1]", "A"}},
       }) {
    Sheet sheet;
    for (const auto& [name, aliases] : c.nets) {
      sheet.nets.push_back(testing::net(name));
      sheet.nets.back().net_aliases = aliases;
      // The position in the list keeps identities apart where names are equal: the two D[0..7]
      // nets become D[0..7]3 and D[0..7]4.
      sheet.nets.back().identity = name + std::to_string(sheet.nets.size());
    }
    AggregateCompileState state = sheet.state();
    ASSERT_TRUE(order_bus_carriers(state, sheet.nets));
    EXPECT_EQ(sheet.names(), c.order);
  }
  // The two D[0..7] of the second case keep their order: C, then D.
  Sheet sheet;
  // Identities C and D share the name D[0..7], while A and B are named by their identity. Names
  // alone could not show whether C and D had changed places, so the result is read by identity.
  for (const char* identity : {"A", "B", "C", "D"}) {
    sheet.nets.push_back(testing::net(identity[0] < 'C' ? identity : "D[0..7]"));
    sheet.nets.back().identity = identity;
  }
  sheet.nets[0].net_aliases = {"D[0..7]"};
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(order_bus_carriers(state, sheet.nets));
  std::vector<std::string> identities;
  for (const LocalNet& n : sheet.nets) identities.push_back(n.identity);
  EXPECT_EQ(identities, (std::vector<std::string>{"C", "D", "A", "B"}));
}

// Sheet entries on wires that no net carries.
Sheet sheet_entries_on_wires(std::vector<std::string> wires) {
  // Each wire runs from (0, y) to (100, y) with a sheet entry on both ends. The next wire lies 50
  // higher, so the groups do not touch. No net index is given to wire(), which leaves the wires
  // without a net.
  Sheet sheet;
  sheet.source.sheet = "top.SchDoc";
  std::int64_t y = 0;
  for (const std::string& wire : wires) {
    sheet.wire(wire, {pt(0, y), pt(100, y)});
    for (const std::int64_t x : {0, 100}) {
      // Names keep y and x apart with an underscore but ids do not: the entry at x = 0, y = 50 is
      // E50_0 with the id SE500.
      AggregateItem entry = testing::item(AggregateItemKind::SheetEntry, "E" + std::to_string(y) + "_" +
                                          std::to_string(x), {pt(x, y)}, "SE" + std::to_string(y) + std::to_string(x),
                                          "oSE" + std::to_string(y) + std::to_string(x));
      entry.authored_parent = "SYM";
      entry.parent_document_name = "child.SchDoc";
      sheet.source.items.push_back(std::move(entry));
    }
    y += 50;
  }
  return sheet;
}

// W2 lies at y = 0 and W10 at y = 50. In byte order '1' comes before '2', so the group of W10
// becomes net 0 although W2 was added first, and each net takes the name of the entry at x = 0.
TEST(SyntheticSheetEntries, EntriesJoinedOnlyByWiresGetANetPerWireGroup) {
  Sheet sheet = sheet_entries_on_wires({"W2", "W10"});
  AggregateCompileState state = sheet.state();
  ASSERT_TRUE(append_synthetic_sheet_entry_wires(state, sheet.nets, sheet.root_nets()));
  ASSERT_EQ(sheet.nets.size(), 2u);
  // By wire name in byte order: W10 first.
  EXPECT_EQ(sheet.names(), (std::vector<std::string>{"E50_0", "E0_0"}));
  EXPECT_EQ(testing::endpoint_ids(sheet.nets[0]), (std::vector<std::string>{"sheet_entry:W10:0", "sheet_entry:W10:1"}));
  EXPECT_EQ(sheet.nets[0].endpoints[0].endpoint_object_id, "SE500");
  EXPECT_TRUE(sheet.nets[0].net_items[0].occurrence_id.empty());
  // Each synthetic net has an identity of its own.
  EXPECT_NE(sheet.nets[0].identity, sheet.nets[1].identity);
  // Synthetic nets count against the same running totals as others: two nets, and four endpoints
  // from two entries on each wire.
  EXPECT_EQ(state.compiled_nets.used, 2u);
  EXPECT_EQ(state.endpoints.used, 4u);
}

// Each of the three sheets has one wire and a different reason to get no synthetic net: the wire
// already belongs to net 0, only one entry is left on it, or one of its entries is already an
// endpoint of net M.
TEST(SyntheticSheetEntries, EntriesAlreadyOnANetOrAloneGetNone) {
  Sheet carried = sheet_entries_on_wires({"W1"});
  carried.nets.push_back(testing::net("N"));
  carried.wire_nets[0] = 0;
  Sheet alone = sheet_entries_on_wires({"W1"});
  alone.source.items.pop_back();
  Sheet represented = sheet_entries_on_wires({"W1"});
  // E0_0 with the id SE00 is the entry at (0, 0). The entry at (100, 0) is on no net, so a single
  // represented entry is enough to hold the whole group back.
  represented.nets.push_back(testing::net("M", {testing::endpoint("sheet_entry", "E0_0", "SE00", "")}));
  for (Sheet* sheet : {&carried, &alone, &represented}) {
    const std::size_t before = sheet->nets.size();
    AggregateCompileState state = sheet->state();
    ASSERT_TRUE(append_synthetic_sheet_entry_wires(state, sheet->nets, sheet->root_nets()));
    EXPECT_EQ(sheet->nets.size(), before);
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::pt;

std::vector<local_scalar::PortSegment> port_at(ConnectivityPoint start, ConnectivityPoint end) {
  return {{{start, end}, 0}};
}

// The index kept for one port list serves every stage that asks with that list, each finding
// the candidate count the build left, as an index of its own would have; another list gets an
// index of its own, equal to one built from scratch.
TEST(WireIndexWithPorts, KeptPerPortListAndChargedAsBuiltOnEveryTake) {
  testing::Sheet sheet;
  // W1 and W2 meet at (10, 0), and W3 stands apart from x = 30 on. The first port list bridges
  // (10, 10) and (30, 0) and so joins all three; the second only extends W3 from (40, 0) to (50,
  // 0).
  sheet.wire("W1", {pt(0, 0), pt(10, 0)});
  sheet.wire("W2", {pt(10, 0), pt(10, 10)});
  sheet.wire("W3", {pt(30, 0), pt(40, 0)});
  AggregateCompileState state = sheet.state();
  const std::vector<local_scalar::PortSegment> ports = port_at(pt(10, 10), pt(30, 0));
  const std::vector<local_scalar::PortSegment> other = port_at(pt(40, 0), pt(50, 0));

  auto first = wire_index_with_ports(state, ports, "test_ports");
  ASSERT_TRUE(first.has_value()) << first.error().structured();
  // Saved as a number before any query, because the second take returns the same object and its
  // live count cannot serve as the reference.
  const std::uint64_t built = (*first)->index.candidate_tests.used;
  auto matches = connectivity::find_endpoint_matches((*first)->index, pt(10, 0), state.tolerance);
  ASSERT_TRUE(matches.has_value());
  // Makes sure the query really raised the count; otherwise the check that it is back at the built
  // value would prove nothing.
  ASSERT_GT((*first)->index.candidate_tests.used, built);

  auto again = wire_index_with_ports(state, ports, "test_ports");
  ASSERT_TRUE(again.has_value());
  // Compares pointers: the second take must hand out the very same index and not an equal copy.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ((*again)->index.candidate_tests.used, built);
  // The port joins W2 to W3 in the kept index too.
  EXPECT_EQ((*again)->union_find.ensure_key(pt(0, 0)).value(), (*again)->union_find.ensure_key(pt(40, 0)).value());

  auto elsewhere = wire_index_with_ports(state, other, "test_ports");
  ASSERT_TRUE(elsewhere.has_value());
  const std::vector<connectivity::WireSegment> segments = {other[0].segment};
  // The reference is built from the same wire lines and the other list's segment, with the state's
  // own tolerance, cell size and limits, so points and counts can be compared one to one.
  auto fresh = connectivity::build_connectivity_index(*state.wire_lines("test_ports"), segments, {}, state.tolerance,
                                                      state.cell_size, state.limits);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ((*elsewhere)->index.points, fresh->index.points);
  EXPECT_EQ((*elsewhere)->index.candidate_tests.used, fresh->index.candidate_tests.used);
  EXPECT_NE((*elsewhere)->union_find.ensure_key(pt(0, 0)).value(),
            (*elsewhere)->union_find.ensure_key(pt(40, 0)).value());
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// A bus D[0..7] and labelled wires reaching it through bus entries.
Sheet seeded_bus(std::vector<std::pair<std::string, std::string>> wires) {
  // Wires stand 30 apart from x = 40, each tied to the bus by an entry. Nets are called n0, n1 and
  // so on, so a name that may match a member sits only in the endpoint. The bus ends at x = 200,
  // so six wires fit, the last entry at 190.
  Sheet sheet = bus_with_labels({{"D[0..7]", 10}});
  std::int64_t x = 40;
  for (const auto& [label_name, role] : wires) {
    sheet.nets.push_back(testing::net("n" + std::to_string(sheet.nets.size()),
                                      {testing::endpoint(role, label_name, "E" + std::to_string(x))}));
    sheet.wire("W" + std::to_string(x), {pt(x + 10, 10), pt(x + 10, 50)}, sheet.nets.size() - 1);
    sheet.source.bus_entries.push_back({"", pt(x, 0), pt(x + 10, 10)});
    x += 30;
  }
  return sheet;
}

TEST(BusSeeds, APlainLabelReachingTheBusPlacesItsMemberOnItsNet) {
  {
    // d3 differs from D3 by case and is matched all the same. Slot 3 is then filled before
    // expansion, and the label's fourth member lands on net 0.
    Sheet sheet = seeded_bus({{"d3", "net_label"}});
    AggregateCompileState state = sheet.state();
    ASSERT_TRUE(run_bus_stage(sheet, state));
    EXPECT_FALSE(sheet.find("D3"));  // position 3 went to the labelled net
    EXPECT_EQ(sheet.nets[0].net_aliases, (std::vector<std::string>{"D[0..7]"}));
    // Endpoint 0 is the label the net came with; expansion put the bus_member behind it.
    EXPECT_EQ(sheet.nets[0].endpoints[1].endpoint_role, "bus_member");
  }
  // Two nets claiming one position, or a net with a REPEAT sheet entry: the bus takes no seed.
  for (const auto& wires : {std::vector<std::pair<std::string, std::string>>{{"D3", "net_label"}, {"d3", "net_label"}},
                            std::vector<std::pair<std::string, std::string>>{{"REPEAT(D3)", "sheet_entry"}}}) {
    // In the first case both nets claim position 3 and neither is chosen, so slot 3 stays empty
    // and expansion makes a net of its own named D3, which find then returns.
    Sheet sheet = seeded_bus(wires);
    for (LocalNet& net : sheet.nets) net.name = "x" + net.name;
    AggregateCompileState state = sheet.state();
    ASSERT_TRUE(run_bus_stage(sheet, state));
    EXPECT_TRUE(sheet.find("D3")) << wires.front().first;
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// The second item finds the carrier of the first by name. Both descriptions have a range text, so
// rank decides, and the label's 11 beats the power port's 7: with the label first the port fails
// to replace it, and with the port first the label takes over.
TEST(BusCarriers, ALabelAndAPowerPortOfOneNameShareACarrierAndTheLabelDescribesIt) {
  for (const bool label_first : {true, false}) {
    Sheet sheet;
    sheet.source.buses.push_back(testing::line({pt(0, 0), pt(200, 0)}, "BUS1"));
    AggregateItem power = testing::item(AggregateItemKind::PowerPort, "D[0..7]", {pt(30, 0)}, "PWR", "oPWR");
    AggregateItem name = label("D[0..7]", pt(60, 0), "LBL", "oLBL");
    if (label_first) {
      sheet.source.items = {name, power};
    } else {
      sheet.source.items = {power, name};
    }
    AggregateCompileState state = sheet.state();
    ASSERT_TRUE(run_bus_stage(sheet, state));
    const auto carrier = sheet.find("D[0..7]");
    ASSERT_TRUE(carrier);
    const LocalNet& net = sheet.nets[*carrier];
    EXPECT_EQ(testing::endpoint_roles(net), label_first
                                                ? (std::vector<std::string>{"net_label D[0..7]", "power_port D[0..7]"})
                                                : (std::vector<std::string>{"power_port D[0..7]", "net_label D[0..7]"}));
    ASSERT_TRUE(net.bus_connection);
    EXPECT_EQ(net.bus_connection->rank, 11);
    // The label's index in the item list, which depends on the order and so shows that the
    // description came from the label.
    EXPECT_EQ(net.bus_connection->item, label_first ? 0u : 1u);
    // Two items were given a carrier, though it is the same net.
    EXPECT_EQ(state.bus_carrier_sequence, 2u);
    EXPECT_EQ(state.power_port_bus_carriers, 1u);
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

// Two ports whose names differ only by case are each expanded twice into net 0. The ceiling is 1,
// so these four expansions could not pass if existing() counted against it.
TEST(BusMembers, PortMembersAreListedOnceAndOnlyFindOrCreateCountsAgainstItsCeiling) {
  Sheet sheet;
  sheet.nets.push_back(testing::net("N"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "D[0..3]", {pt(0, 0)}, "PA", "oPA"));
  sheet.source.items.push_back(testing::item(AggregateItemKind::Port, "d[0..3]", {pt(9, 0)}, "PB", "oPB"));
  sheet.limits.total_bus_member_expansions = 1;
  AggregateCompileState state = sheet.state();
  for (std::uint64_t port = 0; port < 2; ++port) {
    const BusMemberRequest request{.carrier = &sheet.source.items[port],
                                   .prefix = port == 0 ? "D" : "d",
                                   .source_sheet = "s",
                                   .position = port};
    for (int twice = 0; twice < 2; ++twice) {
      auto net = expand_bus_member(state, sheet.nets, request, 0, 0, BusMemberSelector::existing(0));
      ASSERT_TRUE(net) << net.error().structured();
    }
  }
  const LocalNet& net = sheet.nets[0];
  // The list ignores case, so d0 is not added beside D0, and the repeated expansions add nothing
  // either.
  EXPECT_EQ(net.aggregate_port_bus_member_names, (std::vector<std::string>{"D0"}));
  EXPECT_EQ(testing::endpoint_ids(net), (std::vector<std::string>{"bus_member:PA", "port:PA", "bus_member:PB", "port:PB"}));
  ASSERT_TRUE(net.name_source);
  EXPECT_TRUE(net.name_source->fixed_name);  // port names do not name nets by default
  // Of equal ranks the name first in natural order names the net: a case difference breaks the tie.
  EXPECT_EQ(net.name_source->name_source_raw, "d0");
  EXPECT_EQ(net.name_source->source_kind, 5);
  EXPECT_EQ(state.total_bus_member_expansions.used, 0u);

  const BusMemberRequest request{.carrier = &sheet.source.items[0], .prefix = "D", .source_sheet = "s"};
  // This call uses up the ceiling of 1. The next find-or-create would bring the count to 2 and is
  // refused, while existing() still works after that.
  ASSERT_TRUE(expand_bus_member(state, sheet.nets, request, 1, 1, BusMemberSelector::find_or_create()));
  const auto beyond = expand_bus_member(state, sheet.nets, request, 2, 2, BusMemberSelector::find_or_create());
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().structured(),
            limit_exceeded(kLocalAggregatePhase, "total_bus_member_expansions", 2, 1).structured());
  EXPECT_TRUE(expand_bus_member(state, sheet.nets, request, 3, 3, BusMemberSelector::existing(0)));
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

TEST(BusCarriers, TheWholeExpansionOfDominatedBusesIsCheckedBeforeAnyMember) {
  Sheet sheet = bus_with_labels({{"D[0..7]", 10}, {"D[0..3]", 20}});
  sheet.limits.total_bus_member_expansions = 7;  // 4 + 4 positions are walked
  AggregateCompileState state = sheet.state();
  const auto result = run_bus_stage(sheet, state);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().structured(),
            limit_exceeded(kLocalAggregatePhase, "total_bus_member_expansions", 8, 7).structured());
  // Not even the carriers D[0..7] and D[0..3] exist, because the forecast runs ahead of the loop
  // that makes them. The forecast reads the expansion count without charging it, so the count is
  // still 0.
  EXPECT_TRUE(sheet.nets.empty());
  EXPECT_EQ(state.total_bus_member_expansions.used, 0u);
}


// The naming ranks of a bus name and of a scalar name of each item kind under the options that
// move them: a bus name always ranks just above the scalar name of its kind.
TEST(NameRanks, FollowTheItemKindAndTheNamingOptions) {
  // With power_first, labels drop from 10 to 8 and power ports rise from 6 to 10, so a bus label
  // at 9 stays below a plain power port. Ports rank 4 once port names are allowed, 0 when only
  // entry names are allowed and 2 with neither. Sheet entries reach 2 only when entry names are
  // allowed and port names are not.
  struct Case {
    AggregateItemKind kind;
    bool power_first;
    bool port_names;
    bool entry_names;
    std::int64_t scalar;
    std::int64_t bus;
  };
  using K = AggregateItemKind;
  for (const Case& c : std::initializer_list<Case>{{K::NetLabel, false, false, false, 10, 11},
                                                   {K::NetLabel, true, false, false, 8, 9},
                                                   {K::PowerPort, false, false, false, 6, 7},
                                                   {K::PowerPort, true, false, false, 10, 11},
                                                   {K::Port, false, true, false, 4, 5},
                                                   {K::Port, false, true, true, 4, 5},
                                                   {K::Port, false, false, true, 0, 1},
                                                   {K::Port, false, false, false, 2, 3},
                                                   {K::SheetEntry, false, false, true, 2, 3},
                                                   {K::SheetEntry, false, true, true, 0, 1},
                                                   {K::SheetEntry, false, false, false, 0, 1}}) {
    // A state with default limits and no sheet will do, since the ranks asked for here vary with
    // the kind and the three options set below.
    AggregateCompileState state{project::DesignLimits{}};
    state.power_port_names_take_priority = c.power_first;
    state.allow_port_net_names = c.port_names;
    state.allow_sheet_entry_net_names = c.entry_names;
    const auto what = ::testing::Message() << static_cast<int>(c.kind) << " power " << c.power_first << " port "
                                            << c.port_names << " entry " << c.entry_names;
    EXPECT_EQ(scalar_name_rank(state, c.kind), c.scalar) << what;
    EXPECT_EQ(bus_name_rank(state, c.kind), c.bus) << what;
  }
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate

namespace norvex::design::internal::local_aggregate {
namespace {

using testing::pt;
using testing::Sheet;

// What the bus and harness stages leave that the index of the wires with the ports could change:
// each net's name, aliases and endpoints, the state's running counts and, after each stage, the
// index's candidate count when the index has been made.
struct StagesOutcome {
  // One row per net in net order: the name, then aliases marked with ~, then endpoint ids. A
  // single comparison thus covers order and content.
  std::vector<std::string> nets;
  std::uint64_t cross_references = 0;
  std::uint64_t name_tests = 0;
  std::uint64_t generated_bytes = 0;
  // Empty means the index had not been made by the end of that stage, which is not the same as a
  // count of 0.
  std::optional<std::uint64_t> tests_after_bus;
  std::optional<std::uint64_t> tests_after_harness;
};

// The port runs from x = 300 to 360, clear of the three sheets' lines, which go no further than x
// = 200. It joins nothing, yet the port list is not empty.
const std::vector<local_scalar::PortSegment> kStagePorts = {{{pt(300, 50), pt(360, 50)}, 0}};

// The sheet is taken by value, so the early and the late run start from the same nets. The flag is
// true for the run that may put off making the index.
StagesOutcome run_bus_and_harness_stages(Sheet sheet, bool ports_indexed_by_scalar_compile) {
  AggregateCompileState state = sheet.state();
  state.ports_indexed_by_scalar_compile = ports_indexed_by_scalar_compile;
  const auto roles = sheet.roles();
  const RootNets roots = sheet.root_nets();
  StagesOutcome out;
  const auto tests = [&]() -> std::optional<std::uint64_t> {
    if (!state.wire_port_index) return std::nullopt;
    return state.wire_port_index->build.index.candidate_tests.used;
  };
  const auto bus = compile_bus_entry_members(state, sheet.nets, roles, roots, kStagePorts);
  // The ASSERT macros need a function that returns void, so a failure is recorded with EXPECT and
  // the run goes on.
  EXPECT_TRUE(bus) << bus.error().structured();
  out.tests_after_bus = tests();
  const auto harness = compile_local_aggregates(state, sheet.nets, roles, roots, kStagePorts, {});
  EXPECT_TRUE(harness) << harness.error().structured();
  out.tests_after_harness = tests();
  for (const LocalNet& net : sheet.nets) {
    std::string row = net.name;
    for (const std::string& alias : net.net_aliases) row += " ~" + alias;
    for (const std::string& id : testing::endpoint_ids(net)) row += " " + id;
    out.nets.push_back(std::move(row));
  }
  out.cross_references = state.total_cross_references.used;
  out.name_tests = state.name_resolution_candidate_tests.used;
  out.generated_bytes = state.total_generated_string_bytes.used;
  return out;
}

// Made only when a stage first asks of it, the index of the wires with the ports leaves the
// nets and the running counts as an index made when the bus stage began, and the stage that
// asks is charged the same candidates on top of the count as built; a sheet whose stages never
// ask never makes it.
TEST(StageWireIndex, MadeWhenFirstAskedAndChargedAsWhenMadeAtTheStart) {
  Sheet plain;
  plain.nets.push_back(testing::net("A", {testing::endpoint("net_label", "A", "LA")}));
  plain.wire("WA", {pt(0, 0), pt(100, 0)}, 0);

  // D3's wire meets the bus D[0..7] through a bus entry: the bus stage asks.
  Sheet bus = bus_with_labels({{"D[0..7]", 10}});
  bus.nets.push_back(testing::net("D3", {testing::endpoint("net_label", "D3", "ED3")}));
  bus.wire("WD3", {pt(110, 10), pt(110, 50)}, 0);
  bus.source.bus_entries.push_back({"", pt(100, 0), pt(110, 10)});

  // A connector entry on the end of a wire: the harness stage asks.
  Sheet harness;
  harness.source.sheet = "h.SchDoc";
  harness.source.signal_harnesses.push_back(testing::line({pt(0, 0), pt(100, 0)}, "H1"));
  harness.source.connectors.push_back({"CONN", "", {{"SIG", "", "", pt(0, -10)}}, pt(0, 0)});
  harness.nets.push_back(testing::net("N", {}, {"W1"}));
  harness.wire("W1", {pt(0, -10), pt(0, -50)}, 0);

  enum class Asks { Neither, Bus, Harness };
  struct Case {
    const char* name;
    const Sheet* sheet;
    Asks asks;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain", &plain, Asks::Neither}, {"bus", &bus, Asks::Bus}, {"harness", &harness, Asks::Harness}}) {
    // The run with the flag false is the baseline: its index must be there after both stages in
    // each case, which is asserted below.
    const StagesOutcome eager = run_bus_and_harness_stages(*c.sheet, false);
    const StagesOutcome lazy = run_bus_and_harness_stages(*c.sheet, true);
    EXPECT_EQ(lazy.nets, eager.nets) << c.name;
    EXPECT_EQ(lazy.cross_references, eager.cross_references) << c.name;
    EXPECT_EQ(lazy.name_tests, eager.name_tests) << c.name;
    EXPECT_EQ(lazy.generated_bytes, eager.generated_bytes) << c.name;
    ASSERT_TRUE(eager.tests_after_bus.has_value() && eager.tests_after_harness.has_value()) << c.name;
    // Late making shows as absence: in the harness case the index is still missing after the bus
    // stage, and in the plain case after both.
    EXPECT_EQ(lazy.tests_after_bus.has_value(), c.asks == Asks::Bus) << c.name;
    EXPECT_EQ(lazy.tests_after_harness.has_value(), c.asks != Asks::Neither) << c.name;
    if (c.asks == Asks::Neither) continue;
    // Picks the count at the end of the stage that asked, since in the harness case there is none
    // after the bus stage.
    const std::optional<std::uint64_t> lazy_tests =
        c.asks == Asks::Bus ? lazy.tests_after_bus : lazy.tests_after_harness;
    const std::optional<std::uint64_t> eager_tests =
        c.asks == Asks::Bus ? eager.tests_after_bus : eager.tests_after_harness;
    EXPECT_EQ(lazy_tests, eager_tests) << c.name;
    // The stage's questions were charged on top of the count as built.
    const std::vector<connectivity::WireSegment> segments = {kStagePorts[0].segment};
    auto built = connectivity::build_connectivity_index(connectivity_wires(c.sheet->source.wires, "test").value(),
                                                        segments, {}, 0, 100, c.sheet->limits);
    ASSERT_TRUE(built.has_value());
    // value_or(0) turns a missing count into a failure, as 0 cannot be greater than an unsigned
    // count.
    EXPECT_GT(lazy_tests.value_or(0), built->index.candidate_tests.used) << c.name;
  }
}

// The ground on which a stage may make the index of the wires with the ports late: that index
// is the scalar compile's index of the same rows without its junctions, and the index of the
// wires alone is its first rows. Whatever the ceilings, wherever the scalar index got through
// the other two get through, having counted no more candidates.
TEST(StageWireIndex, TheScalarRowsWithoutJunctionsMeetNoCeilingTheScalarIndexDidNotMeet) {
  // W1 and W2 share the corner (100, 0), W3 crosses W1 at (50, 0) with no end there, and W4 bends
  // at (150, 100). The junctions lie on these three points, and the ports start at the end of W4
  // and at the start of W1.
  const std::vector<connectivity::ConnectivityWire> wires = {
      {{pt(0, 0), pt(100, 0)}, "W1"}, {{pt(100, 0), pt(100, 100)}, "W2"}, {{pt(50, -50), pt(50, 50)}, "W3"},
      {{pt(100, 100), pt(150, 100), pt(150, 150)}, "W4"}};
  const std::vector<connectivity::WireSegment> ports = {{pt(150, 150), pt(250, 150)}, {pt(0, 0), pt(0, 80)}};
  const std::vector<ConnectivityPoint> junctions = {pt(50, 0), pt(100, 0), pt(150, 100)};
  std::uint64_t scalar_refused = 0;
  std::uint64_t scalar_passed = 0;
  // Two tolerances, five item ceilings and 121 test ceilings give 1210 combinations.
  for (const std::int64_t tolerance : {std::int64_t{0}, std::int64_t{20000}}) {
    for (const std::uint64_t items : {8u, 9u, 12u, 13u, 100u}) {
      for (std::uint64_t ceiling = 0; ceiling <= 120; ++ceiling) {
        project::DesignLimits limits;
        limits.geometric_candidate_tests = ceiling;
        limits.net_items = items;
        auto scalar = connectivity::build_connectivity_index(wires, ports, junctions, tolerance, 100, limits);
        // Where the scalar build itself is refused, nothing is claimed about the other two, so the
        // combination is only counted.
        if (!scalar) {
          ++scalar_refused;
          continue;
        }
        ++scalar_passed;
        auto with_ports = connectivity::build_connectivity_index(wires, ports, {}, tolerance, 100, limits);
        ASSERT_TRUE(with_ports.has_value()) << tolerance << " " << items << " " << ceiling;
        // The counts must not fall from wires alone to wires with ports to the full scalar rows.
        // This ordering is why the smaller builds cannot meet a test ceiling that the scalar build
        // stayed under.
        EXPECT_LE(with_ports->index.candidate_tests.used, scalar->index.candidate_tests.used) << ceiling;
        auto wires_only = connectivity::build_connectivity_index(wires, {}, {}, tolerance, 100, limits);
        ASSERT_TRUE(wires_only.has_value()) << tolerance << " " << items << " " << ceiling;
        EXPECT_LE(wires_only->index.candidate_tests.used, with_ports->index.candidate_tests.used) << ceiling;
      }
    }
  }
  // The ceilings reach both sides of the scalar index's refusals.
  EXPECT_GT(scalar_refused, 0u);
  // Without a pass the checks inside the loop would not have run at all.
  EXPECT_GT(scalar_passed, 0u);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
