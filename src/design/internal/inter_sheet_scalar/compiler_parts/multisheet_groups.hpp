#pragma once

#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// A sheet symbol whose placements in one parent name two or more child documents is a
// multisheet symbol: nets on its child sheets whose port or off-sheet connector names share a
// key are one signal when one of those names comes from an off-sheet connector, although no
// sheet entry joins them.
DesignResult<void> merge_multisheet_groups(const std::vector<physical_hierarchy::PhysicalSheetSymbol>& rows,
                                           const std::vector<compiled_net::CompiledNet>& nets,
                                           const ScalarLinkSet& link_set, InterSheetScalarContext& context);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
