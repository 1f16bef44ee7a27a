/*
 * Checks the reordering, sorting, adaptation and lettering of local nets on small connectivity
 * values built by hand. Reorder tests pass an order directly and read back uids and references,
 * while sort tests read the returned positions and move no nets. Completion tests run the whole
 * path and check what two documents add to one result. Failures are matched on the structured form
 * of the error, so phase, text and numbers must agree.
 */
#include "design/internal/assembly_parts/local_compile/completed_local_nets.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts::local_compile {
namespace {

// The terminals are default-made, since the sort reads just how many there are.
rows::LogicalLocalNet net(std::string name, std::string uid, std::size_t terminals = 0) {
  rows::LogicalLocalNet made;
  made.name = std::move(name);
  made.identity = std::move(uid);
  made.terminals.resize(terminals);
  return made;
}

std::vector<std::string> names(const rows::DocumentLocalConnectivity& connectivity) {
  std::vector<std::string> out;
  for (const rows::LogicalLocalNet& made : connectivity.local_nets) out.push_back(made.name + "=" + made.identity);
  return out;
}

TEST(CompletedLocalNets, ReorderRenamesAndRewritesEveryReference) {
  rows::DocumentLocalConnectivity connectivity;
  connectivity.local_nets = {net("A", "old-a"), net("B", "old-b")};
  connectivity.removed_source_objects.resize(2);
  // One row names net B by its old uid; the other holds a uid that no net has and must come
  // through unchanged.
  connectivity.removed_source_objects[0].source_net_uid = "old-b";
  connectivity.removed_source_objects[1].source_net_uid = "elsewhere";
  connectivity.optional_local_net_positions = {1, std::nullopt, 0};
  connectivity.local_net_position_rows.resize(1);
  connectivity.local_net_position_rows[0].net = 1;
  // Order {1, 0} puts old net 1, which is B, in place 0. In the rewritten entries 1 therefore
  // becomes 0 and 0 becomes 1, while the empty entry stays empty.
  ASSERT_TRUE(reorder_completed_local_nets(connectivity, {1, 0}).has_value());
  EXPECT_EQ(names(connectivity), (std::vector<std::string>{"B=local-000000000000", "A=local-000000000001"}));
  EXPECT_EQ(connectivity.removed_source_objects[0].source_net_uid, "local-000000000000");
  EXPECT_EQ(connectivity.removed_source_objects[1].source_net_uid, "elsewhere");
  EXPECT_EQ(connectivity.optional_local_net_positions,
            (std::vector<std::optional<std::uint64_t>>{0, std::nullopt, 1}));
  EXPECT_EQ(connectivity.local_net_position_rows[0].net, 0u);

  // The nets are replaced, as the first call renamed them. The second 1 in the order then stops
  // the call while the position map is being filled.
  connectivity.local_nets = {net("A", "a"), net("B", "b")};
  auto reused = reorder_completed_local_nets(connectivity, {1, 1});
  ASSERT_FALSE(reused.has_value());
  EXPECT_EQ(reused.error().structured(),
            invariant_failed("compiler_assembly", "completed local-net order reused an output row").structured());
}

TEST(CompletedLocalNets, ReorderOfNetsNamedByTheirPlacesMovesEachCycleAndRenamesWhatMoved) {
  // The nets carry the uids of their places already; the order keeps net 1 and 4 where they are
  // and turns the others round in one cycle.
  rows::DocumentLocalConnectivity connectivity;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    connectivity.local_nets.push_back(net(name, "local-00000000000" + std::to_string(connectivity.local_nets.size())));
  }
  connectivity.removed_source_objects.resize(3);
  // The rows name a net that moves, a net that stays, and a uid past the five nets that matches
  // none.
  connectivity.removed_source_objects[0].source_net_uid = "local-000000000000";
  connectivity.removed_source_objects[1].source_net_uid = "local-000000000001";
  connectivity.removed_source_objects[2].source_net_uid = "local-000000000009";
  connectivity.optional_local_net_positions = {0, 1, 2, 3, 4};
  // By old position the map is {2, 1, 3, 0, 4}: A goes to 2, C to 3 and D to 0. Old and new uids
  // overlap here, so the first row must be translated once, from 0 to 2, and not again from 2 to
  // 3.
  ASSERT_TRUE(reorder_completed_local_nets(connectivity, {3, 1, 0, 2, 4}).has_value());
  EXPECT_EQ(names(connectivity),
            (std::vector<std::string>{"D=local-000000000000", "B=local-000000000001", "A=local-000000000002",
                                      "C=local-000000000003", "E=local-000000000004"}));
  EXPECT_EQ(connectivity.removed_source_objects[0].source_net_uid, "local-000000000002");
  EXPECT_EQ(connectivity.removed_source_objects[1].source_net_uid, "local-000000000001");
  EXPECT_EQ(connectivity.removed_source_objects[2].source_net_uid, "local-000000000009");
  EXPECT_EQ(connectivity.optional_local_net_positions,
            (std::vector<std::optional<std::uint64_t>>{2, 1, 3, 0, 4}));

