#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/child_keys.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"

namespace norvex::design::internal::physical_hierarchy {

// The charged copies of the physical document rows.
DesignResult<std::string> copy_physical_text(std::string_view text, std::string_view resource,
                                             std::uint64_t per_text_limit, RunningCount& budget);
// Absent stays absent; a present text, even an empty one, is copied.
DesignResult<std::optional<std::string>> copy_physical_sheet_number(const std::optional<std::string>& text,
                                                                    std::uint64_t per_text_limit, RunningCount& budget);
// An empty text gives absent.
DesignResult<std::optional<std::string>> copy_physical_document_number(std::string_view text,
                                                                       std::uint64_t per_text_limit,
                                                                       RunningCount& budget);
// A copy checked against a caller's limit only, charged to no budget.
DesignResult<std::string> copy_text_within_limit(std::string_view text, std::string_view resource,
                                                 std::uint64_t limit);

// The file name cut before its last "."; the whole name when it has none.
std::string_view file_name_before_last_dot(std::string_view file_name);

// The instance name of an occurrence: its entry's instance name, or for a top-level occurrence
// its document's file name cut before the last ".".
DesignResult<std::string_view> instance_name_of_occurrence(const PhysicalOccurrenceRow& occurrence,
                                                           const std::vector<logical_hierarchy::LogicalDocument>& documents,
                                                           const std::vector<HierarchyEntry>& entries);

// One flag per occurrence: another occurrence of the same logical document has an instance
// name equal to its own ignoring case.
DesignResult<std::vector<std::uint8_t>> find_duplicate_instance_names(
    const std::vector<logical_hierarchy::LogicalDocument>& documents, const std::vector<HierarchyEntry>& entries,
    const std::vector<PhysicalOccurrenceRow>& occurrences);

// The row of an occurrence without a sheet-symbol instance above it.
DesignResult<PhysicalDocument> build_root_physical_document(const logical_hierarchy::LogicalDocument& document,
                                                            std::uint64_t ordinal, std::string_view instance_name,
                                                            const RoomDetails& room, bool new_indexing_of_sheet_symbols,
                                                            std::uint64_t per_text_limit, RunningCount& budget);

// What the row projection knows of one child occurrence.
struct ChildDocumentContext {
  const ChildKey* key = nullptr;
  const logical_hierarchy::LogicalDocument* document = nullptr;
  const PhysicalOccurrenceRow* occurrence = nullptr;
  const HierarchyEntry* entry = nullptr;
  const logical_hierarchy::LogicalSheetSymbol* symbol = nullptr;
  const PhysicalDocument* parent = nullptr;
  std::string_view instance_name;
  const RoomDetails* room = nullptr;  // the occurrence's own room details
};

// What the row projection knows of all occurrences.
struct ProjectionContext {
  const logical_hierarchy::LogicalHierarchy* hierarchy = nullptr;
  const std::vector<HierarchyEntry>* entries = nullptr;
  const std::vector<std::vector<RoomDetails>>* document_rooms = nullptr;
  const std::vector<std::uint64_t>* occurrence_counts = nullptr;  // per logical document
  const std::vector<std::uint8_t>* duplicate_names = nullptr;     // per occurrence
  bool new_indexing_of_sheet_symbols = true;
};

// The row of an occurrence reached through a sheet-symbol instance of its parent row.
DesignResult<PhysicalDocument> build_child_physical_document(const ChildDocumentContext& child,
                                                             const ProjectionContext& projection,
                                                             std::uint64_t per_text_limit, RunningCount& budget);

// The symbol key of a logical sheet symbol: its source object id, or its identity without one.
inline std::string_view symbol_key(const logical_hierarchy::LogicalSheetSymbol& symbol) {
  return symbol.source_object_id.empty() ? std::string_view(symbol.logical_sheet_symbol_id)
                                         : std::string_view(symbol.source_object_id);
}

inline constexpr std::string_view kRowStringReason = "physical row string construction failed";

}  // namespace norvex::design::internal::physical_hierarchy
