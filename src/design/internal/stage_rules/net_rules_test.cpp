/*
 * Tests the net rules on a small design built by the helpers below. The link tests start from a
 * design that passes and spoil one fact at a time, which shows that the condition in question is
 * needed. The item tests run two predicates over the same rows, to pin down where their answers
 * part. Pointer results are compared with addresses in the source vectors, so those vectors stay
 * alive and unmodified while an index is in use.
 */
#include "design/internal/stage_rules/net_rules.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::stage_rules {
namespace {

using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using compiled_design::NetItemList;

// By default the item is active and not removed, which makes a sheet entry built this way foreign
// to the removed-entry rules.
CompiledNetItem item(std::string kind, std::string object_id, std::string document, bool removed = false,
                     NetItemList list = NetItemList::ActiveItems) {
  CompiledNetItem row;
  row.kind = std::move(kind);
  row.object_id = std::move(object_id);
  row.physical_document_id = std::move(document);
  row.removed = removed;
  row.source_list = list;
  return row;
}

CompiledNetRow side_net(std::string id, std::string document, std::string entry) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.scope = "physical_local";
  // `document` is copied here and again for the item below, so the net and its item agree on the
  // document as side nets require.
  net.physical_document_ids = {document};
  net.items = {item("harness_entry", std::move(entry), document)};
  return net;
}

CompiledNetRow link_net(std::string id, std::string parent, std::string child, std::vector<std::string> names) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.scope = "inter_sheet_link";
  net.parent_net_id = std::move(parent);
  net.child_net_id = std::move(child);
  // The names land in child_ids, the list that the harness-name evidence is searched in.
  net.hierarchy_link = compiled_design::CompiledNetHierarchyLink{"", "", "", std::move(names), "harness_name"};
  return net;
}

CompiledNetRow flat_net(std::string id, std::vector<std::string> sources, std::vector<std::string> links) {
  CompiledNetRow net;
  net.id = std::move(id);
  net.scope = "compiled_flat";
  // One default terminal is enough; without any, the index would leave this net out of its link
  // map.
  net.terminals = {compiled_design::CompiledNetTerminal{}};
  net.source_net_ids = std::move(sources);
  net.link_ids = std::move(links);
  return net;
}

// A parent sheet P and a child sheet C joined by the harness link L between nets NP and NC.
std::vector<CompiledNetRow> linked_design() {
  // The spoilers below address these nets by position: 0 parent side, 1 child side, 2 link, 3 flat
  // net.
  return {side_net("NP", "P", "entry-p"), side_net("NC", "C", "entry-c"), link_net("L", "NP", "NC", {"entry-c"}),
          flat_net("F", {"NP", "NC"}, {"L"})};
}

bool linked(const std::vector<CompiledNetRow>& nets) {
  // The index is built from the nets as passed in, so a spoiler has to run before this call.
  const NetIndex index(nets);
  const HarnessLinkRow rows[] = {{"NP", "NC", "L", "entry-c"}};
  return linked_harness_entries(index, "P", "C", "entry-p", rows);
}

TEST(LinkedHarnessEntries, EveryRowMustBeBackedByTheNets) {
  EXPECT_TRUE(linked(linked_design()));
  {
    const std::vector<CompiledNetRow> nets;
    // With no rows there is nothing to refute, so even a design without nets gives true.
    EXPECT_TRUE(linked_harness_entries(NetIndex(nets), "P", "C", "entry-p", {}));
  }
  struct Case {
    const char* fault;
    void (*spoil)(std::vector<CompiledNetRow>&);
  };
  // Each spoiler breaks the design in one respect and expects false. In the second case a valid
  // link net L is appended after the spoiled one, but look-up stops at the first net with that id.
  // In the eighth, F2 lists the sources in another order with X between them and still counts,
  // raising the total to 2.
  const Case cases[] = {
      {"link net missing", [](auto& nets) { nets[2].id = "L2"; }},
      {"link net of another scope, a later one would pass",
       [](auto& nets) {
         nets[2].scope = "physical_local";
         nets.push_back(link_net("L", "NP", "NC", {"entry-c"}));
       }},
      {"parent net on two documents", [](auto& nets) { nets[0].physical_document_ids.push_back("C"); }},
      {"child entry elsewhere", [](auto& nets) { nets[1].items.edit()[0].physical_document_id = "P"; }},
      {"link between other nets", [](auto& nets) { nets[2].child_net_id = "NP"; }},
      {"evidence by name only", [](auto& nets) { nets[2].hierarchy_link->match_kind = "name"; }},
      {"evidence without the entry", [](auto& nets) { nets[2].hierarchy_link->child_ids = {"entry-p"}; }},
      {"two flat nets join them", [](auto& nets) { nets.push_back(flat_net("F2", {"NC", "X", "NP"}, {"L"})); }},
      {"the flat net has no terminals", [](auto& nets) { nets[3].terminals.clear(); }},
      {"the flat net lacks the link", [](auto& nets) { nets[3].link_ids = {"L-other"}; }},
  };
  for (const Case& c : cases) {
    // A fresh design per case, because the spoilers edit it in place and faults would otherwise
    // pile up.
    auto nets = linked_design();
    c.spoil(nets);
    EXPECT_FALSE(linked(nets)) << c.fault;
  }
}

