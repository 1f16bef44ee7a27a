/*
 * Collects project-wide parameters in two stages. scan_project_parameters finds the rows as views
 * into the sections' texts, and project_parameter_rows copies these into strings that the caller
 * owns.
 */
#include "design/internal/project/project_parameters.hpp"

#include <unordered_map>

#include "platform/fallible_alloc.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

constexpr std::string_view kParametersPhase = "project";

// A case-sensitive prefix test: "Parameter1", "Parameters" and "ParameterSet" all pass, and the
// later search for Name and Value narrows them down.
bool is_parameter_section(const ProjectSection& section) { return section.name.starts_with("Parameter"); }

}  // namespace

DesignResult<std::vector<ProjectParameterView>> scan_project_parameters(const std::vector<ProjectSection>& sections) {
  std::uint64_t k = 0;
  // The number of matching sections is an upper bound for the rows, since a section adds at most
  // one.
  for (const ProjectSection& s : sections) k += is_parameter_section(s) ? 1 : 0;
  std::vector<ProjectParameterView> rows;
  std::unordered_map<std::string_view, std::size_t> index;
  if (k != 0) {
    if (auto room = reserve_items(rows, k, kParametersPhase, "parameter_rows"); !room) {
      return platform::forward_error(room);
    }
    if (auto room = reserve_items(index, k, kParametersPhase, "parameter_index"); !room) {
      return platform::forward_error(room);
    }
  }
  for (const ProjectSection& section : sections) {
    if (!is_parameter_section(section)) continue;
    const ProjectEntry* name = section.find("Name");
    const ProjectEntry* value = section.find("Value");
    // An entry with an empty value is still present; a section is skipped when either entry is
    // missing.
    if (!name || !value) continue;
    // The index maps a name to its row position, and rows.size() is the position a new name will
    // get.
    const auto [it, inserted] = index.try_emplace(name->value, rows.size());
    if (inserted) {
      rows.push_back({section.name, name->value, value->value});
    } else {
      // Updating in place keeps the row where its name first occurred.
      rows[it->second].section = section.name;
      rows[it->second].value = value->value;
    }
  }
  return rows;
}

DesignResult<std::vector<ProjectParameter>> project_parameter_rows(const PrjPcbProject& project) {
  auto views = scan_project_parameters(project.sections);
  if (!views) return platform::forward_error(views);
  return with_allocation_site(kParametersPhase, [&](AllocationSite& site) -> DesignResult<std::vector<ProjectParameter>> {
    std::vector<ProjectParameter> rows;
    if (auto room = reserve_items(rows, views->size(), kParametersPhase, "parameter_rows"); !room) {
      return platform::forward_error(room);
    }
    for (const ProjectParameterView& view : *views) {
      // The row is added empty first, so each of its strings can be marked and copied separately.
      ProjectParameter& row = rows.emplace_back();
      site.mark("parameter_section", view.section.size());
      row.section = view.section;
      site.mark("parameter_name", view.name.size());
      row.name = view.name;
      site.mark("parameter_value", view.value.size());
      row.value = view.value;
    }
    return rows;
  });
}

}  // namespace norvex::design::internal::project
