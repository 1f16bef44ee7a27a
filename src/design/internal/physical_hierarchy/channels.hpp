#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_hierarchy {

// Multiplies the logical hierarchy out into its physical hierarchy: every sheet symbol
// instantiates its child once, or once per channel member when it is repeated, and every
// instance of a parent carries its own instances of the children. Builds, in order, the
// hierarchy entries with their instance names, the paths of every document, their room
// details and numbers, the physical occurrences and the published rows. `sheet_numbers` are
// the annotation file's sheet-number records, absent without an annotation file. Nothing of a
// failed run survives.
DesignResult<PhysicalHierarchy> build_physical_hierarchy(
    const logical_hierarchy::LogicalHierarchy& hierarchy, const project::ProjectOptions& options,
    const std::vector<annotation::AnnotationSheetNumberRecord>* sheet_numbers, const project::DesignLimits& limits);

// The hierarchy entries being expanded, with the name key of each instance name and the rank
// of its parent document, which order the members of one child document for numbering.
struct ChannelEntries {
  std::vector<HierarchyEntry> entries;
  std::vector<std::string> name_keys;
  std::vector<std::uint64_t> parent_ranks;
};

// Appends one entry for `edge` with a charged copy of `name` and the given name key.
DesignResult<void> push_channel_entry(ChannelEntries& channel_entries,
                                      const logical_hierarchy::ManagedHierarchyEdge& edge, std::uint64_t parent_rank,
                                      std::string_view name, std::string name_key, std::int64_t channel_ordinal,
                                      std::int64_t channel_value, std::uint64_t per_text_limit, RunningCount& budget);

}  // namespace norvex::design::internal::physical_hierarchy
