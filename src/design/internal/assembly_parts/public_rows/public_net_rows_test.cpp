#include "design/internal/assembly_parts/public_rows/public_net_rows.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "design/internal/id_index.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {
namespace {

// The longest list whose ids are compared in turn rather than indexed.
constexpr std::size_t kShort = ShortFirstIdIndex::kCompared;

compiled_net::CompiledNetItem item(std::string id, std::uint8_t list_marker = 0) {
  compiled_net::CompiledNetItem made;
  made.item_id = std::move(id);
  made.item_kind = "k" + std::to_string(list_marker);
  return made;
}

std::vector<std::string> item_ids(const compiled_design::CompiledNetRow& row) {
  std::vector<std::string> ids;
  for (const auto& i : row.items) ids.push_back(i.id);
  return ids;
}

template <class Ids>
std::vector<std::string> listed(const Ids& ids) {
  return {ids.begin(), ids.end()};
}

// One public component row: U4A, the display designator of component 4 of document P1.
struct OneComponent {
  OneComponent() {
    rows[0].display_designator = "U4A";
    index["P1"][4] = {0, true};
  }
  std::vector<compiled_design::CompiledComponentRow> rows = std::vector<compiled_design::CompiledComponentRow>(1);
  PublicComponentIndex index;
};

TEST(PublicNetRows, ItemsFollowTerminalsThenEndpointsOrTheirSources) {
  compiled_net::CompiledNet net;
  net.net_id = "N";
  net.terminals.resize(3);
  net.terminals[2].terminal_id = "T3";
  net.endpoints.resize(1);
  net.endpoints[0].endpoint_id = "E1";
  net.active_items = {item("other"), item("E1"), item("T3")};
  net.lines = {item("line")};
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  net.scope = "logical_local";
  auto row = build_public_net_row(net, {}, {}, budget, texts);
  ASSERT_TRUE(row.has_value()) << row.error().structured();
  EXPECT_EQ(item_ids(*row), (std::vector<std::string>{"T3", "E1", "other", "line"}));
  net.scope = compiled_net::kCompiledFlatScope;
  row = build_public_net_row(net, {}, {}, budget, texts);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(item_ids(*row), (std::vector<std::string>{"other", "E1", "T3", "line"}));

  compiled_net::CompiledNet link;
  link.scope = "inter_sheet_link";
  link.source_net_ids = {"S1", "S2"};
  link.active_items = {item("S9:y"), item("S2:x"), item("S1:a:b"), item("S1:z:source:net_label"), item("S1:c")};
  row = build_public_net_row(link, {}, {}, budget, texts);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(item_ids(*row),
            (std::vector<std::string>{"S1:a:b", "S1:c", "S1:z:source:net_label", "S2:x", "S9:y"}));
  link.source_net_ids = {"A", "A:B"};
  link.active_items = {item("A:B:C")};
  row = build_public_net_row(link, {}, {}, budget, texts);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(item_ids(*row), (std::vector<std::string>{"A:B:C"}));
}

// The order is the same whether a net's lists are short enough to be searched in turn or long
// enough to be indexed: terminals by their first place, then endpoints, then the other items by
// the first place of their id among the items, equal ids in the order they were gathered.
TEST(PublicNetRows, ItemsAreOrderedAlikeWhateverTheLengthsOfTheLists) {
  for (const std::size_t count : {1, 2, 3, 4, 7, 8, 9, 40}) {
    compiled_net::CompiledNet net;
    net.net_id = "N";
    net.scope = "logical_local";
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < count; ++k) {
      net.terminals.emplace_back().terminal_id = "T" + std::to_string(k);
      net.endpoints.emplace_back().endpoint_id = "E" + std::to_string(k);
      expected.push_back("T" + std::to_string(k));
    }
    // A repeated id keeps its first place.
    net.terminals.emplace_back().terminal_id = "T0";
    net.endpoints.emplace_back().endpoint_id = "E0";
    for (std::size_t k = 0; k < count; ++k) expected.push_back("E" + std::to_string(k));
    net.active_items.push_back(item("D", 1));
    for (std::size_t k = count; k-- > 0;) {
      net.active_items.push_back(item("E" + std::to_string(k)));
      net.active_items.push_back(item("T" + std::to_string(k)));
    }
    net.active_items.push_back(item("X"));
    net.lines = {item("D", 2)};
    expected.insert(expected.end(), {"D", "D", "X"});
    AssemblyBudget budget;
    compiled_design::SharedTextTable texts;
    auto row = build_public_net_row(net, {}, {}, budget, texts);
    ASSERT_TRUE(row.has_value()) << row.error().structured();
    EXPECT_EQ(item_ids(*row), expected) << count;
    const std::size_t d = row->items.size() - 3;
    EXPECT_EQ(row->items[d].kind, "k1") << count;
    EXPECT_EQ(row->items[d + 1].kind, "k2") << count;
  }
}

