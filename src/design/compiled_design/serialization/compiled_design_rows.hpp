/*
 * Writes the rows of the compiled design model as JSON objects into a sink given as a template
 * parameter. A writer opens an object, adds its members in a fixed order and closes it, and the
 * chain of && ends at the first failure and passes false up to the caller. Shared helpers write
 * the members that several rows have, such as diagnostics and connection points. The same writer
 * may run once to count and once to write, so its output must depend on the row alone.
 */
#pragma once

// The rows of the compiled design model b0: documents, sheet symbols, components (parameters one
// per name), nets with their terminals, endpoints and items, diagnostics, and the "compile" and
// "debug" maps. Every member is always written; an absent value is null.

#include <span>
#include <string_view>
#include <vector>

#include "design/design_model/compiled_design.hpp"
#include "design/compiled_design/component_parameters.hpp"
#include "design/json_output/json_members.hpp"
#include "design/netlist/netlist_b0_rows.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::json_output {

using compiled_design::CompiledComponentRow;
using compiled_design::CompiledLogicalDocumentRow;
using compiled_design::CompiledNetEndpoint;
using compiled_design::CompiledNetItem;
using compiled_design::CompiledNetRow;
using compiled_design::CompiledNetTerminal;
using compiled_design::CompiledPhysicalDocumentRow;
using compiled_design::CompiledPhysicalSheetSymbolRow;
using compiled_design::CompiledSheetSymbolRow;
using compiled_design::ComponentParameter;

// The key is written in both cases; a missing point puts null after it, so the member never
// disappears from the row.
template <class Sink>
bool write_connection_point_field(JsonObjectOut<Sink>& o, const std::optional<ConnectionPoint>& point) {
  return point ? o.field("connection_point", *point) : (o.key("connection_point") && write_null(o.sink()));
}

// The key is written even for an empty list, so readers can rely on the member being there.
template <class Sink>
bool write_diagnostics_field(JsonObjectOut<Sink>& o, const std::vector<DesignDiagnostic>& diagnostics) {
  return o.key("diagnostics") && write_diagnostics(o.sink(), diagnostics);
}

// The row of a sheet as a source document. Physical documents, sheet symbols and components refer
// to it by its id, and its two symbol lists hold ids as well, not nested rows.
template <class Sink>
bool write_json(Sink& sink, const CompiledLogicalDocumentRow& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("source_path", r.source_path) && o.str("file_name", r.file_name) &&
         o.integer("ordinal", r.ordinal) && o.boolean("is_top_level_candidate", r.is_top_level_candidate) &&
         o.str_array("sheet_symbol_ids", r.sheet_symbol_ids) &&
         o.str_array("parent_sheet_symbol_ids", r.parent_sheet_symbol_ids) &&
         o.integer("component_source_count", r.component_source_count) &&
         o.integer("local_net_count", r.local_net_count) && write_diagnostics_field(o, r.diagnostics) && o.close();
}

// The row of one placed instance of a sheet. Several of these can name the same
// logical_document_id when a sheet is placed more than once. The parent, the children and the
// components are given by id, so the tree of sheets is rebuilt by lookup and not by nesting. The
// parent members are null where the row has none, as for a sheet that nothing places.
template <class Sink>
bool write_json(Sink& sink, const CompiledPhysicalDocumentRow& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("logical_document_id", r.logical_document_id) &&
         o.str("source_path", r.source_path) && o.str("file_name", r.file_name) && o.integer("ordinal", r.ordinal) &&
         o.str("physical_instance_path", r.physical_instance_path) &&
         o.str("physical_instance_unique_id", r.physical_instance_unique_id) &&
         o.integer("channel_index", r.channel_index) && o.nullable_str("channel_prefix", r.channel_prefix) &&
         o.nullable_str("channel_alpha", r.channel_alpha) && o.str("room_name", r.room_name) &&
         o.nullable_str("parent_id", r.parent_id) && o.nullable_str("parent_sheet_symbol_id", r.parent_sheet_symbol_id) &&
         o.str_array("child_ids", r.child_ids) && o.str_array("component_ids", r.component_ids) &&
         o.nullable_str("sheet_number", r.sheet_number) && o.nullable_str("document_number", r.document_number) &&
         o.str("physical_room_name", r.physical_room_name) && write_diagnostics_field(o, r.diagnostics) && o.close();
}

