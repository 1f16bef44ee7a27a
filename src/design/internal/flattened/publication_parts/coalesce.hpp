#pragma once

#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// Folds every published net without terminals that consists only of net labels and is named
// with a bus range into the first earlier such net of the same name (case ignored): its
// documents, sources, endpoints, items and aliases join the target, duplicates removed; the
// target keeps its own names, flags, terminals, visited objects and link ids.
DesignResult<void> coalesce_bus_label_nets(std::vector<CompiledNet>& published, PublicationBudget& budget);

}  // namespace norvex::design::internal::flattened
