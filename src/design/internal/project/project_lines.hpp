#pragma once

#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// The text lines of a parsed project in file order: the lines before the first section, then
// each section's header line followed by its entries, each as the line it was read from.
// The views point into the project, which must outlive them.
DesignResult<std::vector<std::string_view>> format_project_entry(const PrjPcbProject& project);

}  // namespace norvex::design::internal::project
