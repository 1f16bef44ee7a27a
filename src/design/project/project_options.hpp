#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/compile_options.hpp"
#include "design/design_error.hpp"
#include "design/project/prjpcb.hpp"

namespace norvex::design::project {

// The phase under which reading and resolving the options, and writing them as a value, report.
inline constexpr std::string_view kProjectOptionsPhase = "project_options";

// The name of a hierarchy mode value: 0 AUTOMATIC, 1 FLAT, 2 HIERARCHICAL, 3 GLOBAL,
// 4 STRICT_HIERARCHICAL, every other value UNKNOWN.
std::string_view hierarchy_mode_name(std::int64_t value);

// The compile options as the project holds them, with its parameters; the loader adds the
// sheet parameters of the documents as `extra_parameters`.
struct RawProjectOptions : ProjectFileOptions {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<std::pair<std::string, std::string>> extra_parameters;

  bool operator==(const RawProjectOptions&) const = default;
};

// The options with where each value came from ("project", "default", "compile_argument" or
// "derived").
struct ProjectOptions : CompileOptionValues {
  std::map<std::string, std::string> option_sources;

  bool operator==(const ProjectOptions&) const = default;
};

DesignResult<RawProjectOptions> read_project_options(const PrjPcbProject& project);
DesignResult<ProjectOptions> resolve_project_options(const PrjPcbProject& project, std::string_view effective_hierarchy_mode,
                                                     bool allow_device_sheet_editing);

}  // namespace norvex::design::project
