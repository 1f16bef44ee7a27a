#pragma once

// How the rows of the compiled schematic graph a0 are read back: each row type names its tag and
// members once; a list of rows is read with core::json_read::read_value (or read_json), and a
// caller walking a collection itself takes one row at a time with next_element.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/graph_row_types.hpp"

namespace norvex::core::json_read {

namespace graph_row_readers_detail {
template <class In>
bool source_identity(In& in, design::json_output::GraphSourceIdentity& out, ReadContext& ctx) {
  return design::json_input::read_graph_source_identity(in, out, ctx);
}
}  // namespace graph_row_readers_detail

template <>
struct JsonRow<design::json_output::GraphUnitDefinition> {
  static constexpr std::string_view kMembers[] = {"type", "id", "display_name", "page_definition_refs",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphUnitDefinition", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphUnitDefinition& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.unit_definition", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.display_name, ctx);
      case 3: return read_value(in, r.page_definition_refs, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphPageDefinition> {
  static constexpr std::string_view kMembers[] = {"type", "id", "unit_definition_ref", "display_name",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphPageDefinition", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphPageDefinition& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.page_definition", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.unit_definition_ref, ctx);
      case 3: return read_value(in, r.display_name, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphUnitOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",         "id", "unit_definition_ref", "display_name",
                                                  "page_occurrence_refs", "parent_hierarchy_occurrence_ref",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphUnitOccurrence", kMembers, optional_members({5})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphUnitOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.unit_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.unit_definition_ref, ctx);
      case 3: return read_value(in, r.display_name, ctx);
      case 4: return read_value(in, r.page_occurrence_refs, ctx);
      case 5: return read_present(in, r.parent_hierarchy_occurrence_ref, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphPageOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",         "id",           "page_definition_ref",
                                                  "unit_occurrence_ref", "display_name", "sheet_number",
                                                  "instance_order",      "source_identity"};
  static constexpr RowShape shape{"GraphPageOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphPageOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.page_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.page_definition_ref, ctx);
      case 3: return read_value(in, r.unit_occurrence_ref, ctx);
      case 4: return read_value(in, r.display_name, ctx);
      case 5: return read_value(in, r.sheet_number, ctx);
      case 6: return read_value(in, r.instance_order, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphHierarchyOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",
                                                  "id",
                                                  "parent_unit_occurrence_ref",
                                                  "parent_page_occurrence_ref",
                                                  "child_unit_occurrence_ref",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphHierarchyOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphHierarchyOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.hierarchy_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.parent_unit_occurrence_ref, ctx);
      case 3: return read_value(in, r.parent_page_occurrence_ref, ctx);
      case 4: return read_value(in, r.child_unit_occurrence_ref, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphComponentOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",
                                                  "id",
                                                  "page_occurrence_ref",
                                                  "source_designator",
                                                  "physical_designator",
                                                  "display_designator",
                                                  "unit",
                                                  "body_style",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphComponentOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphComponentOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.component_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.page_occurrence_ref, ctx);
      case 3: return read_value(in, r.source_designator, ctx);
      case 4: return read_value(in, r.physical_designator, ctx);
      case 5: return read_value(in, r.display_designator, ctx);
      case 6: return read_value(in, r.unit, ctx);
      case 7: return read_value(in, r.body_style, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphLocalNetOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",           "id",      "page_occurrence_ref", "display_name",
                                                  "qualified_name", "aliases", "source_identity"};
  static constexpr RowShape shape{"GraphLocalNetOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphLocalNetOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.local_net_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.page_occurrence_ref, ctx);
      case 3: return read_value(in, r.display_name, ctx);
      case 4: return read_value(in, r.qualified_name, ctx);
      case 5: return read_value(in, r.aliases, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphTerminalOccurrence> {
  static constexpr std::string_view kMembers[] = {"type",
                                                  "id",
                                                  "page_occurrence_ref",
                                                  "local_net_occurrence_ref",
                                                  "component_occurrence_ref",
                                                  "design_component_pin_ref",
                                                  "design_net_ref",
                                                  "role",
                                                  "name",
                                                  "pin_designator",
                                                  "resolution_diagnostics",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphTerminalOccurrence", kMembers, optional_members({4, 5, 6})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphTerminalOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.terminal_occurrence", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.page_occurrence_ref, ctx);
      case 3: return read_value(in, r.local_net_occurrence_ref, ctx);
      case 4: return read_present(in, r.component_occurrence_ref, ctx);
      case 5: return read_present(in, r.design_component_pin_ref, ctx);
      case 6: return read_present(in, r.design_net_ref, ctx);
      case 7: return read_value(in, r.role, ctx);
      case 8: return read_value(in, r.name, ctx);
      case 9: return read_value(in, r.pin_designator, ctx);
      case 10: return read_value(in, r.resolution_diagnostics, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphHierarchyTerminalBinding> {
  static constexpr std::string_view kMembers[] = {"type",
                                                  "id",
                                                  "hierarchy_occurrence_ref",
                                                  "parent_terminal_occurrence_ref",
                                                  "child_terminal_occurrence_ref",
                                                  "design_net_ref",
                                                  "source_identity"};
  static constexpr RowShape shape{"GraphHierarchyTerminalBinding", kMembers, optional_members({5})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphHierarchyTerminalBinding& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.hierarchy_terminal_binding", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.hierarchy_occurrence_ref, ctx);
      case 3: return read_value(in, r.parent_terminal_occurrence_ref, ctx);
      case 4: return read_value(in, r.child_terminal_occurrence_ref, ctx);
      case 5: return read_present(in, r.design_net_ref, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::GraphGraphicalArtifactLink> {
  static constexpr std::string_view kMembers[] = {"type",       "id",           "page_occurrence_ref",
                                                  "target_type", "target_ref",  "artifact_key",
                                                  "element_id",  "source_identity"};
  static constexpr RowShape shape{"GraphGraphicalArtifactLink", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::GraphGraphicalArtifactLink& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "sch.graphical_artifact_link", ctx);
      case 1: return read_value(in, r.id, ctx);
      case 2: return read_value(in, r.page_occurrence_ref, ctx);
      case 3: return read_value(in, r.target_type, ctx);
      case 4: return read_value(in, r.target_ref, ctx);
      case 5: return read_constant_tag(in, "sch.dwg_scene", ctx);
      case 6: return read_value(in, r.element_id, ctx);
      default: return graph_row_readers_detail::source_identity(in, r.source_identity, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::PhysicalPageMetadata> {
  static constexpr std::string_view kMembers[] = {"page_occurrence_ref", "physical_instance_path", "channel_index",
                                                  "channel_prefix",      "channel_alpha",          "room_name",
                                                  "physical_room_name",  "document_number"};
  static constexpr RowShape shape{"PhysicalPageMetadata", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PhysicalPageMetadata& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.page_occurrence_ref, ctx);
      case 1: return read_value(in, r.physical_instance_path, ctx);
      case 2: return read_value(in, r.channel_index, ctx);
      case 3: return read_value(in, r.channel_prefix, ctx);
      case 4: return read_value(in, r.channel_alpha, ctx);
      case 5: return read_value(in, r.room_name, ctx);
      case 6: return read_value(in, r.physical_room_name, ctx);
      default: return read_value(in, r.document_number, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
