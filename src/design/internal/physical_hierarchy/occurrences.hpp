#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::physical_hierarchy {

// Sorts the occurrences by their entry paths, element by element, a proper prefix first, so
// that every occurrence stands directly before the ones below it. Stable.
void sort_hierarchy_paths(std::vector<PhysicalOccurrence>& occurrences);

// Turns sorted occurrences into rows that name their parent row and the entry that places
// them, checking that they form a tree: parents first, every path ending at its document,
// no path twice.
DesignResult<std::vector<PhysicalOccurrenceRow>> build_physical_occurrences(
    const std::vector<PhysicalOccurrence>& occurrences, const std::vector<HierarchyEntry>& entries);

}  // namespace norvex::design::internal::physical_hierarchy