// Items that are no member's keep together by the first place of their id among the items,
// whether they are few enough to be compared in turn or indexed, and whatever the members are.
TEST(PublicNetRows, ItemsOfNoMemberGroupByTheirFirstPlace) {
  // Twice as many items as `others` are no member's.
  for (const std::size_t others : {std::size_t{1}, kShort / 2, kShort / 2 + 1, std::size_t{30}}) {
    compiled_net::CompiledNet net;
    net.net_id = "N";
    net.scope = "logical_local";
    net.terminals.emplace_back().terminal_id = "T";
    net.endpoints.emplace_back().endpoint_id = "E";
    // Each other id comes twice, the second time after every other id's first.
    std::vector<std::string> expected{"T", "E"};
    for (std::size_t k = 0; k < others; ++k) net.active_items.push_back(item("L" + std::to_string(k)));
    net.active_items.push_back(item("E"));
    for (std::size_t k = others; k-- > 0;) net.lines.push_back(item("L" + std::to_string(k)));
    net.lines.push_back(item("T"));
    for (std::size_t k = 0; k < others; ++k) expected.insert(expected.end(), 2, "L" + std::to_string(k));
    AssemblyBudget budget;
    compiled_design::SharedTextTable texts;
    auto row = build_public_net_row(net, {}, {}, budget, texts);
    ASSERT_TRUE(row.has_value()) << row.error().structured();
    EXPECT_EQ(item_ids(*row), expected) << others;
    for (std::size_t k = 2; k < row->items.size(); k += 2) {
      EXPECT_EQ(row->items[k].source_list, compiled_design::NetItemList::ActiveItems) << others << " " << k;
      EXPECT_EQ(row->items[k + 1].source_list, compiled_design::NetItemList::Lines) << others << " " << k;
    }
  }
}

// A link's items rank by the first of its sources that is the item's id or the part of it before
// one of its colons, however many sources the link has; an item of no source comes last.
TEST(PublicNetRows, LinkItemsRankByTheirFirstSourceWhateverTheNumberOfSources) {
  // The link has four sources besides `extra`.
  for (const std::size_t extra : {std::size_t{0}, kShort - 4, kShort - 3, std::size_t{30}}) {
    compiled_net::CompiledNet link;
    link.scope = "inter_sheet_link";
    link.source_net_ids = {"A:B", "S", "A"};
    for (std::size_t k = 0; k < extra; ++k) link.source_net_ids.push_back("X" + std::to_string(k));
    link.source_net_ids.push_back("S");
    link.active_items = {item("Sx:1"), item("A:C"), item("S"), item("A:B:C"), item("A:Bx"), item("S:2")};
    if (extra > 0) link.active_items.push_back(item("X" + std::to_string(extra - 1) + ":z"));
    std::vector<std::string> expected{"A:B:C", "S", "S:2", "A:C", "A:Bx"};
    if (extra > 0) expected.push_back("X" + std::to_string(extra - 1) + ":z");
    expected.push_back("Sx:1");
    AssemblyBudget budget;
    compiled_design::SharedTextTable texts;
    auto row = build_public_net_row(link, {}, {}, budget, texts);
    ASSERT_TRUE(row.has_value()) << row.error().structured();
    EXPECT_EQ(item_ids(*row), expected) << extra;
  }
}

