#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// Reads the companion file: UTF-8 (an optional byte-order mark dropped, ill-formed sequences
// replaced), lines of "|"-separated key=value fields. Content it does not understand is skipped.
DesignResult<SavedStructure> parse_saved_structure(std::string_view bytes, const DesignLimits& limits);

// The normalized identity of a value that names a SchDoc file, or none.
std::optional<std::string> normalize_saved_structure_path(std::string_view value);

// The project SchDoc document a saved identity names: the first whose path equals it ignoring
// case, or, for an identity without a folder, the only one whose file name equals it.
const ProjectDocument* find_saved_structure_document(const std::vector<ProjectDocument>& documents, std::string_view path);

}  // namespace norvex::design::internal::project
