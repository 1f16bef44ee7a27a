#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/prjpcb.hpp"

namespace norvex::design::project {

// The sheet structure the design tool last saved beside a project: the schematic documents it
// named, their sheet numbers and the top-level sheet. Every identity is normalized.
struct SavedStructure {
  // Each document once (identities equal under full lower-casing), in order of first mention.
  std::vector<std::string> schematic_documents;
  // (document identity, sheet number) for every line that gives both, in line order.
  std::vector<std::pair<std::string, std::string>> sheet_numbers;
  std::optional<std::string> top_level_document;
  // Each key a line gives more than once, "{key} of line {number}" as its repeat spells it, in
  // file order: the line keeps its last value.
  std::vector<std::string> repeated_keys;

  bool operator==(const SavedStructure&) const = default;
};

// Reads the companion file: UTF-8 (an optional byte-order mark dropped, ill-formed sequences
// replaced), lines of "|"-separated key=value fields. Content it does not understand is skipped.
DesignResult<SavedStructure> parse_saved_structure(std::string_view bytes, const DesignLimits& limits);

// The normalized identity of a value that names a SchDoc file, or none.
std::optional<std::string> normalize_saved_structure_path(std::string_view value);

// The project SchDoc document a saved identity names: the first whose path equals it ignoring
// case, or, for an identity without a folder, the only one whose file name equals it.
const ProjectDocument* find_saved_structure_document(const std::vector<ProjectDocument>& documents, std::string_view path);

}  // namespace norvex::design::project
