#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in the order each row's description
// below lists them, a member marked optional left out when absent and one typed "string or null"
// always written. The writers alone; the types are in compilation_row_types.hpp, which a user
// that only builds or reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "design/json_output/compilation_row_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/row_fields.hpp"
#include "design/json_output/row_writer.hpp"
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

// ---- The members of each row in their JSON order

constexpr auto describe(RowOf<NativeComponentAttributes>) {
  using R = NativeComponentAttributes;
  return row_fields("NativeComponentAttributes", field("component_kind", &R::component_kind),
                    field("component_kind_value", &R::component_kind_value),
                    field("design_item_id", &R::design_item_id), field("annotation_state", &R::annotation_state),
                    field("annotation_locked", &R::annotation_locked),
                    field("declared_pin_count", &R::declared_pin_count),
                    field("declared_all_pin_count", &R::declared_all_pin_count),
                    field("declared_subpart_count", &R::declared_subpart_count));
}
constexpr auto describe(RowOf<KnownComponentBase>) {
  using R = KnownComponentBase;
  return row_fields("KnownComponentBase", field("designator", &R::designator),
                    field("logical_designator", &R::logical_designator), field("value", &R::value),
                    field("description", &R::description), field("library_ref", &R::library_ref),
                    field("footprint", &R::footprint), field("parameters", &R::parameters), field("fitted", &R::fitted));
}
constexpr auto describe(RowOf<KnownComponent>) {
  using R = KnownComponent;
  return row_fields("KnownComponent", field("base", &R::base), field("includes_in_netlist", &R::includes_in_netlist),
                    field("includes_in_bom", &R::includes_in_bom), omitted("norvex", &R::native));
}

constexpr auto describe(RowOf<CompilationInstance>) {
  using R = CompilationInstance;
  return row_fields("CompilationInstance", field("id", &R::id), omitted("definition_ref", &R::definition_ref),
                    omitted("component", &R::component));
}
constexpr auto describe(RowOf<CompilationPin>) {
  using R = CompilationPin;
  return row_fields("CompilationPin", field("hardware_designation", &R::hardware_designation),
                    nullable("pin_name", &R::pin_name), nullable("electrical_type", &R::electrical_type));
}
constexpr auto describe(RowOf<CompilationTerminal>) {
  using R = CompilationTerminal;
  return row_fields("CompilationTerminal", field("id", &R::id), omitted("instance_ref", &R::instance_ref),
                    omitted("pin", &R::pin));
}
constexpr auto describe(RowOf<CompilationNetNaming>) {
  using R = CompilationNetNaming;
  return row_fields("CompilationNetNaming", field("auto_named", &R::auto_named), field("aliases", &R::aliases),
                    nullable("original_name", &R::original_name), nullable("override_name", &R::override_name),
                    field("origin", &R::origin));
}
constexpr auto describe(RowOf<CompilationNet>) {
  using R = CompilationNet;
  return row_fields("CompilationNet", field("id", &R::id), omitted("name", &R::name), field("members", &R::members),
                    omitted("naming", &R::naming));
}
constexpr auto describe(RowOf<CompilationProject>) {
  using R = CompilationProject;
  return row_fields("CompilationProject", nullable("name", &R::name), nullable("entry_path", &R::entry_path),
                    field("parameters", &R::parameters));
}
constexpr auto describe(RowOf<VariantChange>) {
  using R = VariantChange;
  return row_fields("VariantChange", field("instance_ref", &R::instance_ref), omitted("fitted", &R::fitted),
                    omitted("value", &R::value), omitted("footprint", &R::footprint),
                    omitted("parameters", &R::parameters));
}
constexpr auto describe(RowOf<CompilationVariant>) {
  using R = CompilationVariant;
  return row_fields("CompilationVariant", field("name", &R::name), field("parameters", &R::parameters),
                    field("changes", &R::changes), field("issues", &R::issues));
}

