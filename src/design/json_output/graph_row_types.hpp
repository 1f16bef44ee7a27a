#pragma once

// The rows of the compiled schematic graph a0 and the physical page metadata beside it. Every
// graph row is written as "type" (its constant tag), its members in order (an absent optional
// reference leaves no trace), then "source_identity"; the same writer runs on every sink.
// The types alone, for the stages that build and read them; graph_rows.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_output {

struct GraphUnitDefinition {
  std::string id;
  std::string display_name;
  std::vector<std::string> page_definition_refs;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphUnitDefinition&) const = default;
};

struct GraphPageDefinition {
  std::string id;
  std::string unit_definition_ref;
  std::string display_name;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageDefinition&) const = default;
};

struct GraphUnitOccurrence {
  std::string id;
  std::string unit_definition_ref;
  std::string display_name;
  std::vector<std::string> page_occurrence_refs;
  std::optional<std::string> parent_hierarchy_occurrence_ref;  // absent on the root
  GraphSourceIdentity source_identity;
  bool operator==(const GraphUnitOccurrence&) const = default;
};

struct GraphPageOccurrence {
  std::string id;
  std::string page_definition_ref;
  std::string unit_occurrence_ref;
  std::string display_name;
  std::string sheet_number;  // a text, never a number
  std::int64_t instance_order = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageOccurrence&) const = default;
};

struct GraphHierarchyOccurrence {
  std::string id;
  std::string parent_unit_occurrence_ref;
  std::string parent_page_occurrence_ref;
  std::string child_unit_occurrence_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyOccurrence&) const = default;
};

struct GraphComponentOccurrence {
  std::string id;
  std::string page_occurrence_ref;
  std::string source_designator;
  std::string physical_designator;
  std::string display_designator;
  std::int64_t unit = 0;
  std::int64_t body_style = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphComponentOccurrence&) const = default;
};

struct GraphLocalNetOccurrence {
  std::string id;
  std::string page_occurrence_ref;
  std::string display_name;
  std::string qualified_name;
  std::vector<std::string> aliases;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphLocalNetOccurrence&) const = default;
};

struct GraphTerminalOccurrence {
  std::string id;
  std::string page_occurrence_ref;
  std::string local_net_occurrence_ref;
  std::optional<std::string> component_occurrence_ref;
  std::optional<std::string> design_component_pin_ref;
  std::optional<std::string> design_net_ref;
  std::string role;
  std::string name;
  std::string pin_designator;
  std::vector<std::string> resolution_diagnostics;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphTerminalOccurrence&) const = default;
};

struct GraphHierarchyTerminalBinding {
  std::string id;
  std::string hierarchy_occurrence_ref;
  std::string parent_terminal_occurrence_ref;
  std::string child_terminal_occurrence_ref;
  std::optional<std::string> design_net_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyTerminalBinding&) const = default;
};

// A link from a graph row to an element of its page's drawing ("artifact_key" is always
// "sch.dwg_scene").
struct GraphGraphicalArtifactLink {
  std::string id;
  std::string page_occurrence_ref;
  std::string target_type;
  std::string target_ref;
  std::string element_id;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphGraphicalArtifactLink&) const = default;
};

// The physical numbering of one page occurrence; no tag, no source identity.
struct PhysicalPageMetadata {
  std::string page_occurrence_ref;
  std::string physical_instance_path;
  std::int64_t channel_index = 0;
  std::string channel_prefix;
  std::string channel_alpha;
  std::string room_name;
  std::string physical_room_name;
  std::string document_number;
  bool operator==(const PhysicalPageMetadata&) const = default;
};

}  // namespace norvex::design::json_output
