#pragma once

// The rows of the compiled schematic graph a0 and the physical page metadata beside it. Every
// graph row is written as "type" (its constant tag), its members in order (an absent optional
// reference leaves no trace), then "source_identity"; the same writer runs on every sink.
// The writers alone; the types are in graph_row_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/json_output/graph_row_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"

namespace norvex::design::json_output {

namespace graph_rows_detail {
// The opening of a graph row and its tag, and its source identity and closing.
template <class Sink>
bool open_row(JsonObjectOut<Sink>& o, std::string_view tag) {
  return o.open() && o.str("type", tag);
}
template <class Sink>
bool close_row(JsonObjectOut<Sink>& o, const GraphSourceIdentity& identity) {
  return o.field("source_identity", identity) && o.close();
}
}  // namespace graph_rows_detail

template <class Sink>
bool write_json(Sink& sink, const GraphUnitDefinition& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.unit_definition") && o.str("id", r.id) &&
         o.str("display_name", r.display_name) && o.str_array("page_definition_refs", r.page_definition_refs) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphPageDefinition& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.page_definition") && o.str("id", r.id) &&
         o.str("unit_definition_ref", r.unit_definition_ref) && o.str("display_name", r.display_name) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphUnitOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.unit_occurrence") && o.str("id", r.id) &&
         o.str("unit_definition_ref", r.unit_definition_ref) && o.str("display_name", r.display_name) &&
         o.str_array("page_occurrence_refs", r.page_occurrence_refs) &&
         o.omitted_str("parent_hierarchy_occurrence_ref", r.parent_hierarchy_occurrence_ref) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphPageOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.page_occurrence") && o.str("id", r.id) &&
         o.str("page_definition_ref", r.page_definition_ref) && o.str("unit_occurrence_ref", r.unit_occurrence_ref) &&
         o.str("display_name", r.display_name) && o.str("sheet_number", r.sheet_number) &&
         o.integer("instance_order", r.instance_order) && graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphHierarchyOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.hierarchy_occurrence") && o.str("id", r.id) &&
         o.str("parent_unit_occurrence_ref", r.parent_unit_occurrence_ref) &&
         o.str("parent_page_occurrence_ref", r.parent_page_occurrence_ref) &&
         o.str("child_unit_occurrence_ref", r.child_unit_occurrence_ref) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphComponentOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.component_occurrence") && o.str("id", r.id) &&
         o.str("page_occurrence_ref", r.page_occurrence_ref) && o.str("source_designator", r.source_designator) &&
         o.str("physical_designator", r.physical_designator) && o.str("display_designator", r.display_designator) &&
         o.integer("unit", r.unit) && o.integer("body_style", r.body_style) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphLocalNetOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.local_net_occurrence") && o.str("id", r.id) &&
         o.str("page_occurrence_ref", r.page_occurrence_ref) && o.str("display_name", r.display_name) &&
         o.str("qualified_name", r.qualified_name) && o.str_array("aliases", r.aliases) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphTerminalOccurrence& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.terminal_occurrence") && o.str("id", r.id) &&
         o.str("page_occurrence_ref", r.page_occurrence_ref) &&
         o.str("local_net_occurrence_ref", r.local_net_occurrence_ref) &&
         o.omitted_str("component_occurrence_ref", r.component_occurrence_ref) &&
         o.omitted_str("design_component_pin_ref", r.design_component_pin_ref) &&
         o.omitted_str("design_net_ref", r.design_net_ref) && o.str("role", r.role) && o.str("name", r.name) &&
         o.str("pin_designator", r.pin_designator) && o.str_array("resolution_diagnostics", r.resolution_diagnostics) &&
         graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphHierarchyTerminalBinding& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.hierarchy_terminal_binding") && o.str("id", r.id) &&
         o.str("hierarchy_occurrence_ref", r.hierarchy_occurrence_ref) &&
         o.str("parent_terminal_occurrence_ref", r.parent_terminal_occurrence_ref) &&
         o.str("child_terminal_occurrence_ref", r.child_terminal_occurrence_ref) &&
         o.omitted_str("design_net_ref", r.design_net_ref) && graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const GraphGraphicalArtifactLink& r) {
  JsonObjectOut<Sink> o(sink);
  return graph_rows_detail::open_row(o, "sch.graphical_artifact_link") && o.str("id", r.id) &&
         o.str("page_occurrence_ref", r.page_occurrence_ref) && o.str("target_type", r.target_type) &&
         o.str("target_ref", r.target_ref) && o.str("artifact_key", "sch.dwg_scene") &&
         o.str("element_id", r.element_id) && graph_rows_detail::close_row(o, r.source_identity);
}

template <class Sink>
bool write_json(Sink& sink, const PhysicalPageMetadata& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("page_occurrence_ref", r.page_occurrence_ref) &&
         o.str("physical_instance_path", r.physical_instance_path) && o.integer("channel_index", r.channel_index) &&
         o.str("channel_prefix", r.channel_prefix) && o.str("channel_alpha", r.channel_alpha) &&
         o.str("room_name", r.room_name) && o.str("physical_room_name", r.physical_room_name) &&
         o.str("document_number", r.document_number) && o.close();
}

}  // namespace norvex::design::json_output
