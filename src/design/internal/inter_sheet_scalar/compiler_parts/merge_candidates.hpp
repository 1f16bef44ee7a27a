#pragma once

#include <vector>

#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/internal/inter_sheet_scalar/compiler_parts/scalar_context.hpp"
#include "design/internal/net_scope.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

// In FLAT and GLOBAL ports are global: after the power and hidden-pin joins, every net that
// carries a port or off-sheet connector name is joined to the net whose entry of that name
// sorts first.
DesignResult<void> collect_scalar_merge_candidates(const std::vector<compiled_net::CompiledNet>& nets,
                                                   const ScalarLinkSet& link_set, EffectiveNetScope scope,
                                                   InterSheetScalarContext& context);

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
