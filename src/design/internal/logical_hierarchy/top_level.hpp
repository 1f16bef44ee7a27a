#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::logical_hierarchy {

// The documents that can be the top of the design: those without parents after the cycle
// check, or the one document whose source path equals the saved top-level identity (ignoring
// case) when exactly one does. Sets is_top_level_candidate on each of them.
DesignResult<std::vector<std::uint64_t>> collect_top_level_candidates(
    const std::optional<std::string>& saved_top_level_identity, std::vector<LogicalDocument>& documents,
    const std::vector<std::uint64_t>& hierarchy_parent_counts, LogicalCounts& counts);

// One candidate: the one with the most child instances, then the smaller file stem in natural
// order, then the earliest.
DesignResult<std::optional<std::uint64_t>> choose_top_level_document(
    const std::vector<LogicalDocument>& documents, const std::vector<std::uint64_t>& candidates,
    const std::vector<std::uint64_t>& hierarchy_child_counts, LogicalCounts& counts);

// The ids of the documents that the top-level document does not reach over edges that are not
// cut, in document order; every document when there is no top-level document.
DesignResult<std::vector<std::string>> find_main_path_documents(std::optional<std::uint64_t> top_level_document,
                                                                const std::vector<LogicalDocument>& documents,
                                                                const std::vector<HierarchyEdge>& hierarchy_edges,
                                                                const std::vector<IndexRange>& hierarchy_edge_ranges,
                                                                LogicalCounts& counts);

// A charged copy of the chosen document's id.
DesignResult<std::string> top_level_document_id(LogicalCounts& counts, const std::vector<LogicalDocument>& documents,
                                                std::uint64_t top_level_document);

// An empty list with room for one managed edge per hierarchy edge.
DesignResult<std::vector<ManagedHierarchyEdge>> build_managed_hierarchy_edges(std::uint64_t edge_count);

}  // namespace norvex::design::internal::logical_hierarchy
