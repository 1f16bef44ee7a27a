#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/internal/assembly_parts/local_compile/link_context.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts::local_compile {

// Which sheet entries of a document link it to its child documents: the entries of a sheet
// symbol are found under any of the symbol's identities through indexes built once per run, and
// an entry links when its name is a port name of one of the symbol's child documents.

// Documents by identity key and the sheet symbols of each owner document, built into the
// context once: one cross reference per document and per sheet symbol.
DesignResult<void> index_linked_documents_and_symbols(const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                      const project::DesignLimits& limits, LinkContext& context);

// The positions of a document's sheet-entry items by the key of their parent text; every item
// is charged one cross reference, whatever its kind.
using LinkedSheetEntriesByParent = std::unordered_map<std::string, std::vector<std::uint64_t>, core::StringHash, std::equal_to<>>;
DesignResult<LinkedSheetEntriesByParent> index_sheet_entries_by_parent(
    const std::vector<local_aggregate::AggregateItem>& items, const project::DesignLimits& limits,
    LinkContext& context);

// The sheet symbols one document places (positions in the hierarchy's list, in index order) and
// the positions of the document's sheet-entry items by parent key. The document's owner key is
// made under `owner_key_resource`; the document and its sheet input must exist.
struct OwnedSheetSymbols {
  std::vector<std::uint64_t> symbols;
  LinkedSheetEntriesByParent entries_by_parent;
};
DesignResult<OwnedSheetSymbols> owned_sheet_symbols(std::uint64_t document,
                                                    const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                    const std::vector<sources::SheetInput>& sheet_inputs,
                                                    std::string_view owner_key_resource,
                                                    const project::DesignLimits& limits, LinkContext& context);

// The sheet symbol at `position` of the hierarchy, once the ports of its child documents are in
// the context's cache; a position past the list fails as InvariantFailed with `absent_reason`.
DesignResult<const logical_hierarchy::LogicalSheetSymbol*> symbol_with_child_ports(
    std::uint64_t position, const logical_hierarchy::LogicalHierarchy& hierarchy,
    const std::vector<sources::SheetInput>& sheet_inputs, std::string_view absent_reason,
    const project::DesignLimits& limits, LinkContext& context);

// The positions of the sheet entries indexed under any identity of the symbol (its source
// object id, source occurrence id and own id), ascending and each once; one cross reference per
// distinct key.
DesignResult<std::vector<std::uint64_t>> collect_linked_sheet_entry_indexes(
    const logical_hierarchy::LogicalSheetSymbol& symbol, const LinkedSheetEntriesByParent& entries_by_parent,
    const project::DesignLimits& limits, LinkContext& context);

// Appends the identity keys (object id, then element id, each when not empty) of the symbol's
// sheet entries whose name (the inner name of a REPEAT form on a repeated symbol) is a cached
// port name of one of its child documents; one cross reference per child examined, until one
// matches. The child port cache must already hold the symbol's children.
DesignResult<void> collect_linked_sheet_entries(const logical_hierarchy::LogicalSheetSymbol& symbol,
                                                const std::vector<local_aggregate::AggregateItem>& items,
                                                const LinkedSheetEntriesByParent& entries_by_parent,
                                                std::vector<std::string>& identities,
                                                const project::DesignLimits& limits, LinkContext& context);

// The identity keys of document `document`'s sheet entries that link it to a child document,
// sorted by bytes and each once; none unless `effective_mode` is "HIERARCHICAL" or
// "STRICT_HIERARCHICAL".
DesignResult<std::vector<std::string>> collect_linked_sheet_entry_identities(
    std::uint64_t document, const logical_hierarchy::LogicalHierarchy& hierarchy,
    const std::vector<sources::SheetInput>& sheet_inputs, std::string_view effective_mode,
    const project::DesignLimits& limits, LinkContext& context);

}  // namespace norvex::design::internal::assembly_parts::local_compile
