#pragma once

#include <span>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_input.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::assembly_parts {

// What each sheet offers as an interface (its ports with points) and what each logical sheet
// symbol expects (its sheet entries with points, found under any identity of the symbol), for
// the check of ports against sheet entries. A symbol is masked when its location (whole units)
// lies strictly inside a compile mask of its owner.
DesignResult<inter_sheet_scalar::validation::InterfaceValidationInput> collect_interface_sheet_symbols(
    const logical_hierarchy::LogicalHierarchy& hierarchy, std::span<const sources::SheetInput> sources);

}  // namespace norvex::design::internal::assembly_parts
