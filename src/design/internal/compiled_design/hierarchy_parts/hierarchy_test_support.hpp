#pragma once

// Rows of hand-built compiled designs for the tests of the schematic hierarchy document.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "design/internal/compiled_design/hierarchy_parts/schematic_hierarchy.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

inline std::string error_text(const DesignError& error) { return "error: " + error.structured(); }

// The hierarchy record built from the design as the product writes it, compact; a build that
// fails gives its error, a record that could not hold a null index the reader's refusal.
inline std::string hierarchy_text(const CompiledDesign& design, const project::DesignLimits& limits = {}) {
  auto built = build_schematic_hierarchy(design, limits);
  if (!built) return error_text(built.error());
  if (built->unreadable) return "unreadable: " + *built->unreadable;
  auto buffer = json_output::JsonByteVec::growable();
  if (!json_output::write_json(buffer, built->record)) return "unwritable: " + std::string(buffer.failure());
  return buffer.bytes();
}

// One member of that text (a list of rows), compact, or the text itself when there is none.
inline std::string rows_of(const CompiledDesign& design, std::string_view member,
                           const project::DesignLimits& limits = {}) {
  const std::string text = hierarchy_text(design, limits);
  auto document = core::parse_json_strict(text);
  if (!document || !document->is_object() || document->find(member) == nullptr) return text;
  return core::write_json_compact(*document->find(member));
}

inline CompiledLogicalDocumentRow sheet(std::string id, std::int64_t ordinal, std::string file = "") {
  CompiledLogicalDocumentRow row;
  row.id = std::move(id);
  row.ordinal = ordinal;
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
  row.physical_instance_unique_id = "/" + row.id;
  return row;
}

inline CompiledSheetSymbolRow sheet_symbol(std::string id, std::string owner, std::string source_object_id,
                                           std::string child_filename, std::optional<std::string> child) {
  CompiledSheetSymbolRow row;
  row.id = std::move(id);
  row.logical_document_id = std::move(owner);
  row.source_object_id = std::move(source_object_id);
  row.child_filename = std::move(child_filename);
  row.child_logical_document_id = std::move(child);
  return row;
}

// Places the symbol's child sheet below the page `parent_page` once per channel, as
// REPEAT(CH,1,channels) does: the symbol made repeated, one page per channel ("P1", "P2", ...)
// named, indexed and valued by its channel, and the physical sheet symbol that places each.
inline void place_repeated_channels(CompiledDesign& design, CompiledSheetSymbolRow symbol, const std::string& parent_page,
                                    std::int64_t channels) {
  symbol.designator = "REPEAT(CH,1," + std::to_string(channels) + ")";
  symbol.is_repeat = true;
  symbol.repeat_prefix = "CH";
  symbol.repeat_start = 1;
  symbol.repeat_end = channels;
  for (std::int64_t c = 1; c <= channels; ++c) {
    const std::string i = std::to_string(c);
    CompiledPhysicalDocumentRow row = page("P" + i, symbol.child_logical_document_id.value_or(""), c, parent_page, symbol.id);
    row.file_name = symbol.child_filename;
    row.physical_instance_unique_id = "\\" + symbol.source_object_id + "\\CH" + i;
    row.room_name = "CH" + i;
    row.channel_index = c;
    row.repeat_value = c;
    symbol.child_physical_document_ids.push_back(row.id);
    design.physical_documents.push_back(std::move(row));
    CompiledPhysicalSheetSymbolRow placed;
    placed.id = "PS" + i;
    placed.logical_sheet_symbol_id = symbol.id;
    placed.physical_designator = "CH" + i;
    placed.child_physical_document_id = "P" + i;
    design.physical_sheet_symbols.push_back(std::move(placed));
  }
  design.sheet_symbols.push_back(std::move(symbol));
}

inline CompiledNetItem net_item(std::string kind, std::string page_id, std::string name, std::string object_id = "",
                                std::string parent_id = "") {
  CompiledNetItem item;
  item.kind = std::move(kind);
  item.physical_document_id = std::move(page_id);
  item.name = std::move(name);
  item.object_id = item.element_id = std::move(object_id);
  item.parent_id = std::move(parent_id);
  return item;
}

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