// Every published item remembers the list of the net it came from, whatever the order the
// row gives it: a sorted net moves an item of a later list ahead of an active one.
TEST(PublicNetRows, ItemsKeepTheListTheyCameFrom) {
  using compiled_design::NetItemList;
  compiled_net::CompiledNet net;
  net.net_id = "N";
  net.scope = "logical_local";
  net.terminals.resize(1);
  net.terminals[0].terminal_id = "T";
  net.active_items = {item("active")};
  net.removed_items = {item("removed")};
  net.mutable_rare_members().removed_harness_entries = {item("harness")};
  net.lines = {item("line")};
  net.mutable_rare_members().graphical_artifacts = {item("T")};
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  auto row = build_public_net_row(net, {}, {}, budget, texts);
  ASSERT_TRUE(row.has_value()) << row.error().structured();
  std::vector<std::pair<std::string, NetItemList>> lists;
  for (const auto& published : row->items) lists.emplace_back(published.id, published.source_list);
  EXPECT_EQ(lists, (std::vector<std::pair<std::string, NetItemList>>{{"T", NetItemList::GraphicalArtifacts},
                                                                    {"active", NetItemList::ActiveItems},
                                                                    {"removed", NetItemList::RemovedItems},
                                                                    {"harness", NetItemList::RemovedHarnessEntries},
                                                                    {"line", NetItemList::Lines}}));
}

TEST(PublicNetRows, TerminalsAndEndpointsArePublished) {
  compiled_net::CompiledNet net;
  net.net_id = "P1:physical_net:N";
  net.terminals.resize(2);
  net.terminals[0].terminal_id = "P1:physical_net:N:terminal:0";
  net.terminals[0].component_key = 4;
  net.terminals[0].carried_code = 1;
  net.terminals[1].terminal_id = "N:terminal:1";
  net.terminals[1].carried_code = 8;
  net.endpoints.resize(2);
  net.endpoints[0].endpoint_id = "E0";
  net.endpoints[0].endpoint_role = "harness_power";
  net.endpoints[1].endpoint_id = "E1";
  net.endpoints[1].endpoint_role = "net_label";
  net.active_items = {item("I0")};
  net.endpoints[1].set_location(compiled_net::EndpointLocation{{0, 0, 12}, {1, 1, 0}});
  const OneComponent component;
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  auto row = build_public_net_row(net, component.rows, component.index, budget, texts);
  ASSERT_TRUE(row.has_value()) << row.error().structured();
  EXPECT_EQ(row->terminals[0].pin_type, "IO");
  EXPECT_EQ(row->terminals[0].legacy_display_designator, "U4A");
  EXPECT_EQ(row->terminals[1].pin_type, "UNKNOWN");
  EXPECT_EQ(row->terminals[1].legacy_display_designator, "");
  EXPECT_EQ(row->endpoints[0].role, "power_port");
  EXPECT_EQ(row->endpoints[0].connection_point, std::nullopt);
  EXPECT_EQ(row->endpoints[1].connection_point, (compiled_design::ConnectionPoint{12, 1}));
  EXPECT_EQ(listed(row->listed_terminal_ids()),
            (std::vector<std::string>{"P1:physical_net:N:terminal:0", "N:terminal:1"}));
  EXPECT_EQ(listed(row->listed_endpoint_ids()), (std::vector<std::string>{"E0", "E1"}));
  EXPECT_EQ(listed(row->listed_item_ids()), (std::vector<std::string>{"I0"}));
  // Every id is charged twice: once in its row and once in its id list.
  std::uint64_t expected = 0;
  for (const auto& t : row->terminals) expected += 2 * t.id.size() + t.pin_type.size();
  expected += row->terminals[0].legacy_display_designator.size();
  for (const auto& e : row->endpoints) expected += 2 * e.id.size() + e.role.size();
  for (const auto& i : row->items) expected += 2 * i.id.size() + i.kind.size();
  expected += row->id.size() + row->scope.size();
  EXPECT_EQ(budget.total_generated_string_bytes_used, expected);
}