TEST(LinkedHarnessEntries, AFlatNetListingTheLinkTwiceCountsOnce) {
  auto nets = linked_design();
  // The duplicate stays within one net, so it must not look like a second flat net, which would
  // make the check for exactly one fail.
  nets[3].link_ids = {"L", "L"};
  const NetIndex index(nets);
  // The ids are given child first to show that their order does not affect the count.
  EXPECT_EQ(index.count_flat_nets_with_members("NC", "NP", "L"), 1u);
  EXPECT_TRUE(linked(nets));
  EXPECT_TRUE(confirming_link_net(index, "L", "NP", "NC", "entry-c"));
  // The link and both nets are right, but the evidence lists entry-c alone.
  EXPECT_FALSE(confirming_link_net(index, "L", "NP", "NC", "entry-p"));
  // G itself is not in the index; its source id NC is what gets resolved, to the second net of the
  // vector.
  EXPECT_EQ(source_net_of_flat_net(index, flat_net("G", {"NC"}, {})), &nets[1]);
}

TEST(InterfaceNetTests, ItemsAndEndpointsOfSheetEntries) {
  const ObjectIdSet entries{"e1", "e2"};
  const auto removed_entry = [](std::string id, NetItemList list = NetItemList::RemovedItems) {
    return item("sheet_entry", std::move(id), "P", true, list);
  };
  struct Case {
    const char* what;
    std::vector<CompiledNetItem> items;
    bool all_removed_entries;
    bool foreign;
  };
  // The two flags differ where one rule tests something the other ignores. e3 is outside the set,
  // which fails the first rule, yet it is a proper removed entry and so not foreign. An item from
  // the removed harness entries, or on document C, passes the first rule and is foreign by the
  // second. The empty id fails both, being absent from the set and explicitly refused.
  const Case cases[] = {
      {"no items", {}, true, false},
      {"removed entries of the set", {removed_entry("e1"), removed_entry("e2")}, true, false},
      {"an entry outside the set", {removed_entry("e1"), removed_entry("e3")}, false, false},
      {"an entry kept active", {removed_entry("e1"), item("sheet_entry", "e2", "P")}, false, true},
      {"from the removed harness entries", {removed_entry("e1", NetItemList::RemovedHarnessEntries)}, true, true},
      {"without object id", {removed_entry("")}, false, true},
      {"on another document", {item("sheet_entry", "e1", "C", true, NetItemList::RemovedItems)}, true, true},
      {"a port", {item("port", "e1", "P", true, NetItemList::RemovedItems)}, false, true},
  };
  for (const Case& c : cases) {
    CompiledNetRow net;
    net.items = c.items;
    EXPECT_EQ(removed_sheet_entry_items(net, entries), c.all_removed_entries) << c.what;
    EXPECT_EQ(foreign_items(net, "P"), c.foreign) << c.what;
  }
  CompiledNetRow net;
  EXPECT_FALSE(foreign_endpoints(net, entries));
  net.endpoints = {{.role = "sheet_entry", .object_id = "e1"}};
  EXPECT_FALSE(foreign_endpoints(net, entries));
  // e2 is in the set, so the role alone makes this endpoint foreign.
  net.endpoints.push_back({.role = "port", .object_id = "e2"});
  EXPECT_TRUE(foreign_endpoints(net, entries));
}

TEST(InterfaceNetTests, InterfaceSheetSymbolIsTheFirstWithAllThreeIds) {
  std::vector<compiled_design::CompiledPhysicalSheetSymbolRow> symbols(3);
  symbols[0].owner_physical_document_id = "P";
  symbols[0].child_physical_document_id = "C1";
  symbols[0].source_object_id = "S";
  // Symbol 1 copies symbol 0 and then changes its child document, so those two keys differ in one
  // id; symbol 2 repeats symbol 1's key entirely.
  symbols[1] = symbols[0];
  symbols[1].child_physical_document_id = "C2";
  symbols[2] = symbols[1];
  const PhysicalSheetSymbolIndex index(symbols);
  // Symbols 1 and 2 both match, and the earlier one must be returned.
  EXPECT_EQ(index.interface_sheet_symbol("P", "C2", "S"), &symbols[1]);
  EXPECT_EQ(index.interface_sheet_symbol("P", "C2", "T"), nullptr);
}

TEST(InterfaceNetTests, MalformedInterfaceEntries) {
  using Lists = std::pair<std::vector<std::string>, std::vector<std::string>>;
  struct Case {
    Lists lists;
    bool malformed;
  };
  // The pair of empty lists is malformed even though the lengths agree. In the last case the
  // lengths agree too, and the empty text is what fails.
  const Case cases[] = {{{{"a"}, {"b"}}, false},     {{{}, {}}, true},           {{{"a"}, {}}, true},
                        {{{"a", "b"}, {"c"}}, true}, {{{"a", ""}, {"b", "c"}}, true}};
  for (const Case& c : cases) {
    // The well-formed "ok" entry shows that one bad entry spoils the whole map, and that a good
    // one does not cause a false alarm.
    const std::map<std::string, Lists> entries{{"ok", {{"x"}, {"y"}}}, {"entry", c.lists}};
    EXPECT_EQ(malformed_interface_entry(entries), c.malformed);
  }
  EXPECT_FALSE(malformed_interface_entry(std::map<std::string, Lists>{}));
}

}  // namespace
}  // namespace norvex::design::internal::stage_rules
