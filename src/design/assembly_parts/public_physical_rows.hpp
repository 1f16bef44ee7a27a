#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/assembly_parts/assembly_budget.hpp"
#include "design/design_error.hpp"
#include "design/physical_hierarchy/physical_records.hpp"

namespace norvex::design::assembly_parts {

// A physical document as the compiled design model publishes it; channel_key and
// last_level_index travel with the row and are not written.
struct PublicPhysicalDocumentRow {
  std::string id;
  std::string logical_document_id;
  std::string source_path;
  std::string file_name;
  std::int64_t ordinal = 0;
  std::string physical_instance_path;
  std::string physical_instance_unique_id;
  std::int64_t channel_index = 0;
  std::optional<std::string> channel_prefix;
  std::optional<std::string> channel_alpha;
  std::string room_name;
  std::optional<std::string> parent_id;
  std::optional<std::string> parent_sheet_symbol_id;
  std::vector<std::string> child_ids;
  std::vector<std::string> component_ids;
  std::optional<std::string> sheet_number;
  std::optional<std::string> document_number;
  std::string physical_room_name;
  std::vector<std::string> diagnostics;
  std::optional<std::int64_t> channel_key;
  std::optional<std::int64_t> last_level_index;
  bool operator==(const PublicPhysicalDocumentRow&) const = default;
};

struct PublicPhysicalSheetSymbolRow {
  std::string id;
  std::string logical_sheet_symbol_id;
  std::string owner_logical_document_id;
  std::string owner_physical_document_id;
  std::string source_object_id;
  std::string logical_designator;
  std::string physical_designator;
  std::string sheet_symbol_file_name;
  std::string child_logical_document_id;
  std::string child_source_path;
  std::string child_physical_document_id;
  std::string child_physical_instance_path;
  std::string child_physical_instance_unique_id;
  std::int64_t child_channel_index = 0;
  std::int64_t entry_count = 0;
  bool operator==(const PublicPhysicalSheetSymbolRow&) const = default;
};

// Owned copies of every physical document and physical sheet symbol, each text charged to the
// assembly budget, counts as signed numbers for JSON.
DesignResult<std::vector<PublicPhysicalDocumentRow>> build_public_physical_documents(
    const physical_hierarchy::PhysicalHierarchy& hierarchy, StringBudget& budget);
DesignResult<std::vector<PublicPhysicalSheetSymbolRow>> build_public_physical_sheet_symbols(
    const std::vector<physical_hierarchy::PhysicalSheetSymbol>& symbols, StringBudget& budget);

}  // namespace norvex::design::assembly_parts
