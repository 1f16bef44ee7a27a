#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/assembly_parts/assembly_budget.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::assembly_parts {

// The assembly builds the compiled design's own rows, so that they reach the design by a move.
using PublicPhysicalDocumentRow = compiled_design::CompiledPhysicalDocumentRow;
using PublicPhysicalSheetSymbolRow = compiled_design::CompiledPhysicalSheetSymbolRow;

// Owned copies of every physical document and physical sheet symbol, each text charged to the
// assembly budget, counts as signed numbers for JSON. A sheet symbol's empty child document id
// or path stays absent, which is how an unresolved child reads.
DesignResult<std::vector<PublicPhysicalDocumentRow>> build_public_physical_documents(
    const physical_hierarchy::PhysicalHierarchy& hierarchy, StringBudget& budget);
DesignResult<std::vector<PublicPhysicalSheetSymbolRow>> build_public_physical_sheet_symbols(
    const std::vector<physical_hierarchy::PhysicalSheetSymbol>& symbols, StringBudget& budget);

}  // namespace norvex::design::internal::assembly_parts
