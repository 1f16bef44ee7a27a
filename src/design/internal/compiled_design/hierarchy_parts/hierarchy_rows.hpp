#pragma once

#include <string_view>
#include <vector>

#include "design/internal/compiled_design/hierarchy_parts/hierarchy_context.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

// The row lists of the schematic hierarchy document built from the shared context; each row is
// counted into the document's size as it is appended.

// One row per channel instance (a sheet placed more than once), in path order.
DesignResult<std::vector<json_output::HierarchyChannel>> build_hierarchy_channels(HierarchyBuildContext& context,
                                                                                  const HierarchyPathIndex& path_index);

// One row per net that links a sheet entry of a parent sheet with the port of its child sheet,
// in hierarchical designs only.
DesignResult<std::vector<json_output::HierarchyLink>> build_hierarchy_links(HierarchyBuildContext& context,
                                                                            const HierarchyPathIndex& path_index);

// The first net item on the document of one of the two kinds, when no other item has both.
const CompiledNetItem* find_unique_link_item(const std::vector<CompiledNetItem>& items, std::string_view document_id,
                                             std::string_view kind_a, std::string_view kind_b);

// One row per continuation of a signal harness: across the hierarchy from the harness links,
// and in flat or global designs chained by bundle name.
DesignResult<std::vector<json_output::HarnessBundleLink>> build_harness_bundle_links(
    HierarchyBuildContext& context, const std::vector<json_output::HierarchyLink>& links);

// Sheet symbols whose child sheet is missing and sheet entries no link or port matches, in
// hierarchical designs only.
DesignResult<std::vector<json_output::HierarchyUnresolved>> build_hierarchy_unresolved(
    HierarchyBuildContext& context, const std::vector<json_output::HierarchyLink>& links);

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
