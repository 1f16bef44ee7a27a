#pragma once

#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// In the hierarchical modes a port of a child sheet that a sheet entry of its placing symbol
// stands for (same name, case ignored; REPEAT(name) as its inner name when the entry says so)
// is no object of the flat net: it moves from the net's active items to its removed items,
// marked removed. Other modes change nothing.
DesignResult<void> remove_flat_ports(std::vector<CompiledNet>& published, const PublicationContext& context,
                                     PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
