/*
 * Builds small nets by hand and checks both entry points: the walk that removes terminals and
 * returns their ids, then the item split run alone with those ids on an untouched copy of a net.
 * It also checks when a net of two documents is refused.
 */
#include "design/internal/assembly_parts/managed_terminals.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

compiled_net::CompiledTerminal terminal(std::string id, std::uint64_t ordinal) {
  compiled_net::CompiledTerminal t;
  t.terminal_id = std::move(id);
  t.object_key = ordinal;
  return t;
}

compiled_net::CompiledNetItem net_item(std::string id, std::string kind, std::uint64_t ordinal) {
  compiled_net::CompiledNetItem i;
  i.item_id = std::move(id);
  i.item_kind = std::move(kind);
  i.item_physical_document = "P1";
  i.object_key = ordinal;
  return i;
}

TEST(ManagedTerminals, DuplicatePinsLeaveTerminalsAndItems) {
  compiled_net::CompiledNet net;
  net.physical_documents = {"P1"};
  net.terminals = {terminal("t1", 1), terminal("t2", 2), terminal("t3", 3)};
  // One item for each outcome: t2 goes with its terminal, pin2 moves to the removed items, pin5
  // has a key that is not listed, "odd" has another kind, and t1 belongs to a terminal that stays.
  net.active_items = {net_item("t2", "terminal", 0), net_item("pin2", "pin", 2),
                      net_item("pin5", "pin", 5), net_item("odd", "Pin", 2),
                      net_item("t1", "terminal", 0)};
  compiled_net::CompiledNet second = net;
  compiled_net::CompiledNet unplaced;  // no terminals: no single document needed
  unplaced.active_items = {net_item("p", "pin", 2)};
  std::vector<compiled_net::CompiledNet> nets = {net, unplaced};
  // Keys 2 and 3 take t2 and t3, which leaves t1 alone and makes the net single-pin. That t3 has
  // no item does not matter.
  const components_parts::ComponentDuplicatePinIds duplicates = {{"P1", {2, 3}}};
  const TerminalIdSet removed = collect_managed_terminals(nets, duplicates).value();
  EXPECT_EQ(removed, (TerminalIdSet{"t2", "t3"}));
  ASSERT_EQ(nets[0].terminals.size(), 1u);
  EXPECT_TRUE(nets[0].single_pin);
  std::vector<std::string> active;
  for (const auto& i : nets[0].active_items) active.push_back(i.item_id);
  EXPECT_EQ(active, (std::vector<std::string>{"pin5", "odd", "t1"}));
  ASSERT_EQ(nets[0].removed_items.size(), 1u);
  EXPECT_EQ(nets[0].removed_items[0].item_id, "pin2");
  EXPECT_EQ(nets[1].removed_items.size(), 1u);

  ASSERT_TRUE(split_managed_pin_items(second, duplicates, removed));
  EXPECT_EQ(second.active_items.size(), 3u);  // the terminal items of t2 go, pin2 moves

  // The net still has its terminals, so its two documents are an error; with no duplicates given,
  // the call returns before it looks at any net.
  compiled_net::CompiledNet ambiguous = net;
  ambiguous.physical_documents = {"P1", "P2"};
  std::vector<compiled_net::CompiledNet> bad = {ambiguous};
  EXPECT_EQ(collect_managed_terminals(bad, duplicates).error().structured(),
            invariant_failed("compiler_assembly", "publication pin source has ambiguous physical occurrence").structured());
  EXPECT_TRUE(collect_managed_terminals(bad, {}).value().empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
