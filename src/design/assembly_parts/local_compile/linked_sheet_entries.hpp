#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/assembly_parts/local_compile/link_context.hpp"
#include "design/design_error.hpp"
#include "design/local_aggregate/extract/aggregate_source.hpp"
#include "design/logical_hierarchy/logical_records.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::assembly_parts::local_compile {

// Which sheet entries of a document link it to its child documents: the entries of a sheet
// symbol are found under any of the symbol's identities through indexes built once per run, and
// an entry links when its name is a port name of one of the symbol's child documents.

// Documents by identity key and the sheet symbols of each owner document, built into the
// context once: one cross reference per document and per sheet symbol.
DesignResult<void> index_linked_documents_and_symbols(const logical_hierarchy::LogicalHierarchy& hierarchy,
                                                      const project::DesignLimits& limits, LinkContext& context);

// The positions of a document's sheet-entry items by the key of their parent text; every item
// is charged one cross reference, whatever its kind.
using LinkedSheetEntriesByParent = std::unordered_map<std::string, std::vector<std::uint64_t>, StringHash, std::equal_to<>>;
DesignResult<LinkedSheetEntriesByParent> index_sheet_entries_by_parent(
    const std::vector<local_aggregate::AggregateItem>& items, const project::DesignLimits& limits,
    LinkContext& context);

// The positions of the sheet entries indexed under any identity of the symbol (its source
// object id, source occurrence id and own id), ascending and each once; one cross reference per
// distinct key.
DesignResult<std::vector<std::uint64_t>> collect_linked_sheet_entry_indexes(
    const logical_hierarchy::LogicalSheetSymbol& symbol, const LinkedSheetEntriesByParent& entries_by_parent,
    const project::DesignLimits& limits, LinkContext& context);

}  // namespace norvex::design::assembly_parts::local_compile
