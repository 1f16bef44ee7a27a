#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/child_keys.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_hierarchy {

// How the rows of a hierarchy mode are projected: "FLAT" and "GLOBAL" give one root row per
// occurrence, "HIERARCHICAL" and "STRICT_HIERARCHICAL" follow the occurrence tree. Any other
// mode is refused with UnsupportedFeature naming it.
enum class RowProjection : std::uint8_t { Flat, Hierarchical };
DesignResult<RowProjection> row_projection_of_mode(std::string_view effective_hierarchy_mode);

// What the row projection reads; nothing of it is changed.
struct PhysicalProjectionInput {
  const logical_hierarchy::LogicalHierarchy* hierarchy = nullptr;
  const std::vector<HierarchyEntry>* entries = nullptr;
  const std::vector<std::vector<HierarchyPath>>* document_paths = nullptr;
  const std::vector<std::vector<RoomDetails>>* document_rooms = nullptr;
  const std::vector<PhysicalOccurrenceRow>* occurrences = nullptr;  // in ordinal order
  const project::ProjectOptions* options = nullptr;
};

// One physical document row per occurrence and one physical sheet-symbol row per sheet-symbol
// instance, linked parent to child; `running_total` is the generated-string total so far.
DesignResult<PhysicalRows> build_physical_documents(const PhysicalProjectionInput& input,
                                                    const project::DesignLimits& limits,
                                                    std::uint64_t running_total);

// The number of occurrences of every logical document.
DesignResult<std::vector<std::uint64_t>> count_occurrences_per_document(
    std::uint64_t document_count, const std::vector<PhysicalOccurrenceRow>& occurrences);

// "<owner id>:sheet_symbol:<symbol key>:<child key>", sized, checked and charged.
DesignResult<std::string> build_physical_sheet_symbol_id(std::string_view owner_id, std::string_view symbol_key,
                                                         const ChildKey& key, std::uint64_t per_text_limit,
                                                         RunningCount& budget);

// The path `path_index` of `document` must exist, have levels, and end at `entry`.
DesignResult<void> check_path_ends_at_entry(std::uint64_t document, std::uint64_t path_index, std::uint64_t entry,
                                            const std::vector<std::vector<HierarchyPath>>& document_paths);

}  // namespace norvex::design::internal::physical_hierarchy
