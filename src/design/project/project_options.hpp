#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/prjpcb.hpp"

namespace norvex::core {
class JsonValue;
}

namespace norvex::design::project {

// The name of a hierarchy mode value: 0 AUTOMATIC, 1 FLAT, 2 HIERARCHICAL, 3 GLOBAL,
// 4 STRICT_HIERARCHICAL, every other value UNKNOWN.
std::string_view hierarchy_mode_name(std::int64_t value);

// The options the project file sets directly, read alike into the raw and the typed options.
struct ProjectFileOptions {
  std::string channel_designator_format;
  std::int32_t hierarchy_mode_value = 0;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = true;
  bool netlist_single_pin_nets = false;
  bool append_sheet_number_to_local_nets = false;
  bool power_port_names_take_priority = false;
  bool name_nets_hierarchically = false;
  bool auto_sheet_numbering = false;

  bool operator==(const ProjectFileOptions&) const = default;
};

// The compile options as the project holds them, with its parameters; the loader adds the
// sheet parameters of the documents as `extra_parameters`.
struct RawProjectOptions : ProjectFileOptions {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<std::pair<std::string, std::string>> extra_parameters;

  bool operator==(const RawProjectOptions&) const = default;
};

// The typed options a compile runs with, each member under the name of its JSON form: what the
// compiled design model writes and the compiled view's compile context repeats.
struct CompileOptionValues : ProjectFileOptions {
  std::string hierarchy_mode;
  std::string effective_hierarchy_mode;
  bool allow_device_sheet_editing = false;
  std::int32_t channel_room_naming_style = 0;
  std::string channel_room_level_separator = "_";
  bool new_indexing_of_sheet_symbols = true;
  bool reorder_documents_on_compile = false;
  bool push_eco_to_annotation_file = false;
  std::vector<std::string> deferred_options;

  bool operator==(const CompileOptionValues&) const = default;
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
DesignResult<core::JsonValue> write_project_options_json(const ProjectOptions& options);

}  // namespace norvex::design::project
