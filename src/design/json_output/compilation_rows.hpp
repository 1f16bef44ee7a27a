#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in a fixed order, a member marked
// optional left out when absent and one typed "string or null" always written.
// The writers alone; the types are in compilation_row_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "design/json_output/compilation_row_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"
#include "design/json_output/view_members.hpp"

namespace norvex::design::json_output {

template <class Sink>
bool write_json(Sink& sink, ContactRole role) {
  return write_string(sink, enum_name(role, kContactRoleNames));
}
template <class Sink>
bool write_json(Sink& sink, PlacementPositionMode mode) {
  return write_string(sink, enum_name(mode, kPlacementPositionModeNames));
}
template <class Sink>
bool write_json(Sink& sink, CoverageArea area) {
  return write_string(sink, enum_name(area, kCoverageAreaNames));
}

template <class Sink>
bool write_json(Sink& sink, const NativeComponentAttributes& a) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("component_kind", a.component_kind) &&
         o.integer("component_kind_value", a.component_kind_value) && o.str("design_item_id", a.design_item_id) &&
         o.str("annotation_state", a.annotation_state) && o.boolean("annotation_locked", a.annotation_locked) &&
         o.integer("declared_pin_count", a.declared_pin_count) &&
         o.integer("declared_all_pin_count", a.declared_all_pin_count) &&
         o.integer("declared_subpart_count", a.declared_subpart_count) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const KnownComponentBase& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", b.designator) && o.str("logical_designator", b.logical_designator) &&
         o.str("value", b.value) && o.str("description", b.description) && o.str("library_ref", b.library_ref) &&
         o.str("footprint", b.footprint) && o.string_map("parameters", b.parameters) && o.boolean("fitted", b.fitted) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const KnownComponent& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("base", c.base) && o.boolean("includes_in_netlist", c.includes_in_netlist) &&
         o.boolean("includes_in_bom", c.includes_in_bom) && (!c.native || o.field("norvex", *c.native)) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompilationInstance& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", i.id) && o.omitted_str("definition_ref", i.definition_ref) &&
         (!i.component || o.field("component", *i.component)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationPin& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("hardware_designation", p.hardware_designation) && o.nullable_str("pin_name", p.pin_name) &&
         o.nullable_str("electrical_type", p.electrical_type) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", t.id) && o.omitted_str("instance_ref", t.instance_ref) &&
         (!t.pin || o.field("pin", *t.pin)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationNetNaming& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.boolean("auto_named", n.auto_named) && o.str_array("aliases", n.aliases) &&
         o.nullable_str("original_name", n.original_name) && o.nullable_str("override_name", n.override_name) &&
         o.field("origin", n.origin) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationNet& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", n.id) && o.omitted_str("name", n.name) && o.list("members", n.members) &&
         (!n.naming || o.field("naming", *n.naming)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationProject& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.nullable_str("name", p.name) && o.nullable_str("entry_path", p.entry_path) &&
         o.string_map("parameters", p.parameters) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const VariantChange& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("instance_ref", c.instance_ref) && (!c.fitted || o.boolean("fitted", *c.fitted)) &&
         o.omitted_str("value", c.value) && o.omitted_str("footprint", c.footprint) &&
         (!c.parameters || o.string_map("parameters", *c.parameters)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationVariant& v) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("name", v.name) && o.string_map("parameters", v.parameters) && o.list("changes", v.changes) &&
         o.list("issues", v.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompilationFieldContext& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("physical_document_key", c.physical_document_key) && o.str("net_ref", c.net_ref) &&
         o.str("effective_value", c.effective_value) && o.boolean("removed", c.removed) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationAuthoredField& f) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", f.source_key) && o.field("field", f.field) &&
         o.str("raw_value", f.raw_value) && o.list("contexts", f.contexts) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationSourceBinding& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.field("source_key", b.source_key) && o.str("physical_document_key", b.physical_document_key) &&
         o.list("targets", b.targets) && o.list("issues", b.issues) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NativeDiagnostic& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("severity", d.severity) && o.str("code", d.code) && o.str("message", d.message) &&
         o.str("native_owner_kind", d.native_owner_kind) && o.nullable_str("native_owner_key", d.native_owner_key) &&
         o.nullable_str("native_source_key", d.native_source_key) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationDesignSource& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "design") && o.str("entry_path", s.entry_path) &&
         o.field("compile_context", s.compile_context) && o.list("fields", s.fields) &&
         o.list("source_bindings", s.source_bindings) && o.list("naming_gaps", s.naming_gaps) &&
         o.list("diagnostics", s.diagnostics) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const PageParent& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("page_ref", p.page_ref) && o.field("sheet_symbol", p.sheet_symbol) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NativePageAttributes& a) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("physical_instance_path", a.physical_instance_path) &&
         o.integer("channel_index", a.channel_index) && o.str("channel_prefix", a.channel_prefix) &&
         o.str("channel_alpha", a.channel_alpha) && o.str("room_name", a.room_name) &&
         o.str("physical_room_name", a.physical_room_name) && o.str("document_number", a.document_number) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SchematicPage& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", p.id) && o.str("document_path", p.document_path) &&
         o.str("physical_document_key", p.physical_document_key) && o.str("display_name", p.display_name) &&
         o.str("sheet_number", p.sheet_number) && o.integer("instance_order", p.instance_order) &&
         (!p.parent || o.field("parent", *p.parent)) && (!p.native || o.field("norvex", *p.native)) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const AuthoredComponent& a) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", a.designator) && o.str("value", a.value) &&
         o.str("description", a.description) && o.str("library_ref", a.library_ref) && o.str("footprint", a.footprint) &&
         o.string_map("parameters", a.parameters) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SchematicBody& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", b.id) && o.str("page_ref", b.page_ref) && o.field("source", b.source) &&
         o.field("instance_binding", b.instance_binding) && o.integer("part", b.part) &&
         o.integer("display_mode", b.display_mode) && o.field("authored", b.authored) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ExactTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "exact") && o.str("terminal_ref", t.terminal_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SchematicContact& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", c.id) && o.str("page_ref", c.page_ref) && o.field("source", c.source) &&
         o.omitted_str("body_ref", c.body_ref) && o.field("role", c.role) && o.str("name", c.name) &&
         o.str("hardware_designation", c.hardware_designation) && o.field("terminal_binding", c.terminal_binding) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const LocalIsland& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", i.id) && o.str("page_ref", i.page_ref) && o.str("name", i.name) &&
         o.str("qualified_name", i.qualified_name) && o.str_array("aliases", i.aliases) &&
         o.str_array("contact_refs", i.contact_refs) && o.field("net_binding", i.net_binding) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const HierarchyContactLink& l) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("parent_contact_ref", l.parent_contact_ref) &&
         o.str("child_contact_ref", l.child_contact_ref) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CompilationSchematic& s) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.list("pages", s.pages) && o.list("bodies", s.bodies) && o.list("contacts", s.contacts) &&
         o.list("local_islands", s.local_islands) && o.list("hierarchy_links", s.hierarchy_links) &&
         o.list("issues", s.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const BoardPlacement& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("designator", p.designator) && o.str("value", p.value) && o.str("footprint", p.footprint) &&
         o.str("description", p.description) && o.string_map("parameters", p.parameters) && o.str("layer", p.layer) &&
         o.number("center_x", p.center_x) && o.number("center_y", p.center_y) && o.number("rotation", p.rotation) &&
         o.field("instance_binding", p.instance_binding) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const UnavailableBoard& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "unavailable") && o.str("document_path", b.document_path) &&
         o.str("reason", b.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const AvailableBoard& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("status", "available") && o.str("document_path", b.document_path) &&
         o.str("units", "mm") && o.field("position_mode", b.position_mode) && o.list("placements", b.placements) &&
         o.list("issues", b.issues) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SourceBody& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("physical_document_key", b.physical_document_key) && o.field("source", b.source) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const CoverageIssue& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "coverage") && o.field("area", i.area) && o.str("reason", i.reason) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ComponentAdmissionIssue& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "component_admission") && o.str("reason", i.reason) &&
         o.str("physical_document_key", i.physical_document_key) && o.list("source_bodies", i.source_bodies) &&
         o.field("known_component", i.known_component) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompilationDefinition& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", d.id) && o.str("kind", d.system ? "system" : "design") &&
         o.list("instances", d.instances) && o.list("terminals", d.terminals) && o.list("nets", d.nets) &&
         (!d.project || o.field("project", *d.project)) && o.nullable_str("selected_variant", d.selected_variant) &&
         o.list("variants", d.variants) && (!d.source || o.field("source", *d.source)) &&
         (!d.schematic || o.field("schematic", *d.schematic)) && o.list("boards", d.boards) &&
         o.list("issues", d.issues) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const CompilationIssue& i) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && (!i.source || o.field("source", *i.source)) && (!i.target || o.field("target", *i.target)) &&
         o.omitted_str("realized_page_ref", i.realized_page_ref) && o.str("reason", i.reason) && o.close();
}

}  // namespace norvex::design::json_output
