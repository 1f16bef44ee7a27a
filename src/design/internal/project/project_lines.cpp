/*
 * Flattens a project into one list of lines, preamble first, then each section's header and
 * entries; these are views, so the text behind them must outlive the list.
 */
#include "design/internal/project/project_lines.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

DesignResult<std::vector<std::string_view>> format_project_entry(const PrjPcbProject& project) {
  std::uint64_t count = project.preamble_lines.size();
  // The 1 is the header: two preamble lines and one section of three entries make 6.
  for (const ProjectSection& section : project.sections) count += 1 + section.entries.size();
  std::vector<std::string_view> lines;
  // A refusal returns as an error before any line is added.
  if (auto reserved = reserve_items(lines, count, "project_options", "project_lines"); !reserved) {
    return platform::forward_error(reserved);
  }
  lines.insert(lines.end(), project.preamble_lines.begin(), project.preamble_lines.end());
  for (const ProjectSection& section : project.sections) {
    lines.push_back(section.header_line);
    for (const ProjectEntry& entry : section.entries) lines.push_back(entry.raw_line);
  }
  return lines;
}

}  // namespace norvex::design::internal::project
