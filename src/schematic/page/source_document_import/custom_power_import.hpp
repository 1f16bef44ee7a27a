#pragma once

// Step 11 of the native import: custom power objects. A PowerPort whose ObjectDefinitionId
// names an ObjectDefinition of the document is drawn from that definition's Polygon and Line
// children, each checked against its stored fields and placed at the port, with the port's net
// name beside them. A port refused with a reason the painters show as such keeps that refusal;
// any other failure ends the import.

#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_document_import {

// Fills the model's custom power table (left empty when no root is a custom power port).
source_document::NativeImportResult<> import_custom_power(source_document::SourceDocument& model,
                                                          source_document::NativeBudget& budget);

}  // namespace norvex::schematic::source_document_import
