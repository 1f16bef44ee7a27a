/*
 * Checks how sheet entries are found for a sheet symbol and what each lookup costs. The first test
 * builds the run's indexes and the index by parent text in one LinkContext, so its cross-reference
 * count adds up across calls. The second looks symbols up in a hand-written index, with a new
 * context for each case, and then tries the row limit.
 */
#include "design/assembly_parts/local_compile/linked_sheet_entries.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts::local_compile {
namespace {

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
  EXPECT_EQ(context.cross_references.used, 5u);
  // The owner is written Top and found under TOP, so keys are folded to upper case. The charge is
  // 2 documents + 3 symbols = 5.
  EXPECT_EQ(context.linked_symbol_owner_index->at("TOP"), (std::vector<std::uint64_t>{0, 1, 2}));
  // A second call finds the indexes in the context and charges nothing more.
  ASSERT_TRUE(index_linked_documents_and_symbols(hierarchy, {}, context).has_value());
  EXPECT_EQ(context.cross_references.used, 5u);

  local_aggregate::AggregateItem label;
  label.parent = "S";
  const std::vector<local_aggregate::AggregateItem> items{entry("S"), label, entry(""), entry("s")};
  auto by_parent = index_sheet_entries_by_parent(items, {}, context);
  ASSERT_TRUE(by_parent.has_value());
  // All four items are charged, 5 + 4 = 9, though only two are indexed: the label is no sheet
  // entry and the empty parent gives no key. S and s share one key.
  EXPECT_EQ(context.cross_references.used, 9u);
  ASSERT_EQ(by_parent->size(), 1u);
  EXPECT_EQ(by_parent->at("S"), (std::vector<std::uint64_t>{0, 3}));
}

TEST(LinkedSheetEntries, FindASymbolsEntriesUnderAnyOfItsIdentities) {
  // OBJ is out of order and shares position 1 with OCC, so the results show both the sorting and
  // the removal of duplicates.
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
  // The limit counts rows before duplicates go: OBJ and OCC give 2 + 2 = 4 rows for 3 distinct
  // positions, so 4 passes and 3 is refused.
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

}  // namespace
}  // namespace norvex::design::assembly_parts::local_compile
