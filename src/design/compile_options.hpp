#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace norvex::design {

// The values of the compile options, below every folder that holds them: the project resolves
// them (internal/project/project_options.hpp adds where each came from), the compiled design
// model writes them and the compiled view repeats them as its compile context.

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

}  // namespace norvex::design
