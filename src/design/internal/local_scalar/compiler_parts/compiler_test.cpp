/*
 * Compiles small sheets built in memory and compares the nets, the removed rows or the error text
 * with exact expectations. Many tests flatten the result to strings through describe, so one
 * comparison covers names, terminals, endpoints and aliases together with their order. The compile
 * helper unwraps a result that should succeed, while the tests of refused sheets call
 * compile_local_scalar_nets themselves to read the error. The last test leaves the compile out and
 * runs the ordering step alone on nets made by hand.
 */
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_scalar/compiler_parts/local_nets.hpp"
#include "design/internal/local_scalar/compiler_parts/managed_order.hpp"
#include "design/internal/local_scalar/sources_test_support.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using testing::at;
using testing::SheetBuilder;

// An empty list gives an empty text, which is why describe prints "[]" for a net without terminals
// or aliases.
std::string join(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : ",") + text;
  return out;
}

// One line per net: its name, its terminals as designator.pin, its endpoint ids, its aliases.
std::vector<std::string> describe(const LocalScalarResult& result) {
  // Nothing is sorted here: nets, terminals, endpoints and aliases print in the order the result
  // holds them, so a change of order fails a test just as a change of content does.
  std::vector<std::string> lines;
  for (const LocalNet& net : result.grouping.ordered_local_nets) {
    std::vector<std::string> terminals;
    for (const LocalTerminal& t : net.terminals) terminals.push_back(t.terminal_designator + "." + t.terminal_pin);
    std::vector<std::string> endpoints;
    for (const LocalEndpoint& e : net.endpoints) endpoints.push_back(e.endpoint_id);
    lines.push_back(net.name + " [" + join(terminals) + "] [" + join(endpoints) + "] [" + join(net.net_aliases) + "]");
  }
  return lines;
}

// On failure this records the error text and still returns an empty result, so the calling test
// keeps running. A test that then indexes a net should first assert how many there are. The
// streamed message is evaluated only when the expectation fails, so error() is not asked of a good
// result.
LocalScalarResult compile(const SheetBuilder& sheet, LocalScalarOptions options = {},
                          const project::DesignLimits& limits = {}) {
  auto result = compile_local_scalar_nets(sheet.sources, options, limits);
  EXPECT_TRUE(result) << result.error().structured();
  return result ? std::move(*result) : LocalScalarResult{};
}

// The two wires do not touch. They become one net because the labels "CLK" and "clk" match without
// regard to case. The spelling "clk" becomes the name and the other is kept as an alias. R1.2 is
// listed ahead of U1.1 although U1's pin was added first.
TEST(LocalScalarCompile, LabelsOfOneNameJoinAndTheNaturalFirstNamesTheNet) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  const auto r1 = sheet.component("R1");
  sheet.pin(u1, "1", at(0, 0));
  sheet.pin(r1, "2", at(100, 0));
  sheet.pin(u1, "2", at(0, 100));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.wire({at(0, 100), at(100, 100)}, "W2");
  sheet.item(NamedItemKind::NetLabel, "CLK", at(50, 0), "L1");
  sheet.item(NamedItemKind::NetLabel, "clk", at(50, 100), "L2");
  const LocalScalarResult result = compile(sheet);
  EXPECT_EQ(
      describe(result),
      (std::vector<std::string>{"clk [R1.2,U1.1,U1.2] [pin:R1:2,pin:U1:1,pin:U1:2,net_label:L1,net_label:L2] [CLK]"}));
  const LocalNet& net = result.grouping.ordered_local_nets[0];
  EXPECT_EQ(net.identity, "local-000000000000");
  EXPECT_EQ(net.wire_uids, (std::vector<std::string>{"W1", "W2"}));
  EXPECT_EQ(net.documents, (std::vector<std::string>{"sheet.SchDoc"}));
  EXPECT_EQ(net.name_source->source_kind, 2);
  // Five is also the number of endpoints above: three pins and two labels.
  EXPECT_EQ(net.connectivity_count, 5u);
  // One entry for each wire in the order of the sheet. Both hold 0 because W1 and W2 ended up in
  // the same net.
  EXPECT_EQ(result.grouping.wire_net_indices, (std::vector<std::optional<std::uint64_t>>{0, 0}));
}

