/*
 * Checks the linking steps one at a time: building the indexes, finding a symbol's entries,
 * matching their names to child ports, and stopping at a ceiling or a bad position. Each test
 * checks the cross references used along with the result, so a change in the number of lookups
 * fails here even when the output is the same. Inputs mix letter case while the expected keys are
 * in upper case, which also pins how names are folded. Maps written by hand are passed straight to
 * the lookups, so their keys must already be in that folded form.
 */
#include "design/internal/assembly_parts/local_compile/linked_sheet_entries.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts::local_compile {
namespace {

// Only the kind and the parent matter to the indexing tests; the ids stay empty, and named_entry
// fills them where they are needed.
local_aggregate::AggregateItem entry(std::string parent) {
  local_aggregate::AggregateItem item;
  item.kind = local_aggregate::AggregateItemKind::SheetEntry;
  item.name = "E";
  item.parent = std::move(parent);
  return item;
}

TEST(LinkedSheetEntries, IndexesChargeOneCrossReferencePerRowAndAreBuiltOnce) {
  logical_hierarchy::LogicalHierarchy hierarchy;
  hierarchy.documents.resize(2);
  hierarchy.documents[0].logical_document_id = "top";
  hierarchy.documents[1].logical_document_id = "child";
  hierarchy.sheet_symbols.resize(3);
  for (auto& symbol : hierarchy.sheet_symbols) symbol.logical_document_id = "Top";
  LinkContext context;
  ASSERT_TRUE(index_linked_documents_and_symbols(hierarchy, {}, context).has_value());
  // Two documents and three sheet symbols make 5.
  EXPECT_EQ(context.cross_references.used, 5u);
  EXPECT_EQ(context.linked_symbol_owner_index->at("TOP"), (std::vector<std::uint64_t>{0, 1, 2}));
  // The second call finds both indexes in place, so the count stays at 5.
  ASSERT_TRUE(index_linked_documents_and_symbols(hierarchy, {}, context).has_value());
  EXPECT_EQ(context.cross_references.used, 5u);

  // The kind is left at its default, so this item has a usable parent and is still passed over for
  // not being a sheet entry.
  local_aggregate::AggregateItem label;
  label.parent = "S";
  const std::vector<local_aggregate::AggregateItem> items{entry("S"), label, entry(""), entry("s")};
  auto by_parent = index_sheet_entries_by_parent(items, {}, context);
  ASSERT_TRUE(by_parent.has_value());
  // All four items are charged, 5 + 4 = 9, though only positions 0 and 3 are indexed: 1 is of
  // another kind and 2 has no parent.
  EXPECT_EQ(context.cross_references.used, 9u);
  ASSERT_EQ(by_parent->size(), 1u);
  EXPECT_EQ(by_parent->at("S"), (std::vector<std::uint64_t>{0, 3}));
}

TEST(LinkedSheetEntries, FindASymbolsEntriesUnderAnyOfItsIdentities) {
  // The first list is out of order and shares position 1 with the second, so the cases below show
  // both the sorting and the removal of repeats.
  const LinkedSheetEntriesByParent by_parent{{"OBJ", {4, 1}}, {"OCC", {1, 2}}, {"ID", {7}}};
  struct Case {
    std::string object;
    std::string occurrence;
    std::string id;
    std::vector<std::uint64_t> positions;
    std::uint64_t cross_references;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", "", {}, 0},
           {"obj", "occ", "", {1, 2, 4}, 2},
           // Identities with one key are looked up once.
           {"Obj", "obj", "OBJ", {1, 4}, 1},
           // A key without entries still costs a cross reference.
           {"none", "", "id", {7}, 2},
       }) {
    logical_hierarchy::LogicalSheetSymbol symbol;
    symbol.source_object_id = c.object;
    symbol.source_occurrence_id = c.occurrence;
    symbol.logical_sheet_symbol_id = c.id;
    LinkContext context;
    auto positions = collect_linked_sheet_entry_indexes(symbol, by_parent, {}, context);
    ASSERT_TRUE(positions.has_value());
    EXPECT_EQ(*positions, c.positions) << c.object << c.occurrence << c.id;
    EXPECT_EQ(context.cross_references.used, c.cross_references) << c.object << c.occurrence << c.id;
  }
  project::DesignLimits limits;
  // "OBJ" and "OCC" hold two rows each. Those 4 rows just fit a limit of 4 and are refused at 3,
  // even though the distinct positions are only three.
  limits.net_items = 4;
  logical_hierarchy::LogicalSheetSymbol symbol;
  symbol.source_object_id = "obj";
  symbol.source_occurrence_id = "occ";
  LinkContext context;
  EXPECT_TRUE(collect_linked_sheet_entry_indexes(symbol, by_parent, limits, context).has_value());
  limits.net_items = 3;
  auto refused = collect_linked_sheet_entry_indexes(symbol, by_parent, limits, context);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "linked_sheet_entry_owner_rows", 4, 3).structured());
}

