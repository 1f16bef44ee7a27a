#pragma once

#include <string_view>
#include <vector>

#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/budgets.hpp"
#include "design/internal/source_document_export/source_document_export.hpp"

namespace norvex::design::internal::prepared_design {

// The notes, text frames and labels of one schematic document a prepared design keeps, under
// the caller's limits narrowed to those the design was prepared under. A design prepared
// without the files it came from keeps no documents to export.
source_document_export::SourceExportResult<std::vector<source_document_export::SchematicTextRecord>>
export_prepared_text_records(const PreparedDesign& prepared, std::string_view document_path,
                             const project::ContractLimits& limits);

}  // namespace norvex::design::internal::prepared_design
