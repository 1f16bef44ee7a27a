#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::project {

// A project-wide parameter: the section that gave its value, its name and its value. The
// viewing form points into the project's texts and lives no longer than the project.
struct ProjectParameterView {
  std::string_view section;
  std::string_view name;
  std::string_view value;
};
struct ProjectParameter {
  std::string section;
  std::string name;
  std::string value;
  bool operator==(const ProjectParameter&) const = default;
};

// The parameters of the sections whose name begins with "Parameter" and that hold both a Name
// and a Value entry, one row per distinct name (bytes compared) in the order names first occur;
// a later section of the same name gives the row its section and value.
DesignResult<std::vector<ProjectParameterView>> scan_project_parameters(const std::vector<ProjectSection>& sections);
DesignResult<std::vector<ProjectParameter>> project_parameter_rows(const PrjPcbProject& project);

}  // namespace norvex::design::internal::project