// The row of a sheet symbol as drawn, before it is spread over instances. The child's logical id
// and path can be null while child_filename is still written as text, so an unmatched child keeps
// the name it was sought by. The candidate ids are a list of their own beside the one chosen id.
// The repeat prefix and bounds are each null on their own when absent.
template <class Sink>
bool write_json(Sink& sink, const CompiledSheetSymbolRow& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("logical_document_id", r.logical_document_id) &&
         o.str("source_object_id", r.source_object_id) && o.str("designator", r.designator) &&
         o.str("child_filename", r.child_filename) &&
         o.nullable_str("child_logical_document_id", r.child_logical_document_id) &&
         o.nullable_str("child_source_path", r.child_source_path) && o.str("child_match_kind", r.child_match_kind) &&
         o.str_array("child_candidate_logical_document_ids", r.child_candidate_logical_document_ids) &&
         o.str_array("child_physical_document_ids", r.child_physical_document_ids) && o.boolean("is_repeat", r.is_repeat) &&
         o.nullable_str("repeat_prefix", r.repeat_prefix) && o.nullable_i64("repeat_start", r.repeat_start) &&
         o.nullable_i64("repeat_end", r.repeat_end) && o.integer("entry_count", r.entry_count) &&
         write_diagnostics_field(o, r.diagnostics) && o.close();
}

// The row of a sheet symbol within one placed sheet, which joins the owning instance to the child
// instance. The logical child id and path can be null, but the physical child members are plain
// text, so an unset one shows as an empty string. Unlike the other document and symbol rows, this
// one has no diagnostics.
template <class Sink>
bool write_json(Sink& sink, const CompiledPhysicalSheetSymbolRow& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("logical_sheet_symbol_id", r.logical_sheet_symbol_id) &&
         o.str("owner_logical_document_id", r.owner_logical_document_id) &&
         o.str("owner_physical_document_id", r.owner_physical_document_id) &&
         o.str("source_object_id", r.source_object_id) && o.str("logical_designator", r.logical_designator) &&
         o.str("physical_designator", r.physical_designator) &&
         o.str("sheet_symbol_file_name", r.sheet_symbol_file_name) &&
         o.nullable_str("child_logical_document_id", r.child_logical_document_id) &&
         o.nullable_str("child_source_path", r.child_source_path) &&
         o.str("child_physical_document_id", r.child_physical_document_id) &&
         o.str("child_physical_instance_path", r.child_physical_instance_path) &&
         o.str("child_physical_instance_unique_id", r.child_physical_instance_unique_id) &&
         o.integer("child_channel_index", r.child_channel_index) && o.integer("entry_count", r.entry_count) && o.close();
}

// A component's "parameters": one member per name, at its first place with its last value. The
// de-duplication is done in each pass and released at once; its failure fails the pass.
template <class Sink>
bool write_parameters_field(JsonObjectOut<Sink>& o, std::span<const ComponentParameter> parameters) {
  // Parameters A=1, B=2, A=3 come out as A=3, B=2. Without this step the object would hold the
  // name A twice, which JSON readers treat differently.
  auto pairs = compiled_design::dedupe_component_parameters(parameters);
  // The error is handed to the sink, so that the caller can fetch the reason from the sink after
  // the pass returns false.
  if (!pairs) return o.sink().fail(pairs.error());
  if (!o.key("parameters")) return false;
  JsonObjectOut<Sink> object(o.sink());
  // The object is told at its opening whether it will stay empty; the members that follow must
  // agree with that.
  if (!object.open(pairs->empty())) return false;
  for (const auto& [name, value] : *pairs) {
    if (!object.str(name, value)) return false;
  }
  return object.close();
}

// The row of a component, with its logical, physical and display designators side by side. Nothing
// is filtered: the netlist and bill of materials flags are written as members, so a part kept out
// of either product still appears in the model. Empty designators are written as empty text and
// not as null.
template <class Sink>
bool write_json(Sink& sink, const CompiledComponentRow& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("logical_document_id", r.logical_document_id) &&
         o.str("physical_document_id", r.physical_document_id) && o.str("source_object_id", r.source_object_id) &&
         o.str("source_unique_id_path", r.source_unique_id_path) && o.str("logical_designator", r.logical_designator) &&
         o.str("physical_designator", r.physical_designator) && o.str("display_designator", r.display_designator) &&
         o.str("lib_reference", r.lib_reference) && o.str("design_item_id", r.design_item_id) &&
         o.str("footprint", r.footprint) && o.str("component_kind", r.component_kind) &&
         o.integer("component_kind_value", r.component_kind_value) &&
         o.boolean("include_in_netlist", r.include_in_netlist) && o.boolean("exclude_from_bom", r.exclude_from_bom) &&
         o.str("value", r.value) && o.str("description", r.description) && write_parameters_field(o, r.parameters) &&
         o.integer("pin_count", r.pin_count) && o.integer("all_pin_count", r.all_pin_count) &&
         o.integer("part_count", r.part_count) && o.integer("current_part_id", r.current_part_id) &&
         o.str("annotation_state", r.annotation_state) && o.boolean("annotation_locked", r.annotation_locked) &&
         write_diagnostics_field(o, r.diagnostics) && o.close();
}

// The pin type is written as the text the row holds, with no check against the known type names.
template <class Sink>
bool write_json(Sink& sink, const CompiledNetTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", t.id) && o.str("designator", t.designator) && o.str("pin", t.pin) &&
         o.str("pin_name", t.pin_name) && o.str("pin_type", t.pin_type) && o.close();
}

