/*
 * Checks the entry-to-symbol join on two small documents whose symbols share texts, so that
 * precedence, document scope and item kind each decide at least one row. The two helpers build
 * items and symbols from just the fields the join reads, and one comparison of the whole list
 * covers content and order together.
 */
#include "design/internal/assembly_parts/sheet_entry_symbols.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts {
namespace {

local_aggregate::AggregateItem item(std::string name, std::string parent,
                                    local_aggregate::AggregateItemKind kind = local_aggregate::AggregateItemKind::SheetEntry,
                                    std::string harness_type = "") {
  local_aggregate::AggregateItem made;
  made.name = std::move(name);
  made.parent = std::move(parent);
  made.kind = kind;
  made.harness_type = std::move(harness_type);
  return made;
}

logical_hierarchy::LogicalSheetSymbol symbol(std::string id, std::string owner, std::string key, bool repeat) {
  logical_hierarchy::LogicalSheetSymbol made;
  made.logical_sheet_symbol_id = std::move(id);
  made.logical_document_id = std::move(owner);
  made.source_object_id = std::move(key);
  made.is_repeat = repeat;
  return made;
}

TEST(SheetEntrySymbolRows, EachEntryTakesTheFirstSymbolOfItsDocumentByKeyOrIdentity) {
  logical_hierarchy::LogicalHierarchy logical;
  // Document 0 goes with sheet 0 and document 1 with sheet 1 by position, so both lists need the
  // same order.
  logical.documents.resize(2);
  logical.documents[0].logical_document_id = "D0";
  logical.documents[1].logical_document_id = "D1";
  // S2's identity is S1's key: the entry naming it belongs to S1, the earlier symbol.
  logical.sheet_symbols = {symbol("S1", "D0", "K1", true), symbol("K1", "D0", "K2", false),
                           symbol("S3", "D0", "", false), symbol("S4", "D1", "K4", false)};
  std::vector<sources::SheetInput> sheets(2);
  // A finds K1 at the first symbol, giving S1 with repeat 1. B's parent K2 is the second symbol's
  // key, so its row carries that symbol's identity, K1. C matches by identity, as S3 has no key. E
  // is dropped for its kind, although its parent would match.
  sheets[0].local_aggregate_source.items = {
      item("A", "K1"),
      item("B", "K2", local_aggregate::AggregateItemKind::SheetEntry, "Bus2"),
      item("C", "S3"),
      item("D", "K4"),  // a symbol of another document
      item("E", "K1", local_aggregate::AggregateItemKind::Port),
      item("F", "NONE")};
  sheets[1].local_aggregate_source.items = {item("G", "S4")};
  auto rows = build_sheet_entry_symbol_rows(logical, sheets);
  ASSERT_TRUE(rows.has_value()) << rows.error().structured();
  // Seven items go in and four rows come out; D, E and F leave no gap or placeholder.
  EXPECT_EQ(*rows, (std::vector<flattened::SheetInterfaceEntry>{
                       {"S1", "A", "", 1}, {"K1", "B", "Bus2", 0}, {"S3", "C", "", 0}, {"S4", "G", "", 0}}));
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