constexpr auto describe(RowOf<CompilationFieldContext>) {
  using R = CompilationFieldContext;
  return row_fields("CompilationFieldContext", field("physical_document_key", &R::physical_document_key),
                    field("net_ref", &R::net_ref), field("effective_value", &R::effective_value),
                    field("removed", &R::removed));
}
constexpr auto describe(RowOf<CompilationAuthoredField>) {
  using R = CompilationAuthoredField;
  return row_fields("CompilationAuthoredField", field("source_key", &R::source_key), field("field", &R::field),
                    field("raw_value", &R::raw_value), field("contexts", &R::contexts));
}
constexpr auto describe(RowOf<CompilationSourceBinding>) {
  using R = CompilationSourceBinding;
  return row_fields("CompilationSourceBinding", field("source_key", &R::source_key),
                    field("physical_document_key", &R::physical_document_key), field("targets", &R::targets),
                    field("issues", &R::issues));
}
constexpr auto describe(RowOf<NativeDiagnostic>) {
  using R = NativeDiagnostic;
  return row_fields("NativeDiagnostic", field("severity", &R::severity), field("code", &R::code),
                    field("message", &R::message), field("native_owner_kind", &R::native_owner_kind),
                    nullable("native_owner_key", &R::native_owner_key),
                    nullable("native_source_key", &R::native_source_key));
}
constexpr auto describe(RowOf<CompilationDesignSource>) {
  using R = CompilationDesignSource;
  return row_fields("CompilationDesignSource", constant("kind", "design"), field("entry_path", &R::entry_path),
                    field("compile_context", &R::compile_context), field("fields", &R::fields),
                    field("source_bindings", &R::source_bindings), field("naming_gaps", &R::naming_gaps),
                    field("diagnostics", &R::diagnostics));
}

constexpr auto describe(RowOf<PageParent>) {
  using R = PageParent;
  return row_fields("PageParent", field("page_ref", &R::page_ref), field("sheet_symbol", &R::sheet_symbol));
}
constexpr auto describe(RowOf<NativePageAttributes>) {
  using R = NativePageAttributes;
  return row_fields("NativePageAttributes", field("physical_instance_path", &R::physical_instance_path),
                    field("channel_index", &R::channel_index), field("channel_prefix", &R::channel_prefix),
                    field("channel_alpha", &R::channel_alpha), field("room_name", &R::room_name),
                    field("physical_room_name", &R::physical_room_name),
                    field("document_number", &R::document_number));
}
constexpr auto describe(RowOf<SchematicPage>) {
  using R = SchematicPage;
  return row_fields("SchematicPage", field("id", &R::id), field("document_path", &R::document_path),
                    field("physical_document_key", &R::physical_document_key),
                    field("display_name", &R::display_name), field("sheet_number", &R::sheet_number),
                    field("instance_order", &R::instance_order), omitted("parent", &R::parent),
                    omitted("norvex", &R::native));
}
constexpr auto describe(RowOf<AuthoredComponent>) {
  using R = AuthoredComponent;
  return row_fields("AuthoredComponent", field("designator", &R::designator), field("value", &R::value),
                    field("description", &R::description), field("library_ref", &R::library_ref),
                    field("footprint", &R::footprint), field("parameters", &R::parameters));
}
constexpr auto describe(RowOf<SchematicBody>) {
  using R = SchematicBody;
  return row_fields("SchematicBody", field("id", &R::id), field("page_ref", &R::page_ref),
                    field("source", &R::source), field("instance_binding", &R::instance_binding),
                    field("part", &R::part), field("display_mode", &R::display_mode),
                    field("authored", &R::authored));
}
constexpr auto describe(RowOf<ExactTerminal>) {
  return row_fields("ExactTerminal", constant("status", "exact"), field("terminal_ref", &ExactTerminal::terminal_ref));
}
constexpr auto describe(RowOf<SchematicContact>) {
  using R = SchematicContact;
  return row_fields("SchematicContact", field("id", &R::id), field("page_ref", &R::page_ref),
                    field("source", &R::source), omitted("body_ref", &R::body_ref), field("role", &R::role),
                    field("name", &R::name), field("hardware_designation", &R::hardware_designation),
                    field("terminal_binding", &R::terminal_binding));
}
constexpr auto describe(RowOf<LocalIsland>) {
  using R = LocalIsland;
  return row_fields("LocalIsland", field("id", &R::id), field("page_ref", &R::page_ref), field("name", &R::name),
                    field("qualified_name", &R::qualified_name), field("aliases", &R::aliases),
                    field("contact_refs", &R::contact_refs), field("net_binding", &R::net_binding));
}
constexpr auto describe(RowOf<HierarchyContactLink>) {
  using R = HierarchyContactLink;
  return row_fields("HierarchyContactLink", field("parent_contact_ref", &R::parent_contact_ref),
                    field("child_contact_ref", &R::child_contact_ref));
}
constexpr auto describe(RowOf<CompilationSchematic>) {
  using R = CompilationSchematic;
  return row_fields("CompilationSchematic", field("pages", &R::pages), field("bodies", &R::bodies),
                    field("contacts", &R::contacts), field("local_islands", &R::local_islands),
                    field("hierarchy_links", &R::hierarchy_links), field("issues", &R::issues));
}

