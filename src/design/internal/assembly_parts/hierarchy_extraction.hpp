#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/project/project_options.hpp"
#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/sheet_symbol_extract.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::assembly_parts {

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

// What every step of the hierarchy extraction reads besides what the steps before it extracted:
// the loaded design, never changed, the caller's switch that allows device sheet editing, and
// whether the caller lets go of what no later step reads (then the texts of the physical
// component interfaces, which no step reads, are counted but not made).
struct ExtractionSource {
  const source::LoadedDesign& design;
  bool allow_device_sheet_editing = false;
  bool release_spent = false;
};

// The steps of the hierarchy extraction, the first of the compile's steps; the sequencer runs
// them in this order, each on the extraction the steps before it filled, and the first error ends
// the compile.

// The project's options (the defaults without a project) and the annotation state.
DesignResult<void> resolve_compile_options(const ExtractionSource& source, HierarchyExtraction& extraction);

// Gathers every schematic source, validates the limits and keeps them, checks the document and
// sheet-symbol counts, then builds the logical documents and the logical hierarchy: the sheet
// symbols, the cycle check (its cut cycles go to the diagnostics), the top-level document, the
// documents off the main path and the managed hierarchy edges.
DesignResult<void> extract_logical_hierarchy(const ExtractionSource& source, HierarchyExtraction& extraction);

// The physical hierarchy of the logical one, with the annotation file's sheet numbers.
DesignResult<void> extract_physical_hierarchy(const ExtractionSource& source, HierarchyExtraction& extraction);

// The local sources of every logical document (`sheet_inputs`).
DesignResult<void> extract_sheet_inputs(const ExtractionSource& source, HierarchyExtraction& extraction);

// The designators of components split into several parts.
DesignResult<void> extract_multipart_designators(const ExtractionSource& source, HierarchyExtraction& extraction);

// The aggregate model of the buses and harnesses that cross sheets, and the harness repeat
// bindings it carries.
DesignResult<void> extract_document_aggregates(const ExtractionSource& source, HierarchyExtraction& extraction);

// The interface sheet symbols checked against the ports of their sheets, and the effective net
// identifier scope; the interface sheet symbols are dropped after it.
DesignResult<void> extract_effective_net_scope(const ExtractionSource& source, HierarchyExtraction& extraction);

// The local nets of every logical document.
DesignResult<void> extract_local_nets(const ExtractionSource& source, HierarchyExtraction& extraction);

// The component rows with their paths, from the project's parameters and the annotation file.
DesignResult<void> extract_component_paths(const ExtractionSource& source, HierarchyExtraction& extraction);

}  // namespace norvex::design::internal::assembly_parts
