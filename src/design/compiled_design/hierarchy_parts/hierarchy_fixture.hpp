/*
 * Each builder takes its texts by value, moves them into a fresh row and leaves the fields it does
 * not set at the row type's defaults.
 */
#pragma once

// Rows of hand-built compiled designs for the tests of the schematic hierarchy document.

#include <optional>
#include <string>

#include "design/compiled_design/compiled_design.hpp"
#include "design/design_error.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

inline std::string error_text(const DesignError& error) { return "error: " + error.structured(); }

inline CompiledLogicalDocumentRow sheet(std::string id, std::int64_t ordinal, std::string file = "") {
  CompiledLogicalDocumentRow row;
  row.id = std::move(id);
  row.ordinal = ordinal;
  // The path is made before the file name is moved away. A file "a" gives "/p/a"; without a file
  // the path is left unset.
  if (!file.empty()) row.source_path = "/p/" + file;
  row.file_name = std::move(file);
  return row;
}

inline CompiledPhysicalDocumentRow page(std::string id, std::string logical, std::int64_t ordinal,
                                        std::optional<std::string> parent = std::nullopt,
                                        std::optional<std::string> symbol = std::nullopt) {
  CompiledPhysicalDocumentRow row;
  row.id = std::move(id);
  row.logical_document_id = std::move(logical);
  row.ordinal = ordinal;
  row.parent_id = std::move(parent);
  row.parent_sheet_symbol_id = std::move(symbol);
  // Reads row.id because the parameter has already been moved from; the id "p1" gives "/p1".
  row.physical_instance_unique_id = "/" + row.id;
  return row;
}

inline CompiledNetItem net_item(std::string kind, std::string page_id, std::string name, std::string object_id = "",
                                std::string parent_id = "") {
  CompiledNetItem item;
  item.kind = std::move(kind);
  item.physical_document_id = std::move(page_id);
  item.name = std::move(name);
  // The assignment runs from right to left: element_id takes the text, then object_id copies it,
  // so both ids are equal.
  item.object_id = item.element_id = std::move(object_id);
  item.parent_id = std::move(parent_id);
  return item;
}

}  // namespace norvex::design::compiled_design::hierarchy_parts