// The automatic name comes from the natural first pin of the net: U1.3 goes before U10.1 although
// U10 was added first, which gives NetU1_3. The two labels on no wire still make a net of their
// own without pins. LX2 at x 200 is listed ahead of LX1 at x 300 and gives its spelling, and here
// the other spelling is not kept as an alias.
TEST(LocalScalarCompile, AutomaticNamesFloatingLabelsAndSinglePins) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  const auto u10 = sheet.component("U10");
  sheet.pin(u10, "1", at(0, 0));
  sheet.pin(u1, "3", at(100, 0));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.pin(u1, "4", at(500, 500));  // touches nothing
  sheet.item(NamedItemKind::NetLabel, "X", at(300, 300), "LX1");
  sheet.item(NamedItemKind::NetLabel, "x", at(200, 300), "LX2");
  EXPECT_EQ(describe(compile(sheet)), (std::vector<std::string>{"NetU1_3 [U1.3,U10.1] [pin:U1:3,pin:U10:1] []",
                                                                "x [] [net_label:LX2,net_label:LX1] []"}));
  // The same sheet again with lone pins kept. U1.4 touches nothing and was missing above. It now
  // forms NetU1_4, which sorts between the other two and so sits at index 1, where the two flags
  // are checked.
  LocalScalarOptions keep;
  keep.keep_single_pin_nets = true;
  const LocalScalarResult kept = compile(sheet, keep);
  EXPECT_EQ(describe(kept),
            (std::vector<std::string>{"NetU1_3 [U1.3,U10.1] [pin:U1:3,pin:U10:1] []", "NetU1_4 [U1.4] [pin:U1:4] []",
                                      "x [] [net_label:LX2,net_label:LX1] []"}));
  EXPECT_TRUE(kept.grouping.ordered_local_nets[1].floating_pin);
  EXPECT_TRUE(kept.grouping.ordered_local_nets[1].auto_named);
}

// Three spellings of one power name have to meet in a single net: the port on the wire, the hidden
// pin's net name and a label that touches nothing. The loop shows that the priority option changes
// which spelling names the net, but not what is joined.
TEST(LocalScalarCompile, PowerNamesJoinHiddenPinsAndFloatingLabels) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  LocalPin& hidden = sheet.pin(u1, "7", at(900, 900));
  hidden.hidden = true;
  hidden.hidden_net_name = "gnd";
  sheet.pin(u1, "1", at(0, 0));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.item(NamedItemKind::PowerPort, "GND", at(100, 0), "P1");
  sheet.item(NamedItemKind::NetLabel, "Gnd", at(700, 700), "L1");  // floating, on a power name
  for (const bool power_first : {false, true}) {
    LocalScalarOptions options;
    options.power_port_names_take_priority = power_first;
    const LocalScalarResult result = compile(sheet, options);
    // Asserted rather than expected, because the next line takes the first net by reference and an
    // empty list would have none.
    ASSERT_EQ(result.grouping.ordered_local_nets.size(), 1u);
    const LocalNet& net = result.grouping.ordered_local_nets[0];
    // Without the option the label (rank 10) beats the port (6); with it the port (10) wins.
    EXPECT_EQ(net.name, power_first ? "GND" : "Gnd");
    // Pin 1 is reached by the wire. Pin 7 lies far from it at (900, 900), so the hidden name alone
    // brings it in.
    EXPECT_EQ(net.terminals.size(), 2u);
    // The hidden pin's own spelling is recorded here, whichever of the other two names the net.
    EXPECT_EQ(net.hidden_pin_merge_names, (std::vector<std::string>{"gnd"}));
  }
}

// The port on W1 and the cross-sheet connector on W2 join although their spellings differ in case.
// The label on W3 has exactly the port's text and still stays apart, so the sheet ends with two
// nets, "data" and "DATA". The port's spelling is not listed as an alias of the first.
TEST(LocalScalarCompile, PortsJoinCrossSheetConnectorsButNotLabels) {
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  sheet.pin(u1, "1", at(0, 0));
  sheet.pin(u1, "2", at(0, 100));
  sheet.pin(u1, "3", at(0, 200));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.wire({at(0, 100), at(100, 100)}, "W2");
  sheet.wire({at(0, 200), at(100, 200)}, "W3");
  sheet.item(NamedItemKind::Port, "DATA", at(100, 0), "PORT");
  sheet.item(NamedItemKind::CrossSheetConnector, "data", at(100, 100), "OFF");
  sheet.item(NamedItemKind::NetLabel, "DATA", at(50, 200), "LAB");
  EXPECT_EQ(describe(compile(sheet)),
            (std::vector<std::string>{"data [U1.1,U1.2] [pin:U1:1,pin:U1:2,port:PORT,offsheet_connector:OFF] []",
                                      "DATA [U1.3] [pin:U1:3,net_label:LAB] []"}));
  LocalScalarOptions ports;
  ports.allow_port_net_names = true;
  const LocalScalarResult named = compile(sheet, ports);
  // The cross-sheet connector (8) still outranks the port (4).
  EXPECT_EQ(named.grouping.ordered_local_nets[0].name, "data");
}

