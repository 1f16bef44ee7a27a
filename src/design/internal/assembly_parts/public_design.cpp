/*
 * Builds the public sheet symbol rows and puts the physical document rows into file and room
 * order. For the symbols, lookups by document, placement and entry parent are made first; each
 * symbol then gathers its entries, its child documents and its own texts, charging every text to
 * the caller's budget. Lookups hold positions and borrow their keys from the inputs, which must
 * stay unchanged during the call. The first failure ends a call and is returned as an error.
 */
#include "design/internal/assembly_parts/public_design.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/components_parts/alpha_numeric_sort.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/move_to_positions.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

namespace {

// The phase named in the errors raised directly here; the tests compare against this text.
constexpr std::string_view kPublicDesignPhase = "compiler_assembly";

// Turns an unsigned count into the signed number of a public row, or fails with the given message.
// 2^63 - 1 passes and 2^63 is refused, where a bare cast would give a negative number.
DesignResult<std::int64_t> signed_value(std::uint64_t value, std::string_view message) {
  // The signed maximum is widened to unsigned, which loses nothing, so both sides compare as
  // unsigned.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(invariant_failed(kPublicDesignPhase, std::string(message)));
  }
  return static_cast<std::int64_t>(value);
}

// An absent value stays absent and is no error, so a reader can tell it from a stated 0.
DesignResult<std::optional<std::int64_t>> signed_optional(const std::optional<std::uint64_t>& value) {
  if (!value) return std::optional<std::int64_t>();
  auto number = signed_value(*value, "compiled value is outside Int64");
  if (!number) return platform::forward_error(number);
  return std::optional<std::int64_t>(*number);
}

using PositionsByText = std::unordered_map<std::string_view, std::vector<std::size_t>, core::StringHash, std::equal_to<>>;

// The sheet-entry items of one document by their parent reference, each list in item order.
DesignResult<PositionsByText> entries_by_parent(const std::vector<local_aggregate::AggregateItem>& items) {
  // The keys are views of the items' parent texts, so the index must not outlive the items it was
  // built from.
  PositionsByText index;
  // The item count is an upper bound on the number of parents, so the table need not rehash during
  // the fill.
  if (auto reserved = reserve_items(index, items.size(), kPublicDesignPhase, "public_sheet_entry_index");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The map's nodes and the lists in them are still allocated during the fill, so it runs under
  // try_allocating and a shortage becomes an ordinary error.
  if (!platform::try_allocating([&] {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].kind == local_aggregate::AggregateItemKind::SheetEntry) index[items[i].parent].push_back(i);
    }
  })) {
    return std::unexpected(allocation_failed(kPublicDesignPhase, "public_sheet_entry_index", items.size()));
  }
  return index;
}

// The positions of the entries whose parent is any of the symbol's three identities, in item
// order and each once.
DesignResult<std::vector<std::size_t>> symbol_entries(const PositionsByText& index,
                                                      const logical_hierarchy::LogicalSheetSymbol& symbol) {
  std::vector<std::size_t> positions;
  const std::string_view keys[] = {symbol.source_object_id, symbol.source_occurrence_id,
                                   symbol.logical_sheet_symbol_id};
  std::size_t count = 0;
  // A slot stays null when its key repeats an earlier one or no entry names it as parent.
  const std::vector<std::size_t>* found[3] = {};
  for (std::size_t k = 0; k < 3; ++k) {
    // If two identities are the same text, say both are "7", the key is looked up once. Otherwise
    // its list would be added twice and each of its entries published twice.
    bool repeated = false;
    for (std::size_t j = 0; j < k; ++j) repeated = repeated || keys[j] == keys[k];
    if (repeated) continue;
    if (const auto it = index.find(keys[k]); it != index.end()) {
      found[k] = &it->second;
      count += it->second.size();
    }
  }
  // The count is the exact sum of the lists found, so the inserts below need no further memory.
  if (auto reserved = reserve_items(positions, count, kPublicDesignPhase, "public_sheet_entries"); !reserved) {
    return platform::forward_error(reserved);
  }
  // The lists are joined in key order. In the test, source object "7" gives item 2, the occurrence
  // gives 0 and the symbol id gives 4, so 2, 0, 4 has to be sorted into 0, 2, 4.
  for (const std::vector<std::size_t>* list : found) {
    if (list != nullptr) positions.insert(positions.end(), list->begin(), list->end());
  }
  // Distinct keys select distinct items, so only the order of the lists needs merging.
  std::sort(positions.begin(), positions.end());
  return positions;
}

}  // namespace

