#pragma once

#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/net_scope.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// In the hierarchical scopes every child sheet joins its parent through the sheet entries of
// the symbol that places it: each entry meets the child ports of its name (on a channel of a
// repeated symbol, REPEAT(D) meets D and stands for the parent's net D<channel>), and every
// match becomes a link row and a join in the merge closure. Then the power, hidden-pin and
// multisheet joins run over the whole design.
DesignResult<void> link_parent_sheet_symbols(const physical_hierarchy::PhysicalRows& hierarchy,
                                             const std::vector<compiled_net::CompiledNet>& nets,
                                             const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                             InterSheetScalarContext& context);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
