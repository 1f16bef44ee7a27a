#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/assembly_parts/public_physical_rows.hpp"
#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::assembly_parts {

// Pieces of the compiled design's public rows that are built from the hierarchies alone.

// Puts the public physical document rows, one per physical document and in the same order, into
// the natural order of their file names, then of their physical room names (the room name where
// a document has none). The rows are moved in place along the cycles of the permutation.
DesignResult<void> order_public_physical_documents(std::vector<PublicPhysicalDocumentRow>& rows,
                                                   std::span<const physical_hierarchy::PhysicalDocument> documents);

// The first physical document that realizes the logical document, if any.
const physical_hierarchy::PhysicalDocument* find_physical_document_for_logical(
    std::span<const physical_hierarchy::PhysicalDocument> documents, std::string_view logical_document_id);

// One public row per logical sheet symbol, in order: its texts, the sheet entries of its owner
// document whose parent is the symbol (by source object, source occurrence or id), and the child
// physical documents of its placements.
DesignResult<std::vector<compiled_design::CompiledSheetSymbolRow>> build_public_sheet_symbols(
    const logical_hierarchy::LogicalHierarchy& logical, const std::vector<sources::SheetInput>& sheet_inputs,
    std::span<const physical_hierarchy::PhysicalSheetSymbol> physical_sheet_symbols,
    public_rows::AssemblyBudget& budget);

}  // namespace norvex::design::internal::assembly_parts