// Row i is placed by the names of document i. The documents themselves are not reordered, so
// afterwards the two no longer match by index, and a second call with the same documents would
// shuffle the rows again.
DesignResult<void> order_public_physical_documents(std::vector<PublicPhysicalDocumentRow>& rows,
                                                   std::span<const physical_hierarchy::PhysicalDocument> documents) {
  if (rows.size() != documents.size()) {
    return std::unexpected(invariant_failed(kPublicDesignPhase, "public physical documents and rows differ"));
  }
  const std::size_t n = rows.size();
  if (n == 0) return {};
  std::vector<std::size_t> order;
  // Reserving first reports a shortage as an error; the resize that follows then has its capacity
  // and does not allocate.
  if (auto reserved = reserve_items(order, n, kPublicDesignPhase, "physical_document_sort_order"); !reserved) {
    return reserved;
  }
  order.resize(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (n > 1) {
    // Positions are sorted instead of rows, so a failing sort leaves the rows as they were. For
    // files Sheet10, Sheet2 with room R10, Sheet2 with R9 and Sheet1 the order becomes 3, 2, 1, 0.
    if (auto sorted = components_parts::sort_alpha_numeric(order, documents, sort_depth_budget(n));
        !sorted) {
      return sorted;
    }
  }
  // order[k] is where the row that belongs at k stands now.
  move_to_positions(std::span<PublicPhysicalDocumentRow>(rows), std::span<std::size_t>(order));
  return {};
}

// The result points into the caller's storage and is valid only as long as that is. Null means
// that no physical document realizes the logical one.
const physical_hierarchy::PhysicalDocument* find_physical_document_for_logical(
    std::span<const physical_hierarchy::PhysicalDocument> documents, std::string_view logical_document_id) {
  for (const physical_hierarchy::PhysicalDocument& document : documents) {
    if (document.logical_document_id == logical_document_id) return &document;
  }
  return nullptr;
}

DesignResult<std::vector<compiled_design::CompiledSheetSymbolRow>> build_public_sheet_symbols(
    const logical_hierarchy::LogicalHierarchy& logical, const std::vector<sources::SheetInput>& sheet_inputs,
    std::span<const physical_hierarchy::PhysicalSheetSymbol> physical_sheet_symbols,
    public_rows::AssemblyBudget& budget) {
  std::vector<compiled_design::CompiledSheetSymbolRow> rows;
  if (auto reserved = reserve_items(rows, logical.sheet_symbols.size(), kPublicDesignPhase, "public_sheet_symbols");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // Documents by id (the first of an id wins), placements by logical symbol and entries by
  // parent per document, each built once instead of a walk per symbol.
  std::unordered_map<std::string_view, std::size_t, core::StringHash, std::equal_to<>> documents;
  // Each list keeps the order of the placements, which becomes the order of the child ids in the
  // row.
  PositionsByText placements;
  if (!platform::try_allocating([&] {
    for (std::size_t i = 0; i < logical.documents.size(); ++i) {
      documents.try_emplace(logical.documents[i].logical_document_id, i);
    }
    for (std::size_t i = 0; i < physical_sheet_symbols.size(); ++i) {
      placements[physical_sheet_symbols[i].logical_sheet_symbol_id].push_back(i);
    }
  })) {
    return std::unexpected(allocation_failed(kPublicDesignPhase, "public_sheet_symbol_index", logical.documents.size()));
  }
  // One slot per sheet input, filled when the first symbol of that document comes up, so documents
  // without sheet symbols are not indexed.
  std::vector<std::optional<PositionsByText>> entry_indexes(sheet_inputs.size());

  for (const logical_hierarchy::LogicalSheetSymbol& symbol : logical.sheet_symbols) {
    const auto owner = documents.find(symbol.logical_document_id);
    // Each symbol must name a known document; one stray symbol fails the whole call, and the rows
    // built so far are dropped.
    if (owner == documents.end()) {
      return std::unexpected(invariant_failed(kPublicDesignPhase, "sheet symbol owner is absent"));
    }
    compiled_design::CompiledSheetSymbolRow row;
    // A document's position is also the position of its sheet input. A document beyond the inputs
    // has no entries to offer, and its symbols still get their rows.
    if (owner->second < sheet_inputs.size()) {
      const auto& items = sheet_inputs[owner->second].local_aggregate_source.items;
      std::optional<PositionsByText>& index = entry_indexes[owner->second];
      if (!index) {
        auto built = entries_by_parent(items);
        if (!built) return platform::forward_error(built);
        index = std::move(*built);
      }
      auto positions = symbol_entries(*index, symbol);
      if (!positions) return platform::forward_error(positions);
      if (auto reserved = reserve_items(row.entries, positions->size(), kPublicDesignPhase, "public_sheet_entries");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const std::size_t p : *positions) {
        const local_aggregate::AggregateItem& item = items[p];
        compiled_design::CompiledSheetEntry entry;
        public_rows::BudgetTexts copy{budget};
        copy(entry.id, item.object_id, "public_sheet_entry_id");
        copy(entry.name, item.name, "public_sheet_entry_name");
        copy(entry.harness_type, item.harness_type, "public_sheet_entry_harness");
        // The outcome of the three copies is read once, before the entry is kept, so an entry with
        // a missing text does not reach the row.
        if (!copy.result) return platform::forward_error(copy.result);
        entry.matchable = true;
        row.entries.push_back(std::move(entry));
      }
    }
    // A symbol that was never placed keeps an empty list of children.
    if (const auto placed = placements.find(symbol.logical_sheet_symbol_id); placed != placements.end()) {
      if (auto reserved = reserve_items(row.child_physical_document_ids, placed->second.size(), kPublicDesignPhase,
                                        "public_child_physical_document_ids");
          !reserved) {
        return platform::forward_error(reserved);
      }
      for (const std::size_t p : placed->second) {
        auto child = public_rows::copy_string_with_budget(budget, physical_sheet_symbols[p].child_physical_document_id,
                                                          "public_child_physical_document_id");
        if (!child) return platform::forward_error(child);
        row.child_physical_document_ids.push_back(std::move(*child));
      }
    }
    // The symbol's own texts are charged after those of its entries and children. Changing this
    // order changes which text a tight budget is reported against.
    public_rows::BudgetTexts copy{budget};
    copy(row.id, symbol.logical_sheet_symbol_id, "public_sheet_symbol_id");
    copy(row.logical_document_id, symbol.logical_document_id, "public_sheet_symbol_logical_id");
    copy(row.source_object_id, symbol.source_object_id, "public_sheet_symbol_source_id");
    copy(row.designator, symbol.designator, "public_sheet_symbol_designator");
    copy(row.child_filename, symbol.child_filename, "public_sheet_symbol_child_filename");
    copy.take(row.child_logical_document_id, symbol.child_logical_document_id, "public_sheet_symbol_child_logical_id");
    copy.take(row.child_source_path, symbol.child_source_path, "public_sheet_symbol_child_path");
    copy(row.child_match_kind, symbol.child_match_kind, "public_sheet_symbol_match_kind");
    copy.take(row.child_candidate_logical_document_ids, symbol.child_candidate_logical_document_ids,
              "public_sheet_symbol_candidate_ids");
    copy.take(row.repeat_prefix, symbol.repeat_prefix, "public_repeat_prefix");
    if (!copy.result) return platform::forward_error(copy.result);
    row.is_repeat = symbol.is_repeat;
    auto start = signed_optional(symbol.repeat_start);
    if (!start) return platform::forward_error(start);
    auto end = signed_optional(symbol.repeat_end);
    if (!end) return platform::forward_error(end);
    // This is the number recorded with the symbol, not the size of the entry list above; the two
    // can differ, for example when the owner has no sheet input.
    auto entry_count = signed_value(symbol.source_position.entry_count, "compiled count is outside Int64");
    if (!entry_count) return platform::forward_error(entry_count);
    row.repeat_start = *start;
    row.repeat_end = *end;
    row.entry_count = *entry_count;
    // The rows were reserved for all symbols up front, so this push does not reallocate.
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace norvex::design::internal::assembly_parts