  // An order that moves none leaves every uid and reference as it was.
  const rows::DocumentLocalConnectivity before = connectivity;
  // The uids now match their places, so the uid rewrite is skipped and positions map onto
  // themselves.
  ASSERT_TRUE(reorder_completed_local_nets(connectivity, {0, 1, 2, 3, 4}).has_value());
  EXPECT_EQ(names(connectivity), names(before));
  EXPECT_EQ(connectivity.removed_source_objects[0].source_net_uid, "local-000000000002");
  EXPECT_EQ(connectivity.optional_local_net_positions, before.optional_local_net_positions);
}

TEST(CompletedLocalNets, ReorderOfNoNetsOrOfManyKeepsUidsWide) {
  rows::DocumentLocalConnectivity empty;
  empty.optional_local_net_positions = {std::nullopt};
  ASSERT_TRUE(reorder_completed_local_nets(empty, {}).has_value());
  EXPECT_TRUE(empty.local_nets.empty());
  EXPECT_EQ(empty.optional_local_net_positions, (std::vector<std::optional<std::uint64_t>>{std::nullopt}));

  rows::DocumentLocalConnectivity many;
  std::vector<std::uint64_t> order;
  for (std::uint64_t i = 0; i < 4096; ++i) {
    many.local_nets.push_back(net("N", "u" + std::to_string(i)));
    // A reversed order of an even count leaves no net in its place.
    order.push_back(4095 - i);
  }
  ASSERT_TRUE(reorder_completed_local_nets(many, std::move(order)).has_value());
  // The last position is 4095, fff in hexadecimal, which the uid pads with zeros to twelve digits.
  EXPECT_EQ(many.local_nets.back().identity, "local-000000000fff");
}

TEST(CompletedLocalNets, OrderByNaturalNameThenMoreTerminalsFirst) {
  rows::DocumentLocalConnectivity connectivity;
  connectivity.local_nets = {net("N10", "x"), net("A", "y", 1), net("N2", "z"), net("A", "w", 3)};
  CompletionCounters counters;
  auto order = completed_local_net_order(connectivity, {}, {}, counters);
  ASSERT_TRUE(order.has_value()) << order.error().structured();
  // Numbers in names compare by value, so N2 comes before N10. Of the two nets named A, the one at
  // position 3 has three terminals and goes ahead of the one at 1, which has one.
  EXPECT_EQ(*order, (std::vector<std::uint64_t>{3, 1, 2, 0}));
}

TEST(CompletedLocalNets, TheSortIsBoundedByItsCandidateTests) {
  rows::DocumentLocalConnectivity connectivity;
  connectivity.local_nets = {net("B", "x"), net("A", "y")};
  project::DesignLimits limits;
  // Two nets take a single comparison, so a limit of 1 is just enough for an unused counter.
  limits.name_resolution_candidate_tests = 1;
  CompletionCounters exact(limits);
  EXPECT_TRUE(completed_local_net_order(connectivity, {}, limits, exact).has_value());
  CompletionCounters spent(limits);
  // Uses up the one permitted test, so the comparison in the sort is the second, and the error
  // reports 2 against 1.
  ASSERT_TRUE(spent.name_resolution_candidate_tests.charge().has_value());
  auto refused = completed_local_net_order(connectivity, {}, limits, spent);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "name_resolution_candidate_tests", 2, 1).structured());
}

