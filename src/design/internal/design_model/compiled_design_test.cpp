#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/model.hpp"

namespace norvex::design::internal::compiled_design {
namespace {

CompiledNetItem full_item(const std::string& id, const std::string& kind, bool removed) {
  CompiledNetItem item;
  item.id = id;
  item.kind = kind;
  item.name = id + ".name";
  item.parent_id = id + ".parent";
  item.element_id = id + ".element";
  item.object_id = id + ".object";
  item.designator = "R1";
  item.pin = "2";
  item.pin_name = "B";
  item.physical_document_id = "physical:0";
  item.connection_point = ConnectionPoint{10, -20};
  item.removed = removed;
  item.inferred_from_harness = true;
  item.source_list = NetItemList::RemovedItems;
  return item;
}

CompiledNetItem without_id(CompiledNetItem item) {
  item.id = {};
  return item;
}

CompiledNetRow net_of(const std::string& scope, std::vector<CompiledNetItem> items) {
  CompiledNetRow net;
  net.id = scope + ":net";
  net.scope = scope;
  net.items = std::move(items);
  return net;
}

// The items of the nets of the given scopes lose their ids and nothing else; a list two nets
// share is changed once and stays shared, and the nets of other scopes keep their items whole.
TEST(DroppedItemIds, LeaveTheChosenScopesItemsWithoutIdsAndSharedListsShared) {
  const std::vector<CompiledNetItem> shared = {full_item("a", "pin", false), full_item("b", "net_label", true)};
  const std::vector<CompiledNetItem> own = {full_item("c", "port", false)};
  std::vector<CompiledNetRow> nets = {net_of("physical_local", shared), net_of("compiled_flat", {}),
                                      net_of("compiled_flat", own), net_of("logical_local", own)};
  nets[1].items = nets[0].items;
  const core::SharedList<CompiledNetItem> untouched = nets[3].items;

  ASSERT_TRUE(drop_item_ids(nets, {"physical_local", "compiled_flat"}));

  EXPECT_TRUE(nets[0].items.shares_with(nets[1].items));
  struct Case {
    std::size_t net;
    const std::vector<CompiledNetItem>* was;
  };
  for (const Case& c : {Case{0, &shared}, Case{1, &shared}, Case{2, &own}}) {
    ASSERT_EQ(nets[c.net].items.size(), c.was->size()) << c.net;
    for (std::size_t k = 0; k < c.was->size(); ++k) {
      EXPECT_TRUE(nets[c.net].items[k] == without_id((*c.was)[k])) << c.net << " " << k;
    }
  }
  EXPECT_TRUE(nets[3].items.shares_with(untouched));
  EXPECT_TRUE(nets[3].items == own);
}

// However many chosen nets hold one list, and in whatever order they stand, they end holding one
// changed copy of it, apart from the copies of the other lists; a net of another scope that held
// the list too keeps it whole. The nets run long enough, and one list is long enough, for the walk
// to fetch nets and items ahead of the one it changes.
TEST(DroppedItemIds, ChangeEachListOnceForAllTheChosenNetsThatHoldIt) {
  std::vector<std::vector<CompiledNetItem>> lists = {
      {full_item("a", "pin", false)}, {full_item("b", "port", false), full_item("c", "pin", true)},
      {full_item("d", "net_label", false)}, {}};
  for (int k = 0; k < 40; ++k) lists[3].push_back(full_item("e" + std::to_string(k), "pin", k % 3 == 0));
  // Each net's scope and the list it holds.
  std::vector<std::pair<std::string, std::size_t>> held = {
      {"compiled_flat", 0}, {"compiled_flat", 1}, {"physical_local", 0}, {"compiled_flat", 1},
      {"compiled_flat", 0}, {"compiled_flat", 2}, {"logical_local", 2}};
  for (std::size_t k = 0; k < 30; ++k) {
    held.emplace_back(k % 4 == 1 ? "logical_local" : "compiled_flat", k % 7 == 3 ? 3 : k % 3);
  }
  held.emplace_back("physical_local", 3);
  std::vector<core::SharedList<CompiledNetItem>> made(lists.begin(), lists.end());
  std::vector<CompiledNetRow> nets;
  for (const auto& [scope, list] : held) {
    nets.push_back(net_of(scope, {}));
    nets.back().items = made[list];
  }
  made.clear();
  ASSERT_TRUE(drop_item_ids(nets, {"physical_local", "compiled_flat"}));

  for (std::size_t n = 0; n < nets.size(); ++n) {
    const std::vector<CompiledNetItem>& was = lists[held[n].second];
    const bool chosen = held[n].first != "logical_local";
    ASSERT_EQ(nets[n].items.size(), was.size()) << n;
    for (std::size_t k = 0; k < was.size(); ++k) {
      EXPECT_TRUE(nets[n].items[k] == (chosen ? without_id(was[k]) : was[k])) << n << " " << k;
    }
    for (std::size_t m = 0; m < nets.size(); ++m) {
      const bool same_list = held[n].second == held[m].second && chosen == (held[m].first != "logical_local");
      EXPECT_EQ(nets[n].items.shares_with(nets[m].items), same_list) << n << " " << m;
    }
  }
}

// A list that only chosen nets hold is changed where it stands, not copied; one that someone
// else holds too is changed in a copy, and that holder keeps the list whole.
TEST(DroppedItemIds, ChangeAListInPlaceUnlessSomeoneElseHoldsIt) {
  const std::vector<CompiledNetItem> items = {full_item("a", "pin", false), full_item("b", "port", true)};
  for (const bool held_elsewhere : {false, true}) {
    std::vector<CompiledNetRow> nets = {net_of("physical_local", items), net_of("compiled_flat", {}),
                                        net_of("compiled_flat", {})};
    nets[1].items = nets[0].items;
    nets[2].items = nets[0].items;
    std::optional<core::SharedList<CompiledNetItem>> elsewhere;
    if (held_elsewhere) elsewhere = nets[0].items;
    const CompiledNetItem* was_at = nets[0].items.data();

    ASSERT_TRUE(drop_item_ids(nets, {"physical_local", "compiled_flat"})) << held_elsewhere;

    for (std::size_t n = 0; n < nets.size(); ++n) {
      EXPECT_TRUE(nets[n].items.shares_with(nets[0].items)) << held_elsewhere << " " << n;
      ASSERT_EQ(nets[n].items.size(), items.size()) << held_elsewhere << " " << n;
      for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_TRUE(nets[n].items[k] == without_id(items[k])) << held_elsewhere << " " << n << " " << k;
      }
    }
    EXPECT_EQ(nets[0].items.data() == was_at, !held_elsewhere);
    if (held_elsewhere) {
      EXPECT_FALSE(elsewhere->shares_with(nets[0].items));
      EXPECT_TRUE(*elsewhere == items);
    }
  }
}

// The terminals and endpoints of the chosen nets go with their ids, and nothing else does: the
// nets of other scopes keep theirs, and every net keeps its items. The nets run long enough, with
// lists long enough, for the walk to fetch the lists of nets ahead of the one it lets go.
TEST(DroppedTerminalsAndEndpoints, LeaveOnlyTheChosenNetsWithoutThem) {
  constexpr std::size_t kMembers = 20;
  const auto with_members = [](const std::string& scope) {
    CompiledNetRow net = net_of(scope, {full_item(scope + ".item", "pin", false)});
    std::vector<CompiledNetTerminal> terminals(kMembers);
    std::vector<CompiledNetEndpoint> endpoints(kMembers);
    for (std::size_t k = 0; k < kMembers; ++k) {
      terminals[k].id = scope + ".terminal" + std::to_string(k);
      terminals[k].pin_name = "a pin name longer than a short text" + std::to_string(k);
      net.terminal_ids.push_back(terminals[k].id);
      endpoints[k].id = scope + ".endpoint" + std::to_string(k);
      net.endpoint_ids.push_back(endpoints[k].id);
    }
    net.terminals = std::move(terminals);
    net.endpoints = std::move(endpoints);
    return net;
  };
  struct Case {
    std::optional<std::string_view> scope;
    std::vector<bool> kept;  // per net: logical_local, compiled_flat
  };
  for (const Case& c : {Case{"logical_local", {false, true}}, Case{"compiled_flat", {true, false}},
                        Case{"inter_sheet_link", {true, true}}, Case{std::nullopt, {false, false}}}) {
    std::vector<CompiledNetRow> nets;
    for (int k = 0; k < 15; ++k) {
      nets.push_back(with_members("logical_local"));
      nets.push_back(with_members("compiled_flat"));
    }
    // A list held by nets of both scopes stays with the one that keeps it.
    nets[7].terminals = nets[4].terminals;
    const core::SharedList<CompiledNetTerminal> shared = nets[4].terminals;
    drop_terminals_and_endpoints(nets, c.scope);
    for (std::size_t n = 0; n < nets.size(); ++n) {
      const std::size_t members = c.kept[n % 2] ? kMembers : 0;
      EXPECT_EQ(nets[n].terminals.size(), members) << c.scope.value_or("every") << " " << n;
      EXPECT_EQ(nets[n].listed_terminal_ids().size(), members) << c.scope.value_or("every") << " " << n;
      EXPECT_EQ(nets[n].endpoints.size(), members) << c.scope.value_or("every") << " " << n;
      EXPECT_EQ(nets[n].listed_endpoint_ids().size(), members) << c.scope.value_or("every") << " " << n;
      EXPECT_EQ(nets[n].items.size(), 1u) << c.scope.value_or("every") << " " << n;
    }
    EXPECT_EQ(shared.size(), kMembers);
    EXPECT_EQ(shared[kMembers - 1].id, "logical_local.terminal19");
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_design