// Each terminal's legacy designator is found in the document its id names before the physical
// net mark, terminal after terminal, when the terminals of one net stand in several documents:
// one whose id merely begins with another document's id is of its own document.
TEST(PublicNetRows, TerminalsFindTheLegacyDesignatorOfTheirOwnDocument) {
  std::vector<compiled_design::CompiledComponentRow> rows(3);
  rows[0].display_designator = "U4A";
  rows[1].display_designator = "V4";
  rows[2].display_designator = "W4";
  PublicComponentIndex index;
  index["P1"][4] = {0, true};
  index["P2"][4] = {1, true};
  index["P1x"][4] = {2, true};
  index["P1"][5] = {0, false};
  struct Case {
    const char* id;
    std::uint64_t component;
    const char* designator;
  };
  const std::vector<Case> cases{{"P1:physical_net:N:terminal:0", 4, "U4A"},
                                {"P1:physical_net:N:terminal:1", 5, ""},
                                {"P1x:physical_net:N:terminal:2", 4, "W4"},
                                {"P1:physical_netx:N:terminal:3", 4, ""},
                                {"P2:physical_net:M:terminal:4", 4, "V4"},
                                {"Q:physical_net:M:terminal:5", 4, ""},
                                {"P1:physical_net:N:terminal:6", 4, "U4A"},
                                {"P2", 4, ""},
                                {"P2:physical_net:physical_net:M:terminal:7", 4, "V4"}};
  compiled_net::CompiledNet net;
  net.net_id = "P1:physical_net:N";
  net.scope = compiled_net::kCompiledFlatScope;
  for (const Case& c : cases) {
    compiled_net::CompiledTerminal& terminal = net.terminals.emplace_back();
    terminal.terminal_id = c.id;
    terminal.component_key = c.component;
  }
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  auto row = build_public_net_row(net, rows, index, budget, texts);
  ASSERT_TRUE(row.has_value()) << row.error().structured();
  ASSERT_EQ(row->terminals.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(row->terminals[k].legacy_display_designator, cases[k].designator) << cases[k].id;
  }
}

// A row lists its members' ids after the members, and charges each id again there: a ceiling
// crossed among those ids refuses the first id that crosses it, with the total it would reach,
// and leaves the ids before it charged.
TEST(PublicNetRows, ACeilingCrossedAmongTheListedIdsRefusesTheIdThatCrossesIt) {
  compiled_net::CompiledNet net;
  net.terminals.resize(3);
  net.terminals[0].terminal_id = "T1";
  net.terminals[1].terminal_id = "T22";
  net.terminals[2].terminal_id = "T333";
  // The members charge their ids and the pin type "INPUT" each: 24 bytes. The list of ids then
  // reaches 26, 29 and 33, and the row's scope comes last.
  const struct {
    std::uint64_t ceiling;
    std::uint64_t refused_at;  // 0: the row is built
    std::uint64_t used;
  } cases[] = {{24, 26, 24}, {25, 26, 24}, {26, 29, 26}, {28, 29, 26}, {29, 33, 29}, {32, 33, 29},
               {33, 33 + compiled_net::kLogicalLocalScope.size(), 33},
               {100, 0, 33 + compiled_net::kLogicalLocalScope.size()}};
  for (const auto& c : cases) {
    AssemblyBudget budget;
    budget.limits.total_generated_string_bytes = c.ceiling;
    compiled_design::SharedTextTable texts;
    auto row = build_public_net_row(net, {}, {}, budget, texts);
    EXPECT_EQ(budget.total_generated_string_bytes_used, c.used) << c.ceiling;
    if (c.refused_at == 0) {
      ASSERT_TRUE(row.has_value()) << row.error().structured();
      EXPECT_EQ(listed(row->listed_terminal_ids()), (std::vector<std::string>{"T1", "T22", "T333"}));
      continue;
    }
    ASSERT_FALSE(row.has_value()) << c.ceiling;
    EXPECT_EQ(row.error().structured(),
              limit_exceeded("compiler_assembly", "total_generated_string_bytes", c.refused_at, c.ceiling).structured())
        << c.ceiling;
  }
}

