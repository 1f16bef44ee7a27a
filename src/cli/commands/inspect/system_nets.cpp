#include "cli/commands/inspect/system_nets.hpp"

#include <cstdio>

#include "cli/commands/inspect/inspected_system.hpp"
#include "cli/commands/inspect/projects/project_listing.hpp"
#include "cli/console.hpp"
#include "cli/extension.hpp"
#include "platform/files.hpp"

namespace norvex::cli::inspect {

namespace {

bool something_exists(const std::filesystem::path& path) { return platform::status_of_link(path).has_value(); }

TextSink standard_error_sink() {
  return [](std::string_view text) { return write_stream(StreamId::Stderr, text); };
}

}  // namespace

std::expected<void, std::string> check_output_paths(const SystemNetsOptions& options) {
  if (options.json && something_exists(*options.json)) {
    return std::unexpected(std::string("JSON file already exists; choose a new JSON path"));
  }
  if (options.json && options.template_path && same_written_path(*options.json, *options.template_path)) {
    return std::unexpected(std::string("Template and inspection outputs require different paths"));
  }
  if (options.template_path && something_exists(*options.template_path)) {
    return std::unexpected(std::string("Object template file already exists; choose a new path"));
  }
  return {};
}

std::expected<bool, std::string> run_inspect_system_nets(const SystemNetsOptions& options) {
  if (auto free = check_output_paths(options); !free) return std::unexpected(free.error());
  auto project = resolve_inspect_project(options.project);
  if (!project) return std::unexpected(project.error());
  if (!has_extension_ignore_case(*project, "prjmbd")) {
    return std::unexpected(std::string("System inspection requires a .PrjMbd; pass a multiboard project explicitly"));
  }
  ::flockfile(stderr);
  auto system = prepare_inspected_system(*project, standard_error_sink());
  ::funlockfile(stderr);
  if (!system) return std::unexpected(system.error());
  return std::unexpected(std::string("the system-net report is not available in this build"));
}

}  // namespace norvex::cli::inspect
