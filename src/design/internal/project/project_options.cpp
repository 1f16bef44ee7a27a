/*
 * Turns the entries of a parsed project's Design sections into typed compile options.
 * read_project_options takes the project parameters and the options used as they are read, and
 * resolve_project_options builds on its result, adding the remaining options, the values its
 * caller passes in and a record of where each option came from. Lookups go through design_option,
 * so a repeated Design section is treated alike for the values and for their recorded sources. An
 * unreadable integer falls back to a default and is not an error.
 */
#include "design/internal/project/project_options.hpp"

#include <array>

#include "design/internal/allocation_site.hpp"
#include "design/internal/project/project_parameters.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

// The entry of the first Design section that has the key; that section decides the option.
const ProjectEntry* design_option(const PrjPcbProject& project, std::string_view key) {
  // A Design section without the key is passed over, but the first one with it ends the search
  // even if its value is unreadable. With HierarchyMode=x in one section and HierarchyMode=2 in a
  // later one, the option reads as 0, not 2. Section names are compared by bytes, so [design] does
  // not count.
  for (const ProjectSection& section : project.sections) {
    if (section.name != "Design") continue;
    if (const ProjectEntry* entry = section.find(key)) return entry;
  }
  return nullptr;
}

// An absent entry and an unreadable one both give 0, so a caller cannot tell them apart from a
// written 0.
std::int32_t integer_option(const PrjPcbProject& project, std::string_view key) {
  const ProjectEntry* entry = design_option(project, key);
  if (!entry) return 0;
  return parse_ini_int(entry->value).value_or(0);
}

// True for the value 1, false for any other integer; absent or unreadable gives the default.
bool switch_option(const PrjPcbProject& project, std::string_view key, bool otherwise) {
  const ProjectEntry* entry = design_option(project, key);
  if (!entry) return otherwise;
  // The integer is compared with 1 and not tested for non-zero: with a default of true, 0 and 2
  // give false while abc gives true.
  const auto value = parse_ini_int(entry->value);
  return value ? *value == 1 : otherwise;
}

// The options in table order: their member names and the keys that set them.
struct OptionKeys {
  std::string_view member;
  std::string_view key;
  std::string_view second_key;
};
// The member name becomes the key in option_sources. An empty second_key means that one key sets
// the option. The readers below spell the same keys again, so a changed key has to change in both
// places.
constexpr std::array<OptionKeys, 14> kOptionKeys{{
    {"hierarchy_mode", "HierarchyMode", {}},
    {"allow_port_net_names", "AllowPortNetNames", {}},
    {"allow_sheet_entry_net_names", "AllowSheetEntryNetNames", {}},
    {"netlist_single_pin_nets", "NetlistSinglePinNets", {}},
    {"append_sheet_number_to_local_nets", "AppendSheetNumberToLocalNets", {}},
    {"power_port_names_take_priority", "PowerPortNamesTakePriority", {}},
    {"name_nets_hierarchically", "NameNetsHierarchically", {}},
    {"auto_sheet_numbering", "AutoSheetNumbering", {}},
    {"channel_designator_format", "ChannelDesignatorFormatString", {}},
    {"channel_room_naming_style", "ChannelRoomNamingStyle", {}},
    {"channel_room_level_separator", "ChannelRoomLevelSeperator", "ChannelRoomLevelSeparator"},
    {"new_indexing_of_sheet_symbols", "NewIndexingOfSheetSymbols", {}},
    {"reorder_documents_on_compile", "ReorderDocumentsOnCompile", {}},
    {"push_eco_to_annotation_file", "PushECOToAnnotationFile", {}},
}};

}  // namespace

// The returned views refer to string literals and so do not depend on a project's lifetime.
std::string_view hierarchy_mode_name(std::int64_t value) {
  switch (value) {
    case 0: return "AUTOMATIC";
    case 1: return "FLAT";
    case 2: return "HIERARCHICAL";
    case 3: return "GLOBAL";
    case 4: return "STRICT_HIERARCHICAL";
    default: return "UNKNOWN";
  }
}

