/*
 * Joins the sheet entries found among each document's aggregate items to the logical sheet symbols
 * that carry them, in two passes. The first indexes symbols by owning document and then by text;
 * the second walks the documents in order and looks up each entry's parent in its own document's
 * index. Running out of memory or a failed copy ends the whole build with an error, so no partial
 * list is returned.
 */
#include "design/internal/assembly_parts/sheet_entry_symbols.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <unordered_map>

#include "design/internal/budget.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

constexpr std::string_view kSheetEntryPhase = "compiler_assembly";

using SymbolByText = std::unordered_map<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>>;

}  // namespace

DesignResult<std::vector<flattened::SheetInterfaceEntry>> build_sheet_entry_symbol_rows(
    const logical_hierarchy::LogicalHierarchy& logical, const std::vector<sources::SheetInput>& sheet_inputs) {
  // Each document's symbols by key and by identity, the first symbol in list order kept for a
  // text, so that an entry finds its symbol in one look-up.
  std::unordered_map<std::string_view, SymbolByText, core::StringHash, std::equal_to<>> symbols_of;
  if (!platform::try_allocating([&] {
    // The index keys are views into the strings of `logical`, and the values are positions in its
    // symbol list, so neither may change while the index is in use.
    for (std::uint64_t s = 0; s < logical.sheet_symbols.size(); ++s) {
      const logical_hierarchy::LogicalSheetSymbol& symbol = logical.sheet_symbols[s];
      SymbolByText& owned = symbols_of[symbol.logical_document_id];
      // An empty key is left out; otherwise an entry with an empty parent would match the first
      // symbol that has no key.
      if (!symbol.source_object_id.empty()) owned.try_emplace(symbol.source_object_id, s);
      // try_emplace never replaces: if symbol 0 has key K1 and symbol 1 has identity K1, the text
      // K1 stays with symbol 0.
      owned.try_emplace(symbol.logical_sheet_symbol_id, s);
    }
  })) {
    return std::unexpected(allocation_failed(kSheetEntryPhase, "sheet_entry_symbol_index", 1));
  }
  std::vector<flattened::SheetInterfaceEntry> rows;
  // Inputs and documents are paired by position, so the shorter list sets the bound and any
  // surplus is ignored.
  const std::uint64_t documents = std::min<std::uint64_t>(sheet_inputs.size(), logical.documents.size());
  for (std::uint64_t d = 0; d < documents; ++d) {
    const auto owned = symbols_of.find(logical.documents[d].logical_document_id);
    if (owned == symbols_of.end()) continue;
    for (const local_aggregate::AggregateItem& item : sheet_inputs[d].local_aggregate_source.items) {
      if (item.kind != local_aggregate::AggregateItemKind::SheetEntry) continue;
      const auto found = owned->second.find(item.parent);
      if (found == owned->second.end()) continue;
      const logical_hierarchy::LogicalSheetSymbol& symbol = logical.sheet_symbols[found->second];
      flattened::SheetInterfaceEntry row;
      FieldCopier copy(kSheetEntryPhase);
      copy(row.symbol_logical_id, symbol.logical_sheet_symbol_id, "sheet_entry_symbol_rows");
      copy(row.name, item.name, "sheet_entry_symbol_rows");
      copy(row.harness_type, item.harness_type, "sheet_entry_symbol_rows");
      // One check covers the three copies above and must come before the row is pushed.
      if (!copy.result()) return platform::forward_error(copy.result());
      row.repeat_flag = symbol.is_repeat ? 1 : 0;
      if (auto pushed = push_item(rows, std::move(row), kSheetEntryPhase, "sheet_entry_symbol_rows"); !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  return rows;
}

}  // namespace norvex::design::internal::assembly_parts