// Covers the reasons for removal in one sheet, and the order in which the rows are reported. Both
// C1 pins have number 1 and sit on the same wire, so one has to go: PB with owner part 1 stays and
// PA with owner part 2 is removed, although PA was added first.
TEST(LocalScalarCompile, DuplicatePinsAndMaskedSourcesAreRemovedInOrder) {
  SheetBuilder sheet;
  const auto c1 = sheet.component("C1", "CU");
  LocalPin& first = sheet.pin(c1, "1", at(0, 0), "PA");
  first.owner_part_id = 2;
  LocalPin& second = sheet.pin(c1, "1", at(100, 0), "PB");
  second.owner_part_id = 1;
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  const auto masked = sheet.component("M1", "MU", at(1000, 1000));
  sheet.pin(masked, "1", at(1010, 1000), "MP");
  sheet.pin(7, "9", at(5, 5), "LOST");  // a pin of no component
  // A label of blanks neither names the net nor leaves a removed row, although it sits right on
  // the wire. The net below is still called NetC1_1.
  sheet.item(NamedItemKind::NetLabel, "   ", at(0, 0), "BLANK");
  sheet.item(NamedItemKind::NetLabel, "IN", at(1020, 1000), "INSIDE");
  // The values are low x, low y, high x and high y. M1, its pin and the label IN lie inside, while
  // C1 near the origin stays outside.
  sheet.sources.compile_masks.push_back({netlist::composed_x(at(900, 0)), netlist::composed_y(at(0, 900)),
                                         netlist::composed_x(at(1100, 0)), netlist::composed_y(at(0, 1100))});
  const LocalScalarResult result = compile(sheet);
  ASSERT_EQ(result.grouping.ordered_local_nets.size(), 1u);
  const LocalNet& net = result.grouping.ordered_local_nets[0];
  EXPECT_EQ(net.name, "NetC1_1");
  ASSERT_EQ(net.terminals.size(), 1u);
  EXPECT_EQ(net.terminals[0].terminal_pin_uid, "PB");
  std::vector<std::string> rows;
  for (const RemovedLocalItem& row : result.removed_local_items) {
    rows.push_back(std::string(row.kind) + ":" + std::string(row.reason) + ":" + row.element_id + ":" +
                   row.source_net_uid);
  }
  // The masked component comes first, then pins in sheet order, then the label. The duplicate pin
  // comes last and is the one row with a net id, because it is dropped from a net while the others
  // are dropped for their own sake. MP is reported as filtered through its component, not as
  // masked itself.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "component:compile-mask:MU:", "pin:filtered-component:MP:", "pin:missing-component:LOST:",
                      "net_label:compile-mask:INSIDE:", "pin:duplicate-pin:PA:local-000000000000"}));
  EXPECT_TRUE(result.grouping.local_components.size() == 1 && result.grouping.local_components[0].designator == "C1");
}

