/*
 * Checks how a logical net becomes the rows of one physical occurrence, along with the input
 * checks that come before that step. The TwoChannels fixture places one document twice and binds a
 * component in the second channel alone, so building the same net for both channels shows what a
 * binding changes. The net comes from net_named_like_its_component; tests alter their copy of it
 * and compare identifiers, shared texts, budget charges and refusals. A context borrows from the
 * fixture and copies its limits, so fixture edits must come before the context is taken.
 */
#include "design/internal/physical_local/net_rows.hpp"

#include <gtest/gtest.h>

#include "design/internal/physical_local/physical_local_test_support.hpp"

namespace norvex::design::internal::physical_local {
namespace {

using compiled_net::CompiledEndpoint;
using compiled_net::CompiledNet;
using compiled_net::CompiledNetItem;
using compiled_net::CompiledTerminal;

// A row's last three numbers are the logical document, the occurrence within that document and the
// position of the physical document. The bad rows are chosen so that the checks before the
// expected one still pass.
TEST(PhysicalOccurrence, AlignmentChecksRowsAgainstTheHierarchy) {
  testing::TwoChannels f;
  const PhysicalOccurrenceContext context = f.context(2);
  EXPECT_EQ(context.physical_document_id(), "P2");
  EXPECT_EQ(context.room_details->room_name, "CH2");
  EXPECT_EQ(context.occurrence_count, 2u);
  // Row 0 is the top document, which has a single path, so the count follows the logical document
  // and not the number of physical documents.
  EXPECT_EQ(f.context(0).occurrence_count, 1u);
  struct Case {
    physical_hierarchy::PhysicalOccurrenceRow row;
    const char* reason;
  };
  // There are three physical documents, so ordinal 3 is one past the end. Logical document 5 lies
  // beyond the two room lists, and occurrence 2 lies beyond the two rooms of document 1.
  for (const Case& c : std::initializer_list<Case>{
           {{std::nullopt, std::nullopt, 1, 0, 3}, "physical documents and occurrence ordinals are not aligned"},
           {{std::nullopt, std::nullopt, 5, 0, 1}, "physical occurrence has no room details"},
           {{std::nullopt, std::nullopt, 1, 2, 1}, "physical occurrence has no room details"}}) {
    auto failed = align_physical_occurrences(c.row, f.hierarchy, f.index, f.options, f.annotations, f.limits);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(testing::invariant_reason(failed.error()), c.reason);
  }
  // Removes the second channel's path but keeps its room. Row 2 then passes the room checks and
  // fails because occurrence 1 is outside a path list of length one. The context taken at the top
  // still points at the removed path, so its hierarchy_path must not be read after this.
  f.hierarchy.document_paths[1].pop_back();
  auto no_path = align_physical_occurrences(f.hierarchy.occurrences[2], f.hierarchy, f.index, f.options,
                                            f.annotations, f.limits);
  EXPECT_EQ(testing::invariant_reason(no_path.error()), "physical occurrence has no exact hierarchy path");
}

// The net first agrees with document 1, which shows that the refusals below come from the index,
// the document id or the scope and not from some other field.
TEST(PhysicalOccurrence, SourcesMustBeLogicalNetsOfTheirDocument) {
  std::vector<logical_hierarchy::LogicalDocument> documents(2);
  documents[1].logical_document_id = "CHILD";
  CompiledNet net;
  net.logical_document_id = "CHILD";
  EXPECT_TRUE(check_physical_local_sources(net, 1, documents).has_value());
  EXPECT_EQ(testing::invariant_reason(check_physical_local_sources(net, 2, documents).error()),
            "physical-local source document index is invalid");
  // Index 0 is within range, so this gets past the bounds check and fails on the id comparison:
  // that document was not given the id CHILD.
  EXPECT_EQ(testing::invariant_reason(check_physical_local_sources(net, 0, documents).error()),
            "logical net and source document identities disagree");
  // A net that names no document gets the same refusal as one that names the wrong document, even
  // though index 1 was accepted before.
  net.logical_document_id.reset();
  EXPECT_EQ(testing::invariant_reason(check_physical_local_sources(net, 1, documents).error()),
            "logical net and source document identities disagree");
  // The scope is tested first. Index 9 and the missing document id would be refused too, but the
  // scope is what gets reported.
  net.scope = compiled_net::kPhysicalLocalScope;
  EXPECT_EQ(testing::invariant_reason(check_physical_local_sources(net, 9, documents).error()),
            "physical-local source is not a logical-local net");
}

// A logical net named like its component: R1, with pin 2 of R1 (key 3) as terminal and
// endpoint, a harness entry and items standing for each.
CompiledNet net_named_like_its_component() {
  CompiledNet net;
  net.net_id = "D:local_net:0:R1";
  CompiledTerminal terminal;
  // Gives D:local_net:0:R1:terminal:0:R1:2, in which ":R1:" occurs twice. A rewrite that searched
  // from the start would change the net's own name instead of the pin's part.
  terminal.terminal_id = net.net_id + ":terminal:0:R1:2";
  terminal.terminal_designator = "R1";
  terminal.terminal_pin = "2";
  terminal.component_key = 3;
  net.terminals = {terminal};
  CompiledEndpoint pin;
  pin.endpoint_id = net.net_id + ":endpoint:0:R1:2";
  pin.endpoint_role = "pin";
  pin.endpoint_designator = "R1";
  pin.component_key = 3;
  CompiledEndpoint entry;
  entry.endpoint_id = net.net_id + ":endpoint:1:H";
  entry.endpoint_role = "harness_entry";
  // This is the key by which a HarnessRepeatBinding finds the endpoint. Without a matching binding
  // the entry stays a single endpoint.
  entry.endpoint_occurrence_id = "E";
  CompiledEndpoint itself;
  // An endpoint whose id is the net id itself, with no suffix, covers the case where re-rooting
  // must give exactly the physical net id.
  itself.endpoint_id = net.net_id;
  itself.endpoint_role = "port";
  net.endpoints = {pin, entry, itself};
  CompiledNetItem terminal_item;
  terminal_item.item_id = terminal.terminal_id;
  terminal_item.item_kind = "terminal";
  terminal_item.component_key = 3;
  terminal_item.item_designator = "R1";
  CompiledNetItem pin_item;
  pin_item.item_id = pin.endpoint_id;
  pin_item.item_kind = "pin";
  pin_item.item_designator = "R1";
  pin_item.component_key = 3;
  // A document the build must overwrite with that of the occurrence, so a value merely carried
  // over from the logical item would show up.
  pin_item.item_physical_document = "elsewhere";
  net.active_items = {terminal_item, pin_item};
  CompiledNetItem entry_item;
  entry_item.item_id = entry.endpoint_id;
  entry_item.item_kind = "harness_entry";
  entry_item.removed = true;
  entry_item.in_harness = true;
  net.mutable_rare_members().removed_harness_entries = {entry_item};
  CompiledNetItem unexpanded = entry_item;
  // The artifact has the same id as the removed harness entry but neither flag. In the bound
  // channel the flagged item becomes one item per repeat value, while this one stays a single item
  // without a repeat suffix.
  unexpanded.removed = unexpanded.in_harness = false;
  net.mutable_rare_members().graphical_artifacts = {unexpanded};
  return net;
}

TEST(PhysicalNetRows, RerootsEveryRowWithTheOccurrencesDesignatorsAndRepeatValues) {
  testing::TwoChannels f;
  // With more than one part, the terminal's designator takes a part letter and becomes R14A, while
  // the pin endpoint keeps the plain R14. The two kinds of row therefore need separate rewrites.
  f.bindings[0].multipart = true;
  f.bindings[0].part_count = 2;
  f.rebind();
  const CompiledNet net = net_named_like_its_component();
  // The values 3 and 4 belong to entry E in physical document P2, so building the same net for P1
  // must not expand it.
  const std::vector<HarnessRepeatBinding> repeat_rows{{"P2", "E", {3, 4}}};
  auto documents = f.hierarchy.rows.documents;
  auto repeats = bind_harness_repeats(repeat_rows, documents, f.limits);
  ASSERT_TRUE(repeats.has_value());
  CompiledNetBudget budget{f.limits};
  const std::string physical = "P2:physical_net:" + net.net_id;
  auto rows = build_physical_net_rows(net, physical, f.context(2), *repeats, budget);
  ASSERT_TRUE(rows.has_value()) << rows.error().structured();

  ASSERT_EQ(rows->terminals.size(), 1u);
  // The search for ":R1:" starts after the physical net id, so ":terminal:0:R1:2" becomes
  // ":terminal:0:R14A:2" and the R1 that ends the net name stays.
  EXPECT_EQ(rows->terminals[0].terminal_id, physical + ":terminal:0:R14A:2");
  EXPECT_EQ(rows->terminals[0].terminal_designator, "R14A");
  std::vector<std::string> endpoint_ids;
  for (const CompiledEndpoint& e : rows->endpoints) endpoint_ids.push_back(e.endpoint_id);
  // The designator inside the net's own name is left alone: only the pin's part is rewritten.
  EXPECT_EQ(endpoint_ids, (std::vector<std::string>{physical + ":endpoint:0:R14:2", physical + ":endpoint:1:H:repeat:3",
                                                    physical + ":endpoint:1:H:repeat:4", physical}));
  // The expanded endpoints take the place of the original entry in order: the pin is at 0, value 3
  // at 1, value 4 at 2, and the endpoint named like the net moves to 3.
  EXPECT_EQ(rows->endpoints[1].repeat_value(), std::optional<std::uint64_t>(3));
  EXPECT_EQ(rows->endpoints[0].endpoint_designator, "R14");
  ASSERT_EQ(rows->active_items.size(), 2u);
  // The item takes over the id already made for its terminal, part letter included. Deriving it
  // afresh from the item's own designator could give R14 and break the link between the two.
  EXPECT_EQ(rows->active_items[0].item_id, rows->terminals[0].terminal_id);
  EXPECT_EQ(rows->active_items[1].item_id, physical + ":endpoint:0:R14:2");
  EXPECT_EQ(rows->active_items[1].item_physical_document, "P2");
  ASSERT_EQ(rows->removed_harness_entries.size(), 2u);
  EXPECT_EQ(rows->removed_harness_entries[1].item_id, physical + ":endpoint:1:H:repeat:4");
  ASSERT_EQ(rows->graphical_artifacts.size(), 1u);
  EXPECT_EQ(rows->graphical_artifacts[0].item_id, physical + ":endpoint:1:H");
  for (const auto* list : {&rows->active_items, &rows->removed_harness_entries, &rows->graphical_artifacts}) {
    for (const CompiledNetItem& item : *list) EXPECT_TRUE(item.item_id.starts_with(physical)) << item.item_id;
  }
  // The rows hold the texts they repeat once: an item shares the id of the row it stands for,
  // the texts the occurrence keeps are the logical rows', and the items share their document.
  EXPECT_TRUE(rows->active_items[0].item_id.shares_copy_with(rows->terminals[0].terminal_id));
  EXPECT_TRUE(rows->removed_harness_entries[1].item_id.shares_copy_with(rows->endpoints[2].endpoint_id));
  EXPECT_TRUE(rows->terminals[0].terminal_pin.shares_copy_with(net.terminals[0].terminal_pin));
  EXPECT_TRUE(rows->endpoints[1].endpoint_occurrence_id.shares_copy_with(net.endpoints[1].endpoint_occurrence_id));
  EXPECT_TRUE(rows->active_items[0].item_physical_document.shares_copy_with(rows->active_items[1].item_physical_document));
  EXPECT_EQ(rows->active_items[0].item_physical_document, "P2");

  // In the first channel nothing is bound: logical designators, one endpoint per harness entry.
  auto first = build_physical_net_rows(net, "P1:physical_net:" + net.net_id, f.context(1), *repeats, budget);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->terminals[0].terminal_id, "P1:physical_net:" + net.net_id + ":terminal:0:R1:2");
  // The pin, one harness entry and the net's own endpoint, compared with four in the second
  // channel, where the entry becomes two.
  EXPECT_EQ(first->endpoints.size(), 3u);
}

// An item that stands for an endpoint holds the endpoint's id, whether its pin designator is
// rewritten (the bound channel) or not, and is charged as the copy it would otherwise be.
TEST(PhysicalNetRows, AnItemOfAnEndpointSharesTheEndpointsIdAndIsChargedAsACopy) {
  testing::TwoChannels f;
  f.bindings[0].multipart = true;
  f.bindings[0].part_count = 2;
  f.rebind();
  const HarnessRepeatIndex no_repeats;
  const CompiledNet net = net_named_like_its_component();
  // The same rows with ids of the same lengths that stand for no endpoint.
  CompiledNet apart = net;
  // Swapping the last character, 2 for 3 here and H for J below, keeps the lengths equal. Any
  // difference in bytes charged would then come from sharing and not from longer text.
  apart.active_items[1].item_id = net.net_id + ":endpoint:0:R1:3";
  apart.mutable_rare_members().graphical_artifacts[0].item_id = net.net_id + ":endpoint:1:J";
  // Channel 1 has no binding and keeps R1, while channel 2 rewrites it to R14, so sharing is
  // checked with and without a designator rewrite.
  for (const std::size_t channel : {1u, 2u}) {
    const std::string physical = "P" + std::to_string(channel) + ":physical_net:" + net.net_id;
    CompiledNetBudget budget{f.limits};
    auto rows = build_physical_net_rows(net, physical, f.context(channel), no_repeats, budget);
    ASSERT_TRUE(rows.has_value()) << rows.error().structured();
    CompiledNetBudget apart_budget{f.limits};
    auto apart_rows = build_physical_net_rows(apart, physical, f.context(channel), no_repeats, apart_budget);
    ASSERT_TRUE(apart_rows.has_value()) << apart_rows.error().structured();

    EXPECT_EQ(rows->active_items[1].item_id, rows->endpoints[0].endpoint_id) << channel;
    EXPECT_TRUE(rows->active_items[1].item_id.shares_copy_with(rows->endpoints[0].endpoint_id)) << channel;
    EXPECT_EQ(rows->active_items[1].item_designator, rows->endpoints[0].endpoint_designator) << channel;
    EXPECT_EQ(rows->graphical_artifacts[0].item_id, physical + ":endpoint:1:H") << channel;
    EXPECT_TRUE(rows->graphical_artifacts[0].item_id.shares_copy_with(rows->endpoints[1].endpoint_id)) << channel;
    EXPECT_EQ(apart_rows->graphical_artifacts[0].item_id, physical + ":endpoint:1:J") << channel;
    EXPECT_FALSE(apart_rows->active_items[1].item_id.shares_copy_with(apart_rows->endpoints[0].endpoint_id));
    // Sharing saves memory but not budget. Charging less for a shared id would make the total
    // depend on how the rows are stored, and this comparison would fail.
    EXPECT_EQ(budget.total_generated_string_bytes_used, apart_budget.total_generated_string_bytes_used) << channel;
  }
  // The designator rewrite of the bound channel reaches the shared id.
  CompiledNetBudget budget{f.limits};
  auto bound = build_physical_net_rows(net, "P2:physical_net:" + net.net_id, f.context(2), no_repeats, budget);
  ASSERT_TRUE(bound.has_value());
  EXPECT_EQ(bound->active_items[1].item_id, "P2:physical_net:" + net.net_id + ":endpoint:0:R14:2");
}

// Of two terminals with one id, the later is the one the item of that id stands for.
TEST(PhysicalNetRows, AnItemOfARepeatedTerminalIdTakesTheLaterTerminalsRow) {
  testing::TwoChannels f;
  f.bindings[0].multipart = true;
  f.bindings[0].part_count = 2;
  f.rebind();
  CompiledNet net = net_named_like_its_component();
  CompiledTerminal unbound = net.terminals[0];
  // Key 0 means no component, so no binding is found. The two terminals start with the same
  // logical id but end as ":R14A:2" and ":R1:2".
  unbound.component_key = 0;  // keeps its logical designator in the bound channel
  net.terminals.push_back(unbound);
  const HarnessRepeatIndex no_repeats;
  CompiledNetBudget budget{f.limits};
  auto rows = build_physical_net_rows(net, "P2:physical_net:" + net.net_id, f.context(2), no_repeats, budget);
  ASSERT_TRUE(rows.has_value()) << rows.error().structured();
  ASSERT_EQ(rows->terminals.size(), 2u);
  // The ids must differ, or the check below would pass whichever terminal the item had taken.
  ASSERT_NE(rows->terminals[0].terminal_id, rows->terminals[1].terminal_id);
  // The item still carries component key 3, which is bound to R14, yet gets the id with R1: the
  // terminal row decides, not the item's own key.
  EXPECT_EQ(rows->active_items[0].item_id, rows->terminals[1].terminal_id);
}

TEST(PhysicalNetRows, RefusesForeignIdentifiersAndCountsAfterExpansion) {
  testing::TwoChannels f;
  const HarnessRepeatIndex no_repeats;
  CompiledNetBudget budget{f.limits};
  CompiledNet net = net_named_like_its_component();
  // The id begins with the net id, but the next character is X and not ":", so a plain prefix test
  // would wrongly accept it.
  net.endpoints[2].endpoint_id = net.net_id + "X";
  auto foreign = build_physical_net_rows(net, "P", f.context(), no_repeats, budget);
  EXPECT_EQ(testing::invariant_reason(foreign.error()), "logical net child identity is outside its source net prefix");
  net = net_named_like_its_component();
  // Two endpoints with one id would leave an item of that id without a single endpoint to stand
  // for. The refusal has the same reason text as a foreign id.
  net.endpoints[2].endpoint_id = net.endpoints[0].endpoint_id;
  auto shared = build_physical_net_rows(net, "P", f.context(), no_repeats, budget);
  EXPECT_EQ(testing::invariant_reason(shared.error()), "logical net child identity is outside its source net prefix");

  net = net_named_like_its_component();
  // Exactly at the limit: the net has three endpoints and no repeats, so three is accepted and
  // two, below, is refused. The context copies the limits, which is why each call takes a new one.
  f.limits.endpoints = 3;
  EXPECT_TRUE(build_physical_net_rows(net, "P", f.context(), no_repeats, budget).has_value());
  f.limits.endpoints = 2;
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(
                build_physical_net_rows(net, "P", f.context(), no_repeats, budget).error().kind)
                .resource,
            "endpoints");
  // Restores the defaults so that the endpoint limit of two cannot fail first. The net's two
  // active items alone then exceed a limit of one.
  f.limits = {};
  f.limits.net_items = 1;
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(
                build_physical_net_rows(net, "P", f.context(), no_repeats, budget).error().kind)
                .resource,
            "net_items");
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