TEST(CompletedLocalNets, UnlinkedSheetEntriesRankANetFirst) {
  // Two nets named alike: the one whose sheet entry links to no child sorts first.
  const auto with_entry = [](std::string uid, std::string element) {
    rows::LogicalLocalNet made = net("S", std::move(uid));
    local_scalar::LocalEndpoint entry;
    entry.endpoint_role = "sheet_entry";
    // The object id stays empty, so the element id alone decides whether the entry is linked.
    entry.endpoint_element_id = std::move(element);
    made.endpoints.push_back(entry);
    return made;
  };
  struct Case {
    std::string element;
    std::vector<std::string> linked;
    std::vector<std::uint64_t> order;
  };
  // The first net's entry is linked in each case, so the second net decides. With P1 linked
  // outright the nets tie and keep their order. With the full duplicate key linked but not its
  // base P1, the second net has one unresolved entry and leads; with both linked, they tie again.
  // The linked texts are in upper case because that is the form of the name key.
  for (const Case& c : std::initializer_list<Case>{
           {"P1", {"P1"}, {0, 1}},
           {"P1:duplicate:2", {"P1:DUPLICATE:2"}, {1, 0}},
           {"P1:duplicate:2", {"P1", "P1:DUPLICATE:2"}, {0, 1}},
       }) {
    rows::DocumentLocalConnectivity connectivity;
    connectivity.local_nets = {with_entry("a", "LINKED"), with_entry("b", c.element)};
    std::vector<std::string> linked = c.linked;
    linked.push_back("LINKED");
    // The lookup is a binary search, so the list must be sorted again after the append.
    std::sort(linked.begin(), linked.end());
    CompletionCounters counters;
    auto order = completed_local_net_order(connectivity, linked, {}, counters);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(*order, c.order) << c.element;
  }
}

TEST(CompletedLocalNets, CompletionRecordsCountsAndRemovedPinSignals) {
  rows::DocumentLocalConnectivity connectivity;
  // Given in reverse name order, so that the net with uid a has to move to position 0.
  connectivity.local_nets = {net("B", "b"), net("A", "a")};
  connectivity.statistics[3] = 2;
  connectivity.removed_source_objects.resize(2);
  connectivity.removed_source_objects[0].kind = "pin";
  connectivity.removed_source_objects[0].source_net_uid = "a";
  connectivity.removed_source_objects[0].source_pin_object_id = 7;
  // A pin row without an object id, which must add no removed-pin signal.
  connectivity.removed_source_objects[1].kind = "pin";
  LocalCompileResult result;
  CompletionCounters counters;
  auto completed = complete_local_nets({4, "logical:4", "sheet4"}, connectivity, {}, {}, counters, result);
  ASSERT_TRUE(completed.has_value()) << completed.error().structured();
  // An empty document still records a net count of 0.
  ASSERT_TRUE(complete_local_nets({5, "logical:5", "sheet5"}, {}, {}, {}, counters, result).has_value());
  EXPECT_EQ(result.logical_net_counts, (std::vector<std::uint64_t>{2, 0}));
  EXPECT_EQ(result.statistics[3], 2u);
  EXPECT_EQ(names(result.documents[0]), (std::vector<std::string>{"A=local-000000000000", "B=local-000000000001"}));
  // The removed pin's row carries the signal identity of its adapted net.
  ASSERT_EQ(result.logical_local_nets.size(), 2u);
  EXPECT_EQ(result.logical_local_nets[0].net_id, "logical:4:local_net:0:A");
  EXPECT_EQ(result.removed_pin_signals, (std::vector<rows::RemovedPinSignal>{{4, 7, "logical:4:local_net:0:A"}}));
}