DesignResult<RawProjectOptions> read_project_options(const PrjPcbProject& project) {
  // The rows are fetched before the allocation site opens, because project_parameter_rows reports
  // under a phase of its own.
  auto rows = project_parameter_rows(project);
  if (!rows) return platform::forward_error(rows);
  return with_allocation_site(kProjectOptionsPhase, [&](AllocationSite& site) -> DesignResult<RawProjectOptions> {
    RawProjectOptions options;
    // Each mark is set just before the allocation it describes, with that allocation's resource
    // name and size.
    site.mark("project_parameters", rows->size());
    options.parameters.reserve(rows->size());
    for (ProjectParameter& row : *rows) {
      site.mark("project_parameter_name", row.name.size());
      // The rows are local to this call, so their strings are moved out; the section that gave the
      // value is dropped here.
      options.parameters.emplace_back(std::move(row.name), std::move(row.value));
    }
    options.hierarchy_mode_value = integer_option(project, "HierarchyMode");
    options.allow_port_net_names = switch_option(project, "AllowPortNetNames", false);
    options.allow_sheet_entry_net_names = switch_option(project, "AllowSheetEntryNetNames", true);
    options.netlist_single_pin_nets = switch_option(project, "NetlistSinglePinNets", false);
    options.append_sheet_number_to_local_nets = switch_option(project, "AppendSheetNumberToLocalNets", false);
    options.power_port_names_take_priority = switch_option(project, "PowerPortNamesTakePriority", false);
    options.name_nets_hierarchically = switch_option(project, "NameNetsHierarchically", false);
    options.auto_sheet_numbering = switch_option(project, "AutoSheetNumbering", false);
    // The format is taken exactly as written, even when empty; without the entry the member keeps
    // its initial value.
    if (const ProjectEntry* entry = design_option(project, "ChannelDesignatorFormatString")) {
      site.mark("channel_designator_format", entry->value.size());
      options.channel_designator_format = entry->value;
    }
    return options;
  });
}

DesignResult<ProjectOptions> resolve_project_options(const PrjPcbProject& project, std::string_view effective_hierarchy_mode,
                                                     bool allow_device_sheet_editing) {
  auto raw = read_project_options(project);
  if (!raw) return platform::forward_error(raw);
  return with_allocation_site(kProjectOptionsPhase, [&](AllocationSite& site) -> DesignResult<ProjectOptions> {
    ProjectOptions options;
    for (const OptionKeys& option : kOptionKeys) {
      // Presence alone decides the source, not whether the value can be read: HierarchyMode=x
      // counts as "project" although its value falls back to 0.
      const bool present = design_option(project, option.key) ||
                           (!option.second_key.empty() && design_option(project, option.second_key));
      options.option_sources.emplace(option.member, present ? "project" : "default");
    }
    // No project key sets these two, so they stand outside the table and get fixed sources.
    options.option_sources.emplace("allow_device_sheet_editing", "compile_argument");
    options.option_sources.emplace("effective_hierarchy_mode", "derived");

    // The options the project file sets pass over as they were read; moving them allocates
    // nothing.
    static_cast<ProjectFileOptions&>(options) = std::move(static_cast<ProjectFileOptions&>(*raw));
    // This has to follow the move above, which brings in hierarchy_mode_value.
    options.hierarchy_mode = hierarchy_mode_name(options.hierarchy_mode_value);
    site.mark("effective_hierarchy_mode", effective_hierarchy_mode.size());
    options.effective_hierarchy_mode = effective_hierarchy_mode;
    options.allow_device_sheet_editing = allow_device_sheet_editing;
    options.channel_room_naming_style = integer_option(project, "ChannelRoomNamingStyle");
    // The first spelling with a non-empty value wins. An empty "ChannelRoomLevelSeperator"
    // followed by "ChannelRoomLevelSeparator=-" gives "-"; if neither has text, the member keeps
    // its initial value.
    for (std::string_view key : {"ChannelRoomLevelSeperator", "ChannelRoomLevelSeparator"}) {
      const ProjectEntry* entry = design_option(project, key);
      if (!entry || entry->value.empty()) continue;
      site.mark("channel_room_separator", entry->value.size());
      options.channel_room_level_separator = entry->value;
      break;
    }
    // Like AllowSheetEntryNetNames, this switch is on unless the project gives another integer
    // than 1.
    options.new_indexing_of_sheet_symbols = switch_option(project, "NewIndexingOfSheetSymbols", true);
    options.reorder_documents_on_compile = switch_option(project, "ReorderDocumentsOnCompile", false);
    options.push_eco_to_annotation_file = switch_option(project, "PushECOToAnnotationFile", false);
    options.deferred_options = {"UniqueIdsMappings"};
    return options;
  });
}

}  // namespace norvex::design::internal::project
