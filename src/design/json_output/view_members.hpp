#pragma once

// The members of the compiled view c0 (and the ones the compilation c0 shares with it): the
// structural rows of a definition, its design source with the compile context, net naming and
// the compiled schematic graph b0, and the local and query issues. A member marked optional is
// left out when absent; a nullable one is written as null.
// The writers alone; the types are in view_member_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, SourceFieldName field) {
  return write_string(sink, enum_name(field, kSourceFieldNames));
}
template <class Sink>
bool write_json(Sink& sink, NamingOriginKind kind) {
  return write_string(sink, enum_name(kind, kNamingOriginKindNames));
}

template <class Sink>
bool write_json(Sink& sink, const StructuralInstance& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.omitted_str("definition_ref", r.definition_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const StructuralTerminal& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.omitted_str("instance_ref", r.instance_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const StructuralTerminalMember& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("type", "terminal") && o.str("terminal_ref", r.terminal_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const StructuralChildNetMember& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("type", "child_net") && o.str("instance_ref", r.instance_ref) &&
         o.str("net_ref", r.net_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const StructuralNet& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.omitted_str("name", r.name) && o.list("members", r.members) && o.close();
}

// The compile options from "hierarchy_mode" to "push_eco_to_annotation_file", in that order, of
// any record holding them under those names (a compile context, the compiled design's options,
// which add "option_sources" after them).
template <class Sink, class Options>
bool write_compile_option_members(JsonObjectOut<Sink>& o, const Options& c) {
  return o.str("hierarchy_mode", c.hierarchy_mode) && o.integer("hierarchy_mode_value", c.hierarchy_mode_value) &&
         o.str("effective_hierarchy_mode", c.effective_hierarchy_mode) &&
         o.boolean("allow_port_net_names", c.allow_port_net_names) &&
         o.boolean("allow_sheet_entry_net_names", c.allow_sheet_entry_net_names) &&
         o.boolean("netlist_single_pin_nets", c.netlist_single_pin_nets) &&
         o.boolean("append_sheet_number_to_local_nets", c.append_sheet_number_to_local_nets) &&
         o.boolean("power_port_names_take_priority", c.power_port_names_take_priority) &&
         o.boolean("name_nets_hierarchically", c.name_nets_hierarchically) &&
         o.boolean("auto_sheet_numbering", c.auto_sheet_numbering) &&
         o.boolean("allow_device_sheet_editing", c.allow_device_sheet_editing) &&
         o.str("channel_designator_format", c.channel_designator_format) &&
         o.integer("channel_room_naming_style", c.channel_room_naming_style) &&
         o.str("channel_room_level_separator", c.channel_room_level_separator) &&
         o.boolean("new_indexing_of_sheet_symbols", c.new_indexing_of_sheet_symbols) &&
         o.boolean("reorder_documents_on_compile", c.reorder_documents_on_compile) &&
         o.boolean("push_eco_to_annotation_file", c.push_eco_to_annotation_file);
}

template <class Sink>
bool write_json(Sink& sink, const KnownCompileContext& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "known") && write_compile_option_members(o, c) &&
         o.str_array("deferred_options", c.deferred_options) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const UnavailableCompileContext& c) {
  return write_status_reason(sink, "unavailable", c.reason);
}

template <class Sink>
bool write_json(Sink& sink, const LocalWinningField& w) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", w.source_key) && o.field("field", w.field) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const KnownNamingOrigin& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "known") && o.field("kind", n.kind) &&
         (!n.winning_field || o.field("winning_field", *n.winning_field)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const UnavailableNamingOrigin& n) {
  return write_status_reason(sink, "unavailable", n.reason);
}
template <class Sink>
bool write_json(Sink& sink, const DesignNetNaming& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("net_ref", n.net_ref) && o.boolean("auto_named", n.auto_named) &&
         o.str_array("aliases", n.aliases) && o.nullable_str("original_name", n.original_name) &&
         o.nullable_str("override_name", n.override_name) && o.field("origin", n.origin) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const TerminalInfo& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("terminal_ref", t.terminal_ref) && o.str("hardware_designation", t.hardware_designation) &&
         o.nullable_str("pin_name", t.pin_name) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ComponentInfo& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("instance_ref", c.instance_ref) && o.str("designator", c.designator) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PageOccurrence& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", p.id) && o.str("document_path", p.document_path) &&
         o.str("physical_document_key", p.physical_document_key) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const FieldContext& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.nullable_str("page_ref", c.page_ref) && o.str("physical_document_key", c.physical_document_key) &&
         o.str("net_ref", c.net_ref) && o.str("effective_value", c.effective_value) && o.boolean("removed", c.removed) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const AuthoredField& f) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", f.source_key) && o.field("field", f.field) &&
         o.str("raw_value", f.raw_value) && o.list("contexts", f.contexts) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const LocalNetTarget& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "net") && o.str("net_ref", t.net_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const LocalTerminalTarget& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "terminal") && o.str("terminal_ref", t.terminal_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const LocalInstanceTarget& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "instance") && o.str("instance_ref", t.instance_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SourceBinding& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", b.source_key) && o.nullable_str("page_ref", b.page_ref) &&
         o.str("physical_document_key", b.physical_document_key) && o.list("targets", b.targets) &&
         o.list("issues", b.issues) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NamingGap& g) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.nullable_str("net_ref", g.net_ref) && (!g.source_key || o.field("source_key", *g.source_key)) &&
         o.str("reason", g.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompiledSchematicGraphB0& g) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kCompiledSchematicGraphB0Schema) && o.list("pages", g.pages) &&
         o.list("fields", g.fields) && o.list("source_bindings", g.source_bindings) &&
         o.list("naming_gaps", g.naming_gaps) && o.list("issues", g.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const DesignSource& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "design") && o.str("project_path", s.project_path) &&
         o.list("components", s.components) && o.list("terminals", s.terminals) &&
         o.field("compile_context", s.compile_context) && o.list("net_naming", s.net_naming) &&
         o.field("schematic_graph", s.schematic_graph) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompiledDefinition& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", d.id) && o.list("instances", d.instances) && o.list("terminals", d.terminals) &&
         o.list("nets", d.nets) && (!d.source || o.field("source", *d.source)) && o.close();
}

}  // namespace norvex::design::json_output
