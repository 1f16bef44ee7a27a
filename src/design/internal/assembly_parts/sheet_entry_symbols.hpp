#pragma once

#include <vector>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/flattened/publication_parts/publication_records.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::assembly_parts {

// The sheet entries of every document with the logical sheet symbol that carries each: the
// first symbol of the entry's document whose key or identity is the entry's parent, byte for
// byte. Entries of no such symbol are left out. Documents and entries keep their order.
DesignResult<std::vector<flattened::SheetInterfaceEntry>> build_sheet_entry_symbol_rows(
    const logical_hierarchy::LogicalHierarchy& logical, const std::vector<sources::SheetInput>& sheet_inputs);

}  // namespace norvex::design::internal::assembly_parts
