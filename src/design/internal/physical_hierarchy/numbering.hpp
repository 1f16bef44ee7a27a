#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::physical_hierarchy {

// Fills the four numbering texts of every room: the sheet number (from the annotation file,
// else the document's base number), the document number with the occurrence's channel suffix,
// and the published physical sheet and document numbers. Base numbers are counted along the
// hierarchy with automatic sheet numbering, and are the stored numbers without it.
// `annotation` is absent when the project has no annotation file.
DesignResult<void> number_physical_documents(
    const logical_hierarchy::LogicalHierarchy& hierarchy, const std::vector<HierarchyEntry>& entries,
    const std::vector<std::vector<HierarchyPath>>& document_paths,
    std::vector<std::vector<RoomDetails>>& document_rooms, const project::ProjectOptions& options,
    const std::vector<annotation::AnnotationSheetNumberRecord>* annotation, const project::DesignLimits& limits);

// Numbers one document of the automatic walk; false when it was numbered before.
DesignResult<bool> assign_automatic_sheet_number(std::uint64_t document,
                                                 const std::vector<logical_hierarchy::LogicalDocument>& documents,
                                                 const project::ProjectOptions& options,
                                                 std::vector<std::uint8_t>& visited,
                                                 std::vector<std::optional<std::string>>& base_numbers,
                                                 std::uint64_t& counter, const project::DesignLimits& limits);

inline constexpr std::string_view kMisalignedNumberingReason = "physical numbering inputs are misaligned";

}  // namespace norvex::design::internal::physical_hierarchy
