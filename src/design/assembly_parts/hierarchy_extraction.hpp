#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/assembly_parts/compile_state.hpp"
#include "design/design_error.hpp"
#include "design/logical_hierarchy/sheet_symbol_extract.hpp"
#include "design/source/loaded_design.hpp"

namespace norvex::design::assembly_parts {

// What the hierarchy extraction gathers from one schematic source before the logical
// documents exist, in compile order.
struct LogicalDocumentSource {
  std::optional<std::uint64_t> project_document_index;
  std::string source_path;
  std::string file_name;
  std::vector<logical_hierarchy::SheetSymbolExtract> sheet_symbols;
  std::optional<std::string> sheet_number;
  std::optional<std::string> preserved_device_sheet_number;
  std::optional<std::string> document_number;
  std::uint64_t component_count = 0;
  bool has_sheet_number_parameter = false;
  bool device_sheet = false;
};

// The options of a compile without a project.
project::ProjectOptions default_project_options(bool allow_device_sheet_editing);

// The name of a hierarchy mode number: "AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL",
// "STRICT_HIERARCHICAL", or "UNKNOWN" for any other number.
std::string_view hierarchy_mode_name(std::uint64_t mode);

// The per-document gathering: numbering parameters, the project listing, the sheet symbols
// with whether a compile mask hides them, and the component count.
DesignResult<std::vector<LogicalDocumentSource>> gather_logical_document_sources(const source::LoadedDesign& design);

// The logical documents of the sources with their comparison keys, the identifiers and texts
// charged to the logical hierarchy's counts.
struct LogicalDocumentRecords {
  std::vector<logical_hierarchy::LogicalDocument> documents;
  std::vector<logical_hierarchy::LogicalDocumentKeys> keys;
};
DesignResult<LogicalDocumentRecords> build_logical_documents(const std::vector<LogicalDocumentSource>& sources,
                                                             logical_hierarchy::LogicalCounts& counts);

// The first stage of a compile: options and annotation state, the logical documents, the
// logical and physical hierarchies, the local sources of every document and the multipart
// designators, read from the loaded design without changing it.
DesignResult<HierarchyExtraction> extract_hierarchy(const source::LoadedDesign& design,
                                                    bool allow_device_sheet_editing);

}  // namespace norvex::design::assembly_parts
