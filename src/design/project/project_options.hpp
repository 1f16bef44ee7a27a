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

// The compile options as the project holds them, with its parameters; the loader adds the
// sheet parameters of the documents as `extra_parameters`.
struct RawProjectOptions {
  std::string channel_designator_format;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<std::pair<std::string, std::string>> extra_parameters;
  std::int32_t hierarchy_mode_value = 0;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = true;
  bool netlist_single_pin_nets = false;
  bool append_sheet_number_to_local_nets = false;
  bool power_port_names_take_priority = false;
  bool name_nets_hierarchically = false;
  bool auto_sheet_numbering = false;

  bool operator==(const RawProjectOptions&) const = default;
};

// The typed options a compile runs with, each with where its value came from ("project",
// "default", "compile_argument" or "derived"). Members in the order of their JSON form.
struct ProjectOptions {
  std::string hierarchy_mode;
  std::int32_t hierarchy_mode_value = 0;
  std::string effective_hierarchy_mode;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = true;
  bool netlist_single_pin_nets = false;
  bool append_sheet_number_to_local_nets = false;
  bool power_port_names_take_priority = false;
  bool name_nets_hierarchically = false;
  bool auto_sheet_numbering = false;
  bool allow_device_sheet_editing = false;
  std::string channel_designator_format;
  std::int32_t channel_room_naming_style = 0;
  std::string channel_room_level_separator = "_";
  bool new_indexing_of_sheet_symbols = true;
  bool reorder_documents_on_compile = false;
  bool push_eco_to_annotation_file = false;
  std::map<std::string, std::string> option_sources;
  std::vector<std::string> deferred_options;

  bool operator==(const ProjectOptions&) const = default;
};

DesignResult<RawProjectOptions> read_project_options(const PrjPcbProject& project);
DesignResult<ProjectOptions> resolve_project_options(const PrjPcbProject& project, std::string_view effective_hierarchy_mode,
                                                     bool allow_device_sheet_editing);
DesignResult<core::JsonValue> write_project_options_json(const ProjectOptions& options);

}  // namespace norvex::design::project
