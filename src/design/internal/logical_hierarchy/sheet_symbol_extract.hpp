#pragma once

#include <cstdint>
#include <string>

#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::logical_hierarchy {

// What the hierarchy extraction hands the logical hierarchy compile for one SheetSymbol record
// of a document, in record order.
struct SheetSymbolExtract {
  std::string source_object_id;  // may be empty
  std::string source_occurrence_id;
  std::string designator;      // the sheet name shown on the symbol
  std::string child_filename;  // the symbol's file-name text
  logical_hierarchy::SheetSymbolPosition source_position;
  std::int32_t index_in_sheet = 0;
  bool compile_masked = false;  // inside a compile mask: no part in the hierarchy
};

// The match keys of one logical document, in the same order as the documents.
struct LogicalDocumentKeys {
  std::string source_path_key;  // the normalized source path, fully lower-cased
  std::string file_name_key;    // name key of the file name
  std::string file_stem_key;    // name key of the file name without its schematic extension
};

}  // namespace norvex::design::internal::logical_hierarchy
