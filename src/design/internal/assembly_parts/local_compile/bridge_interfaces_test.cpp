/*
 * Exercises the bridge sets and the linked-entry identities on a small hierarchy of a top sheet
 * and one child. The fixture puts entries on the top sheet and ports on the child, and the tests
 * then compare the resulting ids, the cached port names and the counters in the link context.
 * Fresh contexts are used between runs because cache and counters carry over. The last test
 * bypasses the fixture and fills the cache by hand.
 */
#include "design/internal/assembly_parts/local_compile/bridge_interfaces.hpp"

#include <gtest/gtest.h>

#include "design/internal/assembly_parts/local_compile/linked_sheet_entries.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {
namespace {

using local_aggregate::AggregateItem;
using local_aggregate::AggregateItemKind;

AggregateItem item(AggregateItemKind kind, std::string name, std::string element, std::string object = "",
                   std::string parent = "") {
  // The source occurrence id stays empty, so a row can contribute at most its element and object
  // ids to a bridge set.
  AggregateItem row;
  row.kind = kind;
  row.name = std::move(name);
  row.element_id = std::move(element);
  row.object_id = std::move(object);
  row.parent = std::move(parent);
  return row;
}

// A top document with one sheet symbol S over a child document.
struct TwoSheets {
  logical_hierarchy::LogicalHierarchy hierarchy;
  std::vector<sources::SheetInput> inputs;