// The parent is always "S", the key of the one identity a LinkedSymbol carries.
local_aggregate::AggregateItem named_entry(std::string name, std::string object_id, std::string element_id) {
  local_aggregate::AggregateItem item = entry("S");
  item.name = std::move(name);
  item.object_id = std::move(object_id);
  item.element_id = std::move(element_id);
  return item;
}

// A symbol "s" with the given child references; only "child-b" has ports, named A and B.
struct LinkedSymbol {
  logical_hierarchy::LogicalSheetSymbol symbol;
  LinkContext context;
  // The cache is filled by hand, so no sheet inputs are needed. Any reference other than "child-b"
  // is absent from it and behaves as a child without that port.
  LinkedSymbol(std::vector<std::string> children, bool repeated, const project::DesignLimits& limits = {})
      : context(limits) {
    symbol.source_object_id = "s";
    symbol.child_logical_document_ids = std::move(children);
    symbol.is_repeat = repeated;
    // The reference is stored as written, since the cache is searched with the raw text, while the
    // port names are stored as folded keys.
    context.linked_child_port_cache["child-b"] = NameKeySet{"A", "B"};
  }
};

TEST(LinkedSheetEntries, MatchedEntriesGiveTheirNonEmptyIdentities) {
  // Entry 2 matches but has no identity to give, entry 3 names no port, and entry 4 matches only
  // through its inner name.
  const std::vector<local_aggregate::AggregateItem> items{
      named_entry("a", "obj-a", "el-a"), named_entry("b", "", "el-b"), named_entry("B", "", ""),
      named_entry("C", "obj-c", "el-c"), named_entry("Repeat( a )", "obj-r", "")};
  const LinkedSheetEntriesByParent by_parent{{"S", {0, 1, 2, 3, 4}}};
  struct Case {
    bool repeated;
    std::vector<std::string> identities;
  };
  for (const Case& c : std::initializer_list<Case>{
           // The REPEAT form is looked up under its full name on a plain symbol...
           {false, {"OBJ-A", "EL-A", "EL-B"}},
           // ...and under its inner name on a repeated one.
           {true, {"OBJ-A", "EL-A", "EL-B", "OBJ-R"}},
       }) {
    LinkedSymbol linked({"child-a", "child-b", "child-c"}, c.repeated);
    std::vector<std::string> identities;
    ASSERT_TRUE(collect_linked_sheet_entries(linked.symbol, items, by_parent, identities, {}, linked.context));
    EXPECT_EQ(identities, c.identities) << c.repeated;
    // One lookup for the symbol's one identity; two references per matched entry (the match is
    // on the second) and three per unmatched one.
    const std::uint64_t unmatched = c.repeated ? 1 : 2;
    // On the plain symbol "C" and the repeat form fail: 1 + 2 * 3 + 3 * 2 = 13. On the repeated
    // one only "C" fails: 1 + 2 * 4 + 3 * 1 = 12.
    EXPECT_EQ(linked.context.cross_references.used, 1 + 2 * (5 - unmatched) + 3 * unmatched) << c.repeated;
  }

  // With no children the entries are still looked up, which costs the single reference, but there
  // is no child to examine for any of them.
  LinkedSymbol orphan({}, false);
  std::vector<std::string> identities;
  ASSERT_TRUE(collect_linked_sheet_entries(orphan.symbol, items, by_parent, identities, {}, orphan.context));
  EXPECT_TRUE(identities.empty());
  EXPECT_EQ(orphan.context.cross_references.used, 1u);
}

TEST(LinkedSheetEntries, CollectingStopsAtTheCrossReferenceCeilingAndAtAnAbsentEntry) {
  const std::vector<local_aggregate::AggregateItem> items{named_entry("Z", "obj", "el")};
  project::DesignLimits limits;
  limits.total_cross_references = 10;
  LinkedSymbol linked({"child-a", "child-b"}, false, limits);
  // The lookup brings the count to 9 and "child-a" to 10; "child-b" would make it 11 and is
  // refused, leaving the counter at 10.
  linked.context.cross_references.used = 8;  // the symbol's lookup takes the last but one
  std::vector<std::string> identities;
  auto refused =
      collect_linked_sheet_entries(linked.symbol, items, {{"S", {0}}}, identities, limits, linked.context);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler_assembly", "total_cross_references", 11, 10).structured());
  EXPECT_EQ(linked.context.cross_references.used, 10u);

  LinkedSymbol absent({"child-b"}, false);
  // The index names position 1 while `items` holds one element. Entry 0 passes without a match,
  // then position 1 fails.
  auto missing = collect_linked_sheet_entries(absent.symbol, items, {{"S", {0, 1}}}, identities, {}, absent.context);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().structured(),
            invariant_failed("compiler_assembly", "linked sheet entry is absent").structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::local_compile