// The rows of one table hold a text they repeat once: an item its terminal's or endpoint's id,
// designator and pins, every item its document. Rows made through tables of their own are equal
// to them and charged the same.
TEST(PublicNetRows, RowsOfOneTableHoldEachRepeatedTextOnce) {
  const auto nets = [] {
    std::vector<compiled_net::CompiledNet> made(2);
    made[0].net_id = "P1:physical_net:N1";
    made[0].scope = "physical_local";
    made[0].terminals.resize(1);
    made[0].terminals[0].terminal_id = "P1:physical_net:N1:terminal:U1:1_and_enough_for_the_heap";
    made[0].terminals[0].terminal_designator = "U1";
    made[0].terminals[0].terminal_pin = "1";
    made[0].active_items = {item("P1:physical_net:N1:terminal:U1:1_and_enough_for_the_heap"), item("wire")};
    made[0].active_items[0].item_designator = "U1";
    made[0].active_items[0].item_pin = "1";
    made[1].net_id = "P1:physical_net:N2";
    made[1].scope = "physical_local";
    made[1].endpoints.resize(1);
    made[1].endpoints[0].endpoint_id = "P1:physical_net:N2:label:the_endpoint_of_the_net";
    made[1].endpoints[0].endpoint_role = "net_label";
    made[1].active_items = {item("P1:physical_net:N2:label:the_endpoint_of_the_net")};
    for (auto& net : made) {
      for (auto& i : net.active_items) i.item_physical_document = "P1:the_physical_document_of_the_sheet";
    }
    return made;
  };
  const std::vector<compiled_net::CompiledNet> given = nets();
  AssemblyBudget budget;
  compiled_design::SharedTextTable texts;
  std::vector<compiled_design::CompiledNetRow> rows;
  for (const auto& net : given) {
    auto row = build_public_net_row(net, {}, {}, budget, texts);
    ASSERT_TRUE(row.has_value()) << row.error().structured();
    rows.push_back(std::move(*row));
  }
  const auto& terminal = rows[0].terminals[0];
  const auto& pin = rows[0].items[0];
  EXPECT_EQ(pin.id, terminal.id);
  EXPECT_TRUE(pin.id.shares_copy_with(terminal.id) && pin.designator.shares_copy_with(terminal.designator) &&
              pin.pin.shares_copy_with(terminal.pin));
  EXPECT_TRUE(rows[1].items[0].id.shares_copy_with(rows[1].endpoints[0].id));
  EXPECT_EQ(rows[1].items[0].physical_document_id, "P1:the_physical_document_of_the_sheet");
  EXPECT_TRUE(rows[0].items[1].physical_document_id.shares_copy_with(pin.physical_document_id) &&
              rows[1].items[0].physical_document_id.shares_copy_with(pin.physical_document_id));
  for (std::size_t k = 0; k < given.size(); ++k) {
    AssemblyBudget alone;
    compiled_design::SharedTextTable own;
    auto row = build_public_net_row(nets()[k], {}, {}, alone, own);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(*row == rows[k]) << k;
    EXPECT_FALSE(row->items[0].id.shares_copy_with(rows[k].items[0].id));
  }
  AssemblyBudget apart;
  for (const auto& net : given) {
    compiled_design::SharedTextTable own;
    ASSERT_TRUE(build_public_net_row(net, {}, {}, apart, own).has_value());
  }
  EXPECT_EQ(apart.total_generated_string_bytes_used, budget.total_generated_string_bytes_used);
}

