#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/compiler_parts/final_grouping.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The scalar compile of one sheet: which components, pins and named items take part (the
// others recorded with why), the wires indexed and joined, the pins attached, the named items
// anchored, and the nets grouped, named and numbered.

struct LocalScalarResult {
  LocalNetGrouping grouping;
  std::vector<RemovedLocalItem> removed_local_items;
  bool interface_names_used = false;  // a pinless net was kept because the interface lists it
};

// Whether some compile mask strictly contains the item: its anchor, and for a port also every
// point of its outline, inside one mask.
bool named_item_in_compile_mask(const LocalScalarSources& sources, const NamedItem& item);

DesignResult<LocalScalarResult> compile_local_scalar_nets(const LocalScalarSources& sources,
                                                          const LocalScalarOptions& options,
                                                          const project::DesignLimits& limits,
                                                          const InterfaceRecord* interface = nullptr);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