// The component stays at the centre of the mask in all four cases and only its single pin changes,
// so the outcome depends on that pin's place and visibility alone. At x 1100 the pin lies on the
// mask's edge, which does not count as inside, and the component is kept.
TEST(LocalScalarCompile, AComponentIsMaskedOnlyWithEveryVisiblePinStrictlyInside) {
  struct Case {
    ConnectivityPoint pin;
    bool hidden;
    const char* removed;  // the removed rows, kind:reason
  };
  // The mask spans (900, 900) to (1100, 1100); the component sits inside it.
  for (const Case& c : std::initializer_list<Case>{
           {at(1000, 1000), false, "component:compile-mask pin:filtered-component"},
           {at(1200, 1000), false, ""},  // its visible pin sticks out
           {at(1200, 1000), true, "component:compile-mask pin:filtered-component"},  // hidden pins are not asked
           {at(1100, 1000), false, ""},  // on the edge is outside
       }) {
    SheetBuilder sheet;
    sheet.pin(sheet.component("U1", "CU", at(1000, 1000)), "1", c.pin).hidden = c.hidden;
    sheet.sources.compile_masks.push_back({netlist::composed_x(at(900, 0)), netlist::composed_y(at(0, 900)),
                                           netlist::composed_x(at(1100, 0)), netlist::composed_y(at(0, 1100))});
    LocalScalarOptions options;
    // With a single pin on the sheet, the net of a kept component would otherwise be dropped too,
    // and the net count below could not tell the masked cases from the others.
    options.keep_single_pin_nets = true;
    const LocalScalarResult result = compile(sheet, options);
    std::string removed;
    for (const RemovedLocalItem& row : result.removed_local_items) {
      removed += (removed.empty() ? "" : " ") + std::string(row.kind) + ":" + std::string(row.reason);
    }
    EXPECT_EQ(removed, c.removed) << c.pin.x << (c.hidden ? " hidden" : "");
    // Ties the two outcomes together: a removed component leaves no net, and a kept one leaves
    // exactly one.
    EXPECT_EQ(result.grouping.ordered_local_nets.size(), removed.empty() ? 1u : 0u);
  }
}

// The counts run over the whole sheet, not net by net: with a ceiling of 2, neither net is too big
// alone, yet the sheet is refused at 3 terminals. A count equal to its ceiling passes, as 3
// terminals against 3 and 2 nets against 2 show.
TEST(LocalScalarCompile, TheSheetsNetsAreHeldToTheirCeilingsTogether) {
  // Two nets: U1's two pins on one wire, then R1's pin on another.
  SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  sheet.pin(u1, "1", at(0, 0));
  sheet.pin(u1, "2", at(100, 0));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  sheet.pin(sheet.component("R1"), "1", at(0, 100));
  sheet.wire({at(0, 100), at(100, 100)}, "W2");
  struct Case {
    // A pointer to member lets each row choose which limit to lower, so one loop serves three
    // different ceilings.
    std::uint64_t project::DesignLimits::*ceiling;
    std::uint64_t limit;
    const char* error;  // empty when the sheet compiles
  };
  // Builds the complete structured error text, so phase, resource and both numbers are compared at
  // once.
  const auto refused = [](const char* resource, int actual, int limit) {
    return "LimitExceeded { phase: \"local_scalar\", resource: \"" + std::string(resource) +
           "\", actual: " + std::to_string(actual) + ", limit: " + std::to_string(limit) + ", source_identity: None }";
  };
  // The actual count tells where the compile stopped. With a ceiling of 2 the first net's 2
  // terminals fit and the second net raises the total to 3. With a ceiling of 1 the first net
  // already fails, and the text says 2, not 3.
  const std::string terminals_after_second = refused("terminals", 3, 2);
  const std::string terminals_after_first = refused("terminals", 2, 1);
  const std::string endpoints = refused("endpoints", 3, 2);
  const std::string nets = refused("compiled_nets", 2, 1);
  // The rows hold bare pointers into the four strings above, so those strings have to live as long
  // as the loop.
  for (const Case& c : std::initializer_list<Case>{
           {&project::DesignLimits::terminals, 3, ""},
           {&project::DesignLimits::terminals, 2, terminals_after_second.c_str()},
           {&project::DesignLimits::terminals, 1, terminals_after_first.c_str()},
           {&project::DesignLimits::endpoints, 2, endpoints.c_str()},
           {&project::DesignLimits::compiled_nets, 2, ""},
           {&project::DesignLimits::compiled_nets, 1, nets.c_str()},
       }) {
    // Made anew for each row, so a ceiling lowered by one case does not carry over into the next.
    project::DesignLimits limits;
    limits.*c.ceiling = c.limit;
    auto result = compile_local_scalar_nets(sheet.sources, {}, limits);
    EXPECT_EQ(result ? std::string() : result.error().structured(), c.error) << c.limit;
  }
}