constexpr auto describe(RowOf<BoardPlacement>) {
  using R = BoardPlacement;
  return row_fields("BoardPlacement", field("designator", &R::designator), field("value", &R::value),
                    field("footprint", &R::footprint), field("description", &R::description),
                    field("parameters", &R::parameters), field("layer", &R::layer), field("center_x", &R::center_x),
                    field("center_y", &R::center_y), field("rotation", &R::rotation),
                    field("instance_binding", &R::instance_binding));
}
constexpr auto describe(RowOf<UnavailableBoard>) {
  using R = UnavailableBoard;
  return row_fields("UnavailableBoard", constant("status", "unavailable"), field("document_path", &R::document_path),
                    field("reason", &R::reason));
}
constexpr auto describe(RowOf<AvailableBoard>) {
  using R = AvailableBoard;
  return row_fields("AvailableBoard", constant("status", "available"), field("document_path", &R::document_path),
                    constant("units", "mm"), field("position_mode", &R::position_mode),
                    field("placements", &R::placements), field("issues", &R::issues));
}
constexpr auto describe(RowOf<SourceBody>) {
  using R = SourceBody;
  return row_fields("SourceBody", field("physical_document_key", &R::physical_document_key),
                    field("source", &R::source));
}
constexpr auto describe(RowOf<CoverageIssue>) {
  using R = CoverageIssue;
  return row_fields("CoverageIssue", constant("kind", "coverage"), field("area", &R::area),
                    field("reason", &R::reason));
}
constexpr auto describe(RowOf<ComponentAdmissionIssue>) {
  using R = ComponentAdmissionIssue;
  return row_fields("ComponentAdmissionIssue", constant("kind", "component_admission"), field("reason", &R::reason),
                    field("physical_document_key", &R::physical_document_key),
                    field("source_bodies", &R::source_bodies), field("known_component", &R::known_component));
}

constexpr auto describe(RowOf<CompilationDefinition>) {
  using R = CompilationDefinition;
  constexpr auto kind = [](auto& o, std::string_view name, const R& d) {
    return o.str(name, d.system ? "system" : "design");
  };
  return row_fields("CompilationDefinition", field("id", &R::id), computed<R>("kind", kind),
                    field("instances", &R::instances), field("terminals", &R::terminals), field("nets", &R::nets),
                    omitted("project", &R::project), nullable("selected_variant", &R::selected_variant),
                    field("variants", &R::variants), omitted("source", &R::source),
                    omitted("schematic", &R::schematic), field("boards", &R::boards), field("issues", &R::issues));
}

constexpr auto describe(RowOf<CompilationIssue>) {
  using R = CompilationIssue;
  return row_fields("CompilationIssue", omitted("source", &R::source), omitted("target", &R::target),
                    omitted("realized_page_ref", &R::realized_page_ref), field("reason", &R::reason));
}

}  // namespace norvex::design::json_output
