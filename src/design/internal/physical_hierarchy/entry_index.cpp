/*
 * Builds two lookups over hierarchy rows, one from a document to its entries and one from a child
 * document to its parent and placing symbol. The first is a counting sort into one flat list with
 * group offsets. The second is a pair of ordered maps whose keys and values point into the
 * caller's rows, so those rows must outlive the index and stay where they are. Documents and
 * symbols must both be added before parent_of is asked, since it resolves the parent first and
 * then uses its id to find the symbol.
 */
#include "design/internal/physical_hierarchy/entry_index.hpp"

#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::physical_hierarchy {

DesignResult<DocumentEntryIndex> index_entries(const std::vector<HierarchyEntry>& entries,
                                               std::uint64_t document_count, EntryEnd end,
                                               std::string_view resource) {
  DocumentEntryIndex index;
  // UINT64_MAX is refused first because document_count + 1 would wrap to 0.
  if (document_count == UINT64_MAX || !platform::try_reserve(index.offsets, document_count + 1) ||
      !platform::try_reserve(index.entries, entries.size())) {
    return std::unexpected(allocation_failed(kPhysicalPhase, resource, entries.size()));
  }
  const auto document_of = [end](const HierarchyEntry& entry) {
    return end == EntryEnd::Parent ? entry.parent_document : entry.child_document;
  };
  index.offsets.assign(document_count + 1, 0);
  for (const auto& entry : entries) {
    // Counts go one slot up, so that the running sum below turns offsets[d] into the start of
    // group d. Parents 0, 2, 0 with three documents count as 0, 2, 0, 1 and sum to 0, 2, 2, 3,
    // which leaves group 1 empty.
    if (document_of(entry) < document_count) ++index.offsets[document_of(entry) + 1];
  }
  for (std::uint64_t d = 0; d < document_count; ++d) index.offsets[d + 1] += index.offsets[d];
  index.entries.assign(index.offsets[document_count], 0);
  // A separate write position per group; advancing `offsets` itself would lose the group bounds.
  std::vector<std::uint64_t> next(index.offsets.begin(), index.offsets.end() - 1);
  for (std::uint64_t e = 0; e < entries.size(); ++e) {
    const std::uint64_t d = document_of(entries[e]);
    // Entries are visited in ascending order, which keeps each group in entry order: parents 0, 2,
    // 0 give the list 0, 2, 1.
    if (d < document_count) index.entries[next[d]++] = e;
  }
  return index;
}

// Documents entered before a repeated id stay in the index when this returns false.
bool ParentOccurrenceIndex::add_documents(std::span<const PhysicalDocument> documents) {
  for (const PhysicalDocument& document : documents) {
    if (!documents_.try_emplace(document.id, &document).second) return false;
  }
  return true;
}

bool ParentOccurrenceIndex::add_sheet_symbols(std::span<const PhysicalSheetSymbol> symbols) {
  for (const PhysicalSheetSymbol& symbol : symbols) {
    const auto enter = [&](std::string_view key) {
      return symbols_.try_emplace({symbol.owner_physical_document_id, symbol.child_physical_document_id, key}, &symbol)
          .second;
    };
    // A logical id equal to the symbol's own id is entered once only, as a second insert would
    // meet the symbol's own key and look like a clash.
    if (!enter(symbol.id) || (symbol.logical_sheet_symbol_id != symbol.id && !enter(symbol.logical_sheet_symbol_id))) {
      return false;
    }
  }
  return true;
}

std::expected<std::optional<ParentOccurrenceIndex::Parent>, ParentOccurrenceIndex::Fault>
ParentOccurrenceIndex::parent_of(const PhysicalDocument& child) const {
  if (!child.parent_id) return std::nullopt;
  if (!child.parent_sheet_symbol_id) return std::unexpected(Fault::NoSymbol);
  const auto document = documents_.find(*child.parent_id);
  if (document == documents_.end()) return std::unexpected(Fault::UnknownDocument);
  const PhysicalDocument& parent = *document->second;
  // The child's id is part of the key, so a symbol that exists but places another child is
  // reported as UnknownSymbol.
  const auto found = symbols_.find({parent.id, child.id, *child.parent_sheet_symbol_id});
  if (found == symbols_.end()) return std::unexpected(Fault::UnknownSymbol);
  const PhysicalSheetSymbol& symbol = *found->second;
  // The keys were made from these same fields, so they can differ here only if a row was changed
  // after it was added.
  if (symbol.owner_physical_document_id != parent.id || symbol.child_physical_document_id != child.id ||
      (*child.parent_sheet_symbol_id != symbol.id && *child.parent_sheet_symbol_id != symbol.logical_sheet_symbol_id)) {
    return std::unexpected(Fault::Inconsistent);
  }
  return Parent{&parent, &symbol};
}

}  // namespace norvex::design::internal::physical_hierarchy
