#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/compile_options.hpp"
#include "design/errors.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// The phase under which reading and resolving the options, and writing them as a value, report.
inline constexpr std::string_view kProjectOptionsPhase = "project_options";

// The name of a hierarchy mode value: 0 AUTOMATIC, 1 FLAT, 2 HIERARCHICAL, 3 GLOBAL,
// 4 STRICT_HIERARCHICAL, every other value UNKNOWN.
std::string_view hierarchy_mode_name(std::int64_t value);

DesignResult<RawProjectOptions> read_project_options(const PrjPcbProject& project);
DesignResult<ProjectOptions> resolve_project_options(const PrjPcbProject& project, std::string_view effective_hierarchy_mode,
                                                     bool allow_device_sheet_editing);

}  // namespace norvex::design::internal::project