// A member's id is made for it alone: the row takes the very copy the net holds, given up or
// kept, and an item that stands for a terminal or an endpoint takes that member's copy of its id,
// however the id positions were found (lists compared or indexed). The table meets none of the
// ids: it holds the pin type and the items' kind alone.
TEST(PublicNetRows, MembersTakeTheirOwnIdsAndItemsTheirMembersCopies) {
  enum class Build { Copied, Given, KeepingInterfaceReads };
  for (const std::size_t count : {std::size_t{2}, std::size_t{12}}) {
    for (const Build build : {Build::Copied, Build::Given, Build::KeepingInterfaceReads}) {
      compiled_net::CompiledNet net;
      net.net_id = "P1:physical_net:N";
      net.scope = "physical_local";
      net.terminals.resize(count);
      net.endpoints.resize(count);
      for (std::size_t k = 0; k < count; ++k) {
        const std::string tail = std::to_string(k) + "_long_enough_to_live_on_the_heap";
        net.terminals[k].terminal_id = "P1:physical_net:N:terminal:" + tail;
        net.endpoints[k].endpoint_id = "P1:physical_net:N:endpoint:" + tail;
        // Equal texts made apart from the members' own.
        net.active_items.push_back(item("P1:physical_net:N:endpoint:" + tail));
        net.active_items.push_back(item("P1:physical_net:N:terminal:" + tail));
      }
      net.lines = {item("P1:physical_net:N:wire_long_enough_to_live_on_the_heap")};
      std::vector<compiled_design::SharedText> held;
      for (const auto& t : net.terminals) held.push_back(t.terminal_id);
      for (const auto& e : net.endpoints) held.push_back(e.endpoint_id);
      held.push_back(net.lines[0].item_id);
      AssemblyBudget budget;
      compiled_design::SharedTextTable texts;
      auto row = build == Build::Copied ? build_public_net_row(std::as_const(net), {}, {}, budget, texts)
                 : build == Build::Given
                     ? build_public_net_row(std::move(net), {}, {}, budget, texts)
                     : build_public_net_row_keeping_interface_reads(net, {}, {}, budget, texts);
      ASSERT_TRUE(row.has_value()) << row.error().structured();
      const auto context = std::to_string(count) + " " + std::to_string(static_cast<int>(build));
      ASSERT_EQ(row->items.size(), 2 * count + 1) << context;
      for (std::size_t k = 0; k < count; ++k) {
        EXPECT_TRUE(row->terminals[k].id.shares_copy_with(held[k])) << context << " " << k;
        EXPECT_TRUE(row->endpoints[k].id.shares_copy_with(held[count + k])) << context << " " << k;
        EXPECT_TRUE(row->items[k].id.shares_copy_with(row->terminals[k].id)) << context << " " << k;
        EXPECT_TRUE(row->items[count + k].id.shares_copy_with(row->endpoints[k].id)) << context << " " << k;
      }
      EXPECT_TRUE(row->items.back().id.shares_copy_with(held.back())) << context;
      EXPECT_EQ(texts.size(), 2u) << context;
    }
  }
}

