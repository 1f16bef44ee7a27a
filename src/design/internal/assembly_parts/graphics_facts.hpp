#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/internal/physical_hierarchy/physical_records.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::assembly_parts {

// What the graph projection learns of each realized page: its sheet number, whether the page
// takes automatic numbering, and whether its document is a device sheet.
struct PreparedPageGraphics {
  std::optional<std::string> sheet_number;
  bool page_mark = false;
  bool document_mark = false;
  bool operator==(const PreparedPageGraphics&) const = default;
};
using PreparedPageGraphicsMap = std::unordered_map<std::string, PreparedPageGraphics, core::StringHash, std::equal_to<>>;

// One entry per physical occurrence, under the identity of its physical document.
DesignResult<PreparedPageGraphicsMap> collect_physical_graphics_facts(
    const logical_hierarchy::LogicalHierarchy& logical, const physical_hierarchy::PhysicalHierarchy& physical,
    bool auto_sheet_numbering, bool allow_device_sheet_editing);

// Moves the graph's diagnostics behind the design's, once both together are within the
// `diagnostics` count and the `diagnostic_bytes` of their codes, messages and sources; on a
// failure both lists are left as they were.
DesignResult<void> collect_compile_diagnostics(std::vector<DesignDiagnostic>& design,
                                               std::vector<DesignDiagnostic>& graph, std::uint64_t diagnostics_limit,
                                               std::uint64_t bytes_limit);

}  // namespace norvex::design::internal::assembly_parts
