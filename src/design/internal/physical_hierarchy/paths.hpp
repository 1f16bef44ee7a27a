#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/entry_index.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_hierarchy {

// What the path computation shares across documents: one slot per document (absent until its
// paths are known), the documents being computed, and the number of paths made so far.
struct PathState {
  std::vector<std::optional<std::vector<HierarchyPath>>> slots;
  std::vector<std::uint8_t> visiting;
  std::vector<std::uint8_t> off_main_path;  // the top-level document does not reach it
  const logical_hierarchy::LogicalHierarchy* hierarchy = nullptr;
  const std::vector<HierarchyEntry>* entries = nullptr;
  const DocumentEntryIndex* entries_by_child = nullptr;
  const project::DesignLimits* limits = nullptr;
  RunningCount* budget = nullptr;
  std::uint64_t path_count = 0;
};

// A state ready for build_document_paths: empty slots and flags, and the documents off the
// main path marked.
DesignResult<PathState> make_path_state(const logical_hierarchy::LogicalHierarchy& hierarchy,
                                        const std::vector<HierarchyEntry>& entries,
                                        const DocumentEntryIndex& entries_by_child, const project::DesignLimits& limits,
                                        RunningCount& budget);

// Fills the slot of `document` with its paths, one per (parent entry, parent path) pair, after
// the slots of the ancestors it needs; a document without parent paths gets the one path
// without levels. Each document's paths are computed once and reused by its descendants.
DesignResult<void> build_document_paths(PathState& state, std::uint64_t document);

// Puts one document's paths in their final order (level by level, natural order of the sort
// names) and gives each path's last level its ordinal and its differentiator, which numbers
// the instances sharing a name ignoring case (en-US collation order) or, for channel members,
// is the ordinal plus one.
DesignResult<void> order_document_paths(std::vector<HierarchyPath>& paths, const std::vector<HierarchyEntry>& entries);

}  // namespace norvex::design::internal::physical_hierarchy