// The members are the same whatever the role, so those that do not apply to an endpoint are
// written as the row holds them, usually empty text, and not dropped.
template <class Sink>
bool write_json(Sink& sink, const CompiledNetEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", e.id) && o.str("role", e.role) && o.str("element_id", e.element_id) &&
         o.str("object_id", e.object_id) && o.str("name", e.name) && o.str("parent_id", e.parent_id) &&
         o.str("designator", e.designator) && o.str("pin", e.pin) && o.str("pin_name", e.pin_name) &&
         write_connection_point_field(o, e.connection_point) && o.close();
}

// The row of an object that belongs to a net. Its kind, parent_id and physical_document_id are
// what the hierarchy links search by when a net carries no link facts. Removed items are written
// too, marked by their flag, so a reader must test it before taking an item as part of the net.
template <class Sink>
bool write_json(Sink& sink, const CompiledNetItem& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", i.id) && o.str("kind", i.kind) && o.str("name", i.name) &&
         o.str("parent_id", i.parent_id) && o.str("element_id", i.element_id) && o.str("object_id", i.object_id) &&
         o.str("designator", i.designator) && o.str("pin", i.pin) && o.str("pin_name", i.pin_name) &&
         o.str("physical_document_id", i.physical_document_id) && write_connection_point_field(o, i.connection_point) &&
         o.boolean("removed", i.removed) && o.boolean("inferred_from_harness", i.inferred_from_harness) && o.close();
}

// The row of a net. Terminals, endpoints and items each appear twice, as a list of ids and as full
// rows, and the two come from separate fields that are not compared here. Code that changes one of
// them in a net must change the other as well. The original name, override name and logical
// document can be null, while parent_net_id and child_net_id are plain text and empty when unset.
template <class Sink>
bool write_json(Sink& sink, const CompiledNetRow& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", n.id) && o.str("name", n.name) && o.nullable_str("original_name", n.original_name) &&
         o.nullable_str("override_name", n.override_name) && o.str("scope", n.scope) &&
         o.nullable_str("logical_document_id", n.logical_document_id) &&
         o.str_array("physical_document_ids", n.physical_document_ids) && o.boolean("auto_named", n.auto_named) &&
         o.boolean("single_pin", n.single_pin) && o.str_array("aliases", n.aliases) &&
         o.str_array("terminal_ids", n.terminal_ids) && o.list("terminals", n.terminals) &&
         o.str_array("endpoint_ids", n.endpoint_ids) && o.list("endpoints", n.endpoints) &&
         o.str_array("item_ids", n.item_ids) && o.list("items", n.items) &&
         o.str_array("source_net_ids", n.source_net_ids) && o.str("parent_net_id", n.parent_net_id) &&
         o.str("child_net_id", n.child_net_id) && o.str_array("link_ids", n.link_ids) &&
         write_diagnostics_field(o, n.diagnostics) && o.close();
}

// The options a compile ran with: the compile-option members, where each came from, and the
// options it deferred.
template <class Sink>
bool write_project_options_object(Sink& sink, const compiled_design::CompiledDesignOptions& options) {
  JsonObjectOut<Sink> o(sink);
  // The sources form an object of their own, one member per option name with its source as the
  // value. The lambda refers to options by reference and is used up within the call below.
  const auto sources = [&](Sink& s) {
    JsonObjectOut<Sink> object(s);
    if (!object.open(options.option_sources.empty())) return false;
    for (const auto& [name, source] : options.option_sources) {
      if (!object.str(name, source)) return false;
    }
    return object.close();
  };
  // The compile options are written straight into this object and not into a nested one, so none
  // of their names may be option_sources or deferred_options.
  return o.open() && write_compile_option_members(o, options) && o.member("option_sources", sources) &&
         o.str_array("deferred_options", options.deferred_options) && o.close();
}

// The annotation state in its declared order, the path null when absent.
template <class Sink>
bool write_annotation_state_object(Sink& sink, const annotation::AnnotationState& a) {
  // Only the counts of the annotation records are written, not the records themselves.
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", a.status) && o.nullable_str("path", a.path) &&
         o.integer("designator_record_count", a.designator_record_count) &&
         o.integer("sheet_number_record_count", a.sheet_number_record_count) &&
         o.integer("net_name_override_count", a.net_name_override_count) && write_diagnostics_field(o, a.diagnostics) &&
         o.close();
}

// "source_path": the text or null.
template <class Sink>
bool write_source_path_field(JsonObjectOut<Sink>& o, const std::optional<std::string>& path) {
  // The design's own path may be absent and is then null, whereas the document rows above write
  // their source_path as plain text.
  return o.nullable_str("source_path", path);
}

}  // namespace norvex::design::json_output
