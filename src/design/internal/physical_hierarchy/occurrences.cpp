#include "design/internal/physical_hierarchy/occurrences.hpp"

#include <algorithm>

#include "platform/fallible_alloc.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {

void sort_hierarchy_paths(std::vector<PhysicalOccurrence>& occurrences) {
  std::stable_sort(occurrences.begin(), occurrences.end(),
                   [](const PhysicalOccurrence& a, const PhysicalOccurrence& b) { return a.entry_path < b.entry_path; });
}

DesignResult<std::vector<PhysicalOccurrenceRow>> build_physical_occurrences(
    const std::vector<PhysicalOccurrence>& occurrences, const std::vector<HierarchyEntry>& entries) {
  std::vector<PhysicalOccurrenceRow> rows;
  if (auto room = reserve_items(rows, occurrences.size(), kPhysicalPhase, "physical_occurrence_rows"); !room) {
    return platform::forward_error(room);
  }
  std::uint64_t longest = 0;
  for (const auto& occurrence : occurrences) longest = std::max<std::uint64_t>(longest, occurrence.entry_path.size());
  // The latest row seen for every path length: with the occurrences sorted, the latest row one
  // level shorter is the parent whenever the parent exists at all.
  std::vector<std::optional<std::uint64_t>> depths;
  if (longest == UINT64_MAX || !platform::try_reserve(depths, longest + 1)) {
    return std::unexpected(allocation_failed(kPhysicalPhase, "occurrence_depths", longest + 1));
  }
  depths.assign(longest + 1, std::nullopt);

  for (std::uint64_t k = 0; k < occurrences.size(); ++k) {
    const auto& path = occurrences[k].entry_path;
    const std::uint64_t m = path.size();
    PhysicalOccurrenceRow row;
    if (m > 0) {
      const auto parent = depths[m - 1];
      if (!parent || occurrences[*parent].entry_path.size() != m - 1 ||
          !std::equal(path.begin(), path.end() - 1, occurrences[*parent].entry_path.begin())) {
        return std::unexpected(physical_invariant("physical occurrence parent path was not materialized first"));
      }
      const std::uint64_t e = path.back();
      if (e >= entries.size() || entries[e].child_document != occurrences[k].document) {
        return std::unexpected(physical_invariant(std::string(kPathEndReason)));
      }
      row.parent = parent;
      row.entry = e;
    }
    if (k > 0 && occurrences[k - 1].entry_path == path) {
      return std::unexpected(physical_invariant("physical occurrence path identity is duplicated"));
    }
    depths[m] = k;
    row.logical_document = occurrences[k].document;
    row.path_index = occurrences[k].path_position;
    row.ordinal = k;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace norvex::design::internal::physical_hierarchy