// A net its caller gives up, whole or all but what the parent interface rows read, yields the
// row the copy does, charged alike: the items are sorted by their ids before any text leaves the
// net, and a refusal comes at the same text. A net that kept those reads still holds them.
TEST(PublicNetRows, ANetOrItsMembersGivenUpYieldTheCopiedRowAndItsCharges) {
  compiled_net::CompiledNet link;
  link.net_id = "S1:link";
  link.net_name = "DATA_0123456789_long_enough_to_live_on_the_heap";
  link.original_name = "data";
  link.scope = "inter_sheet_link";
  link.logical_document_id = "L1";
  link.physical_documents = {"P1", "P2"};
  link.aliases = {"D0"};
  link.source_net_ids = {"S1", "S2"};
  link.mutable_rare_members().parent_net_id = "S1";
  link.mutable_rare_members().child_net_id = "S2";
  link.link_ids = {"K1"};
  link.terminals.resize(1);
  link.terminals[0].terminal_id = "S2:terminal:with_a_heap_sized_identity";
  link.terminals[0].terminal_designator = "U1";
  link.endpoints.resize(2);
  link.endpoints[0].endpoint_id = "S1:label";
  link.endpoints[0].endpoint_role = "harness_power";
  link.endpoints[1].endpoint_id = "S2:entry";
  link.endpoints[1].endpoint_role = "sheet_entry";
  link.endpoints[1].endpoint_object_id = "entry_object_long_enough_to_live_on_the_heap";
  link.endpoints[1].endpoint_occurrence_id = "occurrence_long_enough_to_live_on_the_heap";
  link.endpoints[1].endpoint_name = "entry_name_long_enough_to_live_on_the_heap";
  link.endpoints[1].endpoint_element_id = "element_long_enough_to_live_on_the_heap";
  link.endpoints[1].set_endpoint_path({"harness_entry_of_the_path"});
  link.endpoints[1].set_bus_member_index(2);
  link.active_items = {item("S2:terminal:with_a_heap_sized_identity"), item("S9:y"), item("S1:label"),
                       item("S1:z:source:net_label")};
  link.lines = {item("S2:entry", 3)};
  link.hierarchy = compiled_net::CompiledNetHierarchy{"entry", "DATA", "data", {"S2"}, "harness_name"};
  // What the parent interface rows read of a physical net after its row is built.
  const auto interface_reads = [](const compiled_net::CompiledNet& net) {
    std::vector<std::tuple<std::string, std::string, std::string, std::vector<std::string>,
                           std::optional<std::uint64_t>>>
        endpoints;
    for (const compiled_net::CompiledEndpoint& e : net.endpoints) {
      endpoints.emplace_back(e.endpoint_role, e.endpoint_object_id, e.endpoint_occurrence_id, e.endpoint_path(),
                             e.bus_member_index());
    }
    return std::tuple{net.net_id, net.physical_documents, endpoints};
  };
  for (const bool whole : {true, false}) {
    for (const std::uint64_t total : {std::uint64_t{100'000}, std::uint64_t{140}, std::uint64_t{300}}) {
      AssemblyBudget copied;
      AssemblyBudget taken;
      copied.limits.total_generated_string_bytes = taken.limits.total_generated_string_bytes = total;
      compiled_design::SharedTextTable copied_texts;
      compiled_design::SharedTextTable taken_texts;
      auto copy = build_public_net_row(link, {}, {}, copied, copied_texts);
      compiled_net::CompiledNet given = link;
      auto moved = whole ? build_public_net_row(std::move(given), {}, {}, taken, taken_texts)
                         : build_public_net_row_keeping_interface_reads(given, {}, {}, taken, taken_texts);
      ASSERT_EQ(copy.has_value(), moved.has_value()) << whole << " " << total;
      // The smaller ceilings are reached among the endpoints, where kept and given-up texts
      // alternate, and past them.
      EXPECT_EQ(copy.has_value(), total > 1000);
      if (copy) {
        EXPECT_TRUE(*copy == *moved) << whole;
        EXPECT_EQ(item_ids(*moved), (std::vector<std::string>{"S1:label", "S1:z:source:net_label",
                                                              "S2:terminal:with_a_heap_sized_identity", "S2:entry",
                                                              "S9:y"}));
        if (!whole) {
          EXPECT_TRUE(interface_reads(given) == interface_reads(link));
          EXPECT_TRUE(given.terminals.empty() && given.active_items.empty() && given.lines.empty());
          // The texts nothing reads later went to the row rather than being copied.
          EXPECT_TRUE(given.net_name.empty() && given.endpoints[1].endpoint_name.empty() &&
                      given.endpoints[1].endpoint_element_id.empty());
        }
      } else {
        EXPECT_EQ(copy.error().structured(), moved.error().structured()) << whole;
      }
      EXPECT_EQ(copied.total_generated_string_bytes_used, taken.total_generated_string_bytes_used) << whole << total;
    }
  }
}

// A row offered the row of the one net it is made of holds that row's lists only when its own
// would read exactly the same; either way it is the row built on its own, charged alike, and a
// ceiling refuses it as it refuses that row.
TEST(PublicNetRows, ARowHoldsTheListsOfItsSourceOnlyWhereItsOwnWouldReadTheSame) {
  const auto physical = [] {
    compiled_net::CompiledNet net;
    net.net_id = "P1:physical_net:N";
    net.scope = "physical_local";
    net.terminals.resize(1);
    net.terminals[0].terminal_id = "P1:physical_net:N:terminal:0";
    net.terminals[0].terminal_designator = "U4";
    net.terminals[0].component_key = 4;
    net.terminals[0].object_key = 7;
    net.terminals[0].carried_code = 1;
    net.endpoints.resize(1);
    net.endpoints[0].endpoint_id = "E0";
    net.endpoints[0].endpoint_role = "harness_power";
    net.endpoints[0].set_location(compiled_net::EndpointLocation{{0, 0, 12}, {0, 0, 5}});
    net.active_items = {item("E0"), item("W1")};
    net.lines = {item("L1", 3)};
    return net;
  };
  const OneComponent component;
  AssemblyBudget source_budget;
  compiled_design::SharedTextTable texts;
  auto source = build_public_net_row(physical(), component.rows, component.index, source_budget, texts);
  ASSERT_TRUE(source.has_value()) << source.error().structured();
  using Net = compiled_net::CompiledNet;
  struct Case {
    const char* label;
    void (*change)(Net&);
    bool same;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"the same members", [](Net&) {}, true},
           {"a power port as it is published", [](Net& n) { n.endpoints[0].endpoint_role = "power_port"; }, true},
           {"another designator", [](Net& n) { n.terminals[0].terminal_designator = "U5"; }, false},
           {"another pin type", [](Net& n) { n.terminals[0].carried_code = 2; }, false},
           {"another part", [](Net& n) { n.terminals[0].part_index = 1; }, false},
           {"a component without a row", [](Net& n) { n.terminals[0].component_key = 5; }, false},
           {"another point", [](Net& n) { n.endpoints[0].set_location(std::nullopt); }, false},
           {"another item list", [](Net& n) { std::swap(n.active_items, n.removed_items); }, false},
           {"a removed item", [](Net& n) { n.lines[0].removed = true; }, false},
           {"another item text", [](Net& n) { n.lines[0].item_name = "L"; }, false},
       }) {
    Net flat = physical();
    flat.net_id = "F";
    flat.scope = compiled_net::kCompiledFlatScope;
    flat.source_net_ids = {"P1:physical_net:N"};
    c.change(flat);
    for (const std::uint64_t total : {std::uint64_t{100'000}, std::uint64_t{60}}) {
      AssemblyBudget offered_budget;
      AssemblyBudget alone_budget;
      offered_budget.limits.total_generated_string_bytes = alone_budget.limits.total_generated_string_bytes = total;
      compiled_design::SharedTextTable own;
      auto offered = build_public_net_row(flat, component.rows, component.index, offered_budget, texts, &*source);
      auto alone = build_public_net_row(flat, component.rows, component.index, alone_budget, own);
      ASSERT_EQ(offered.has_value(), alone.has_value()) << c.label << " " << total;
      EXPECT_EQ(offered.has_value(), total > 1000) << c.label;
      EXPECT_EQ(offered_budget.total_generated_string_bytes_used, alone_budget.total_generated_string_bytes_used)
          << c.label << " " << total;
      if (!offered) {
        EXPECT_EQ(offered.error().structured(), alone.error().structured()) << c.label;
        continue;
      }
      EXPECT_TRUE(*offered == *alone) << c.label;
      EXPECT_EQ(c.same, offered->terminals == source->terminals && offered->endpoints == source->endpoints &&
                            offered->items == source->items)
          << c.label;
      EXPECT_EQ(offered->terminals.shares_with(source->terminals), c.same) << c.label;
      EXPECT_EQ(offered->endpoints.shares_with(source->endpoints), c.same) << c.label;
      EXPECT_EQ(offered->items.shares_with(source->items), c.same) << c.label;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::public_rows