// Both parts are called U1, so designator and pin number alone give the same endpoint id. The
// first pin is told apart by its own uid ABC. The second has none and takes its component's uid
// CB.
TEST(LocalScalarCompile, EndpointIdsTellApartTwinDesignators) {
  SheetBuilder sheet;
  const auto a = sheet.component("U1", "CA");
  const auto b = sheet.component("U1", "CB");
  sheet.pin(a, "3", at(0, 0), "ABC");
  sheet.pin(b, "3", at(100, 0));
  sheet.wire({at(0, 0), at(100, 0)}, "W1");
  EXPECT_EQ(describe(compile(sheet)), (std::vector<std::string>{"NetU1_3 [U1.3,U1.3] [pin:U1:3:ABC,pin:U1:3:CB] []"}));
  // With neither a pin uid nor a component uid the two ids are equal, and the net lists that
  // endpoint once while still holding both terminals.
  SheetBuilder plain;
  const auto c = plain.component("U1");
  const auto d = plain.component("U1");
  plain.pin(c, "3", at(0, 0));
  plain.pin(d, "3", at(100, 0));
  plain.wire({at(0, 0), at(100, 0)}, "W1");
  EXPECT_EQ(describe(compile(plain)), (std::vector<std::string>{"NetU1_3 [U1.3,U1.3] [pin:U1:3] []"}));
}

// Five pins at x 20, 40, 60, 80 and 100 share one wire, so the work to order and name them is
// known in advance. With 8 tests spent before the sort, a ceiling of 9 admits one more, and the
// next is refused with an actual count of 10.
TEST(LocalScalarCompile, NamingTestsRunOutOnTheTestPastTheCeiling) {
  SheetBuilder sheet;
  const auto u = sheet.component("U1");
  for (int p = 1; p <= 5; ++p) sheet.pin(u, std::to_string(p), at(20 * p, 0));
  sheet.wire({at(20, 0), at(100, 0)}, "W1");
  project::DesignLimits limits;
  // Tracing compares 4 pins, the rows 4 more; the representatives' sort then needs more.
  auto probe = compile_local_scalar_nets(sheet.sources, {}, limits);
  // Shows first that the sheet compiles under the default limits, so the refusal below can come
  // from the lowered ceiling alone.
  ASSERT_TRUE(probe);
  limits.name_resolution_candidate_tests = 9;
  auto refused = compile_local_scalar_nets(sheet.sources, {}, limits);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"local_scalar\", resource: \"name_resolution_candidate_tests\", actual: 10, "
            "limit: 9, source_identity: None }");
}

// The four nets each settle one rule. "N9" goes before "N10" because the digits compare as a
// number. Among the three called N9 the one with two terminals leads, even though it is placed
// furthest out. The remaining two are decided by position.
TEST(ManagedOrder, NamesNaturallyThenBiggerNetsThenPlace) {
  auto entry = [](std::string name, std::size_t terminals, std::optional<std::pair<std::int64_t, std::int64_t>> at) {
    LocalNetEntry e;
    e.net.name = std::move(name);
    // The terminals stay at their defaults, since only their number matters here.
    e.net.terminals.resize(terminals);
    LocalEndpoint endpoint;
    endpoint.endpoint_source_sheet = "A";
    if (at) {
      endpoint.place().x.value = at->first;
      endpoint.place().y.value = at->second;
    } else {
      // Tagging x alone is enough for the whole position to count as absent: the key reads -9999
      // for both x and y. That is why this net goes ahead of the one at (5, 5).
      endpoint.place().x.tag = kNoPosition;
    }
    e.net.endpoints.push_back(endpoint);
    e.has_primary_endpoint = true;
    return e;
  };
  std::vector<LocalNetEntry> nets;
  nets.push_back(entry("N10", 1, std::pair{0, 0}));
  nets.push_back(entry("N9", 1, std::pair{5, 5}));
  nets.push_back(entry("N9", 1, std::nullopt));
  nets.push_back(entry("N9", 2, std::pair{9, 9}));
  // Declared before the context and kept alive beside it, because the context refers to these
  // sources through a pointer.
  LocalScalarSources sources;
  LocalScalarContext context(sources, {}, {});
  ASSERT_TRUE(order_managed_local_nets(nets, context));
  std::vector<std::string> order;
  for (const LocalNetEntry& e : nets) {
    const auto [x, y] = endpoint_position_key(e.net.endpoints[0]);
    order.push_back(e.net.name + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"N9@9,9", "N9@-9999,-9999", "N9@5,5", "N10@0,0"}));
  // Ordering spends from the same counter that the ceiling on naming tests limits, so it must not
  // compare names for free.
  EXPECT_GT(context.name_resolution_candidate_tests.used, 0u);
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