// A later document's removed pins name that document's adapted nets, and a completion that
// does not keep the local nets lets them go while the adapted nets stay.
TEST(CompletedLocalNets, ALaterDocumentsRemovedPinsNameItsOwnAdaptedNets) {
  const auto with_removed_pin = [](std::string uid, std::uint64_t pin) {
    rows::DocumentLocalConnectivity connectivity;
    // Both documents hold the same names and uids, so their renumbered uids are alike too, and a
    // lookup across documents could find the wrong net.
    connectivity.local_nets = {net("B", "b"), net("A", "a")};
    connectivity.removed_source_objects.resize(1);
    connectivity.removed_source_objects[0].kind = "pin";
    connectivity.removed_source_objects[0].source_net_uid = std::move(uid);
    connectivity.removed_source_objects[0].source_pin_object_id = pin;
    return connectivity;
  };
  LocalCompileResult result;
  CompletionCounters counters;
  CompletedDocument first{4, "logical:4", "sheet4"};
  ASSERT_TRUE(complete_local_nets(first, with_removed_pin("a", 7), {}, {}, counters, result).has_value());
  CompletedDocument second{5, "logical:5", "sheet5"};
  second.keep_nets = false;
  ASSERT_TRUE(complete_local_nets(second, with_removed_pin("b", 8), {}, {}, counters, result).has_value());
  ASSERT_EQ(result.logical_local_nets.size(), 4u);
  // Uid b ends at position 1 of the second document, whose nets start at index 2 of the result,
  // which makes index 3.
  EXPECT_EQ(result.logical_local_nets[3].net_id, "logical:5:local_net:1:B");
  EXPECT_EQ(result.removed_pin_signals, (std::vector<rows::RemovedPinSignal>{{4, 7, "logical:4:local_net:0:A"},
                                                                              {5, 8, "logical:5:local_net:1:B"}}));
  ASSERT_EQ(result.documents.size(), 2u);
  EXPECT_EQ(result.documents[0].local_nets.size(), 2u);
  EXPECT_TRUE(result.documents[1].local_nets.empty());
  EXPECT_EQ(result.documents[1].removed_source_objects.size(), 1u);
}

TEST(CompletedLocalNets, MultipartTerminalsTakeTheirPartLetters) {
  struct Case {
    std::int64_t part;
    std::string id;
    std::string lettered;
  };
  // The letters run A to Z, then AA onwards: 28 is 26 + 2 and gives AB, and 703 is 26 + 676 + 1
  // and gives AAA. Part 0 is taken as part 1 and gets A.
  for (const Case& c : std::initializer_list<Case>{
           {3, "D:local_net:0:N:terminal:0:U5:3", "D:local_net:0:N:terminal:0:U5C:3"},
           {0, "x:U5:1", "x:U5A:1"},
           {28, "x:U5:28", "x:U5AB:28"},
           {703, "x:U5:703", "x:U5AAA:703"},
       }) {
    compiled_net::CompiledNet net;
    net.terminals.resize(1);
    net.terminals[0].terminal_id = c.id;
    net.terminals[0].component_key = 9;
    net.terminals[0].part_index = c.part;
    net.active_items.resize(1);
    // The item carries the id of the terminal, so it must be renamed along with it.
    net.active_items[0].item_id = c.id;
    compiled_net::CompiledNetTotals totals;
    ASSERT_TRUE(letter_multipart_terminals(net, {{9, "U5"}}, {}, totals).has_value()) << c.id;
    EXPECT_EQ(net.terminals[0].terminal_id, c.lettered);
    EXPECT_EQ(net.active_items[0].item_id, c.lettered);
    EXPECT_EQ(net.terminals[0].terminal_designator.substr(0, 2), "U5");
  }
  compiled_net::CompiledNet net;
  net.terminals.resize(1);
  // U50 contains the text U5 but not the segment with its colons, so the call is refused and the
  // id is not lettered in the middle of another designator.
  net.terminals[0].terminal_id = "x:U50:1";
  net.terminals[0].component_key = 9;
  compiled_net::CompiledNetTotals totals;
  auto refused = letter_multipart_terminals(net, {{9, "U5"}}, {}, totals);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            invariant_failed("compiler_assembly", "logical terminal id omits its designator").structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::local_compile