  explicit TwoSheets(bool repeat = false) {
    // Documents and inputs correspond by position: 0 is the top sheet and 1 the child. Changing
    // the order of one list means changing the other.
    hierarchy.documents.resize(2);
    hierarchy.documents[0].logical_document_id = "top";
    hierarchy.documents[1].logical_document_id = "child";
    hierarchy.sheet_symbols.resize(1);
    logical_hierarchy::LogicalSheetSymbol& symbol = hierarchy.sheet_symbols[0];
    symbol.logical_sheet_symbol_id = "top:sheet_symbol:S";
    symbol.logical_document_id = "top";
    // This must equal the parent given to the entries in entry(), or the symbol would find none of
    // them.
    symbol.source_object_id = "S";
    symbol.child_logical_document_ids = {"child"};
    symbol.is_repeat = repeat;
    inputs.resize(2);
  }
  void entry(std::string name, std::string element, std::string object = "") {
    inputs[0].local_aggregate_source.items.push_back(
        item(AggregateItemKind::SheetEntry, std::move(name), std::move(element), std::move(object), "S"));
  }
  void port(std::string name, std::string element) {
    inputs[1].local_aggregate_source.items.push_back(item(AggregateItemKind::Port, std::move(name), std::move(element)));
  }
};

TEST(BridgeInterfaces, JoinEntriesToChildPortsAndBusMembers) {
  TwoSheets sheets;
  sheets.entry("D3", "S_D3", "E3");
  // D8 lies just outside D[0..7], so S_D8 must be missing from the expected set.
  sheets.entry("D8", "S_D8");
  // The lower-case entry is meant to meet the port CLK, which shows that names are compared as
  // keys and not as written.
  sheets.entry("clk", "S_CLK");
  sheets.port("D[0..7]", "P_D");
  sheets.port("CLK", "P_CLK");
  LinkContext context;
  auto sets = build_bridge_interface_documents(sheets.hierarchy, sheets.inputs, "HIERARCHICAL", {}, context);
  ASSERT_TRUE(sets.has_value()) << sets.error().structured();
  // D3 contributes two ids, its object id E3 and its element id S_D3, while clk has no object id
  // and contributes one.
  EXPECT_EQ((*sets)[0], (local_scalar::InterfaceRecord{"E3", "S_CLK", "S_D3"}));
  EXPECT_EQ((*sets)[1], (local_scalar::InterfaceRecord{"P_CLK", "P_D"}));
  // The child's port names: the range, its eight members and CLK.
  EXPECT_EQ(context.linked_child_port_cache.at("child").size(), 10u);

  // A separate context is needed here, as the first run has already filled the cache and raised
  // the counters that must be zero below.
  LinkContext flat;
  auto none = build_bridge_interface_documents(sheets.hierarchy, sheets.inputs, "FLAT", {}, flat);
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE((*none)[0].empty() && (*none)[1].empty());
  EXPECT_TRUE(flat.linked_child_port_cache.empty());
  EXPECT_EQ(flat.cross_references.used, 0u);
}

TEST(BridgeInterfaces, ARangeAddsEveryMemberInItsOwnOrder) {
  TwoSheets sheets;
  // There is no sheet entry in this test, yet the names are still expected in the cache: a child's
  // ports are collected per symbol, before any entry is matched.
  sheets.port("DATA[5..2]", "P");
  LinkContext context;
  ASSERT_TRUE(build_bridge_interface_documents(sheets.hierarchy, sheets.inputs, "HIERARCHICAL", {}, context));
  EXPECT_EQ(context.linked_child_port_cache.at("child"),
            (NameKeySet{"DATA[5..2]", "DATA5", "DATA4", "DATA3", "DATA2"}));
  // Positions 5, 4, 3 and 2 make four expansions. The range text is a fifth key in the cache but
  // is not counted as a member.
  EXPECT_EQ(context.bus_member_expansions.used, 4u);
}

TEST(LinkedSheetEntryIdentities, ListTheKeysOfEntriesThatReachAChildPort) {
  struct Case {
    bool repeat;
    std::string entry;
    std::vector<std::string> identities;
  };
  // The rows pair a plain and a REPEAT name with both kinds of symbol. REPEAT(A) reaches port a
  // only when the symbol repeats, and B has no port at all. The expected ids are upper case
  // although the fixture passes obj and S_a, because the result holds name keys.
  for (const Case& c : std::initializer_list<Case>{
           {false, "A", {"OBJ", "S_A"}},
           {true, "REPEAT(A)", {"OBJ", "S_A"}},
           {false, "REPEAT(A)", {}},
           {false, "B", {}},
       }) {
    TwoSheets sheets(c.repeat);
    sheets.entry(c.entry, "S_a", "obj");
    sheets.port("a", "P");
    LinkContext context;
    auto identities =
        collect_linked_sheet_entry_identities(0, sheets.hierarchy, sheets.inputs, "STRICT_HIERARCHICAL", {}, context);
    ASSERT_TRUE(identities.has_value()) << identities.error().structured();
    EXPECT_EQ(*identities, c.identities) << c.entry;
  }
  TwoSheets sheets;
  sheets.entry("A", "S_A");
  sheets.port("A", "P");
  LinkContext context;
  // Entry and port have the same name here, so the empty result comes from the mode alone, and the
  // zero counter shows that no comparison was charged.
  auto global = collect_linked_sheet_entry_identities(0, sheets.hierarchy, sheets.inputs, "GLOBAL", {}, context);
  ASSERT_TRUE(global.has_value());
  EXPECT_TRUE(global->empty());
  EXPECT_EQ(context.cross_references.used, 0u);
}

TEST(LinkedSheetEntryIdentities, CountOneCrossReferencePerChildExaminedUntilAMatch) {
  logical_hierarchy::LogicalSheetSymbol symbol;
  symbol.source_object_id = "S";
  // Only c2 will have cached names. A search that went on to c3 after the match would raise the
  // count to 4.
  symbol.child_logical_document_ids = {"c1", "c2", "c3"};
  const std::vector<AggregateItem> items{item(AggregateItemKind::SheetEntry, "A", "", "", "S")};
  // The value 0 is the position of the entry in items, filed under the parent id that the symbol
  // carries as its source object id.
  const LinkedSheetEntriesByParent by_parent{{"S", {0}}};
  LinkContext context;
  // Filling the cache directly replaces the hierarchy and the document index, which this call does
  // not take.
  context.linked_child_port_cache["c2"] = {"A"};
  std::vector<std::string> identities;
  ASSERT_TRUE(collect_linked_sheet_entries(symbol, items, by_parent, identities, {}, context));
  // One for the symbol's identity key, then c1 and the matching c2; an entry without texts
  // adds no key.
  EXPECT_EQ(context.cross_references.used, 3u);
  EXPECT_TRUE(identities.empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::local_compile
