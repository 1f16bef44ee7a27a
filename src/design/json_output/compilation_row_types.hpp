/*
 * Models a compilation as plain value records and gives each of them a describe overload that
 * fixes its JSON names, their order and what becomes of an absent value. The stages fill the
 * structs; the writer picks a description by the record's type and follows it into the nested
 * records. Rows refer to one another by id texts and not by pointers, so a copied definition has
 * no links to mend. The defaulted comparisons take in a new member by themselves, but its JSON
 * form appears only once describe lists it.
 */
#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in a fixed order, a member marked
// optional left out when absent and one typed "string or null" always written.
// The types and the members of their JSON forms, for the stages that build them;
// compilation_rows.hpp writes them. The texts many rows of one compilation repeat (the ids of
// pages, bodies, contacts and terminals where other rows point at them, document keys, net refs)
// are shared texts, so that all the rows naming one page or one net hold one copy of its id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "core/special_members.hpp"
#include "design/json_output/member_maps.hpp"
#include "design/json_output/page_numbering_fields.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/view_member_types.hpp"
#include "design/json_output/row_fields.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::json_output {

// ---- Known components

struct NativeComponentAttributes {
  std::string component_kind;
  // Held beside the text of the kind as a number of its own. Neither is derived from the other
  // here, so whoever fills the row sets both.
  std::int32_t component_kind_value = 0;
  std::string design_item_id;
  std::string annotation_state;
  bool annotation_locked = false;
  std::int64_t declared_pin_count = 0;
  std::int64_t declared_all_pin_count = 0;
  std::int64_t declared_subpart_count = 0;
  bool operator==(const NativeComponentAttributes&) const = default;
};

// KnownComponent contains this record and does not inherit from it, so these members stand in the
// JSON inside "base" and not beside "includes_in_netlist".
struct KnownComponentBase {
  std::string designator;
  std::string logical_designator;
  std::string value;
  std::string description;
  std::string library_ref;
  std::string footprint;
  StringMap parameters;
  // True until set: a component whose state nobody fills in is written as fitted.
  bool fitted = true;
  bool operator==(const KnownComponentBase&) const = default;
};

struct KnownComponent {
  KnownComponentBase base;
  // This flag and the next start as true, so an exclusion takes an explicit false.
  bool includes_in_netlist = true;
  bool includes_in_bom = true;
  std::optional<NativeComponentAttributes> native;  // "norvex", left out when absent
  bool operator==(const KnownComponent&) const = default;
};

// ---- Instances, terminals, nets

struct CompilationInstance {
  std::string id;
  // Independent of component: the type accepts either, both or neither. With neither, the JSON
  // object holds "id" alone.
  std::optional<std::string> definition_ref;
  std::optional<KnownComponent> component;
  bool operator==(const CompilationInstance&) const = default;
};

struct CompilationPin {
  std::string hardware_designation;
  std::optional<std::string> pin_name;         // null when absent
  std::optional<std::string> electrical_type;  // null when absent
  bool operator==(const CompilationPin&) const = default;
};

struct CompilationTerminal {
  core::SharedText id;
  // A terminal may stand without an instance or a pin. Each is then left out of the object, unlike
  // the optional texts inside a pin, which become null.
  std::optional<core::SharedText> instance_ref;
  std::optional<CompilationPin> pin;
  bool operator==(const CompilationTerminal&) const = default;
};

struct CompilationNetNaming {
  bool auto_named = false;
  std::vector<std::string> aliases;
  std::optional<std::string> original_name;  // null when absent
  std::optional<std::string> override_name;  // null when absent
  NamingOrigin origin;
  bool operator==(const CompilationNetNaming&) const = default;
};

struct CompilationNet {
  std::string id;
  // An unnamed net leaves the member out and does not write null. An empty text that is present
  // still counts as a name and is written.
  std::optional<std::string> name;
  std::vector<StructuralMember> members;
  std::optional<CompilationNetNaming> naming;
  bool operator==(const CompilationNet&) const = default;
};

// ---- Project and variants

struct CompilationProject {
  std::optional<std::string> name;        // null when absent
  std::optional<std::string> entry_path;  // null when absent
  StringMap parameters;
  bool operator==(const CompilationProject&) const = default;
};

// Everything but instance_ref is optional, and absent differs from false or empty: fitted = false
// is written as false, while an unset fitted leaves the member out, so "not fitted" and "not
// stated" stay apart.
struct VariantChange {
  std::string instance_ref;
  std::optional<bool> fitted;
  std::optional<std::string> value;
  std::optional<std::string> footprint;
  // The optional around the map keeps two cases apart: a present but empty map is written, an
  // absent one is not.
  std::optional<StringMap> parameters;
  bool operator==(const VariantChange&) const = default;
};

struct CompilationVariant {
  std::string name;
  // A plain map, so it is written even when empty, unlike the parameters of a single change.
  StringMap parameters;
  std::vector<VariantChange> changes;
  std::vector<LocalIssue> issues;
  bool operator==(const CompilationVariant&) const = default;
};

// ---- The design source

struct CompilationFieldContext {
  core::SharedText physical_document_key;
  core::SharedText net_ref;
  core::SharedText effective_value;
  bool removed = false;
  bool operator==(const CompilationFieldContext&) const = default;
};

// raw_value stands once per field and effective_value once per context, so a field with two
// contexts has one raw value and two effective ones. A field with no contexts still keeps its raw
// value.
struct CompilationAuthoredField {
  SchematicSourceKey source_key;
  SourceFieldName field = SourceFieldName::Name;
  core::SharedText raw_value;
  std::vector<CompilationFieldContext> contexts;
  bool operator==(const CompilationAuthoredField&) const = default;
};

// A source binding as the compilation gives it: without a page reference.
struct CompilationSourceBinding {
  SchematicSourceKey source_key;
  core::SharedText physical_document_key;
  // A list, so one source can be bound to several targets or to none. The issues beside it are
  // filled separately: a binding may have both targets and issues.
  std::vector<LocalElectricalTarget> targets;
  std::vector<LocalIssue> issues;
  bool operator==(const CompilationSourceBinding&) const = default;
};

struct NativeDiagnostic {
  // A plain text and not an enumeration, so there is no list of accepted severities to extend
  // here.
  std::string severity;
  std::string code;
  std::string message;
  std::string native_owner_kind;
  std::optional<std::string> native_owner_key;   // null when absent
  std::optional<std::string> native_source_key;  // null when absent
  bool operator==(const NativeDiagnostic&) const = default;
};

struct CompilationDesignSource {
  std::string entry_path;
  CompileContext compile_context;
  std::vector<CompilationAuthoredField> fields;
  std::vector<CompilationSourceBinding> source_bindings;
  std::vector<NamingGap> naming_gaps;
  std::vector<NativeDiagnostic> diagnostics;
  // Defined once in compilation_row_types.cpp: the row is destroyed, copied and moved in many sources.
  CompilationDesignSource() = default;
  // With these declared, the compiler no longer supplies a default constructor, hence the explicit
  // one above. Declared constructors also keep the type from being an aggregate: it is built empty
  // and filled member by member, not from a braced list of its members. The same holds for the
  // other two rows declared in this way.
  NORVEX_DECLARE_COPY_MOVE(CompilationDesignSource);

  bool operator==(const CompilationDesignSource&) const = default;
};

// ---- The realized schematic

struct PageParent {
  // The id of the page above this one. Since all pages lie in one flat list, their nesting shows
  // only through this text.
  core::SharedText page_ref;
  ObservedSourceBinding sheet_symbol;
  bool operator==(const PageParent&) const = default;
};

struct SchematicPage {
  core::SharedText id;
  std::string document_path;
  std::string physical_document_key;
  std::string display_name;
  std::string sheet_number;
  std::int64_t instance_order = 0;
  // One parent at most. A page without one leaves the member out and does not write null.
  std::optional<PageParent> parent;
  std::optional<NativePageAttributes> native;  // "norvex"
  bool operator==(const SchematicPage&) const = default;
};

// Has six members in common with KnownComponentBase, but no logical_designator and no fitted. The
// two are separate values, so changing a known component does not alter the text held here, nor
// the other way round.
struct AuthoredComponent {
  std::string designator;
  std::string value;
  std::string description;
  std::string library_ref;
  std::string footprint;
  StringMap parameters;
  bool operator==(const AuthoredComponent&) const = default;
};

struct SchematicBody {
  core::SharedText id;
  core::SharedText page_ref;
  ObservedSourceBinding source;
  InstanceBinding instance_binding;
  // Neither this number nor display_mode is optional, so one that is not filled in is written as 0
  // and cannot be told from a real 0.
  std::int32_t part = 0;
  std::int32_t display_mode = 0;
  AuthoredComponent authored;
  bool operator==(const SchematicBody&) const = default;
};

// The enumerators count from 0 and pair by position with the names below: SheetEntry is 2, and
// kContactRoleNames[2] is "sheet_entry". A role inserted in the middle needs its name at the same
// index, or the roles after it get the wrong names.
enum class ContactRole : std::uint8_t { ComponentPin, Port, SheetEntry, HarnessEntry, PowerPort };
inline constexpr std::string_view kContactRoleNames[] = {"component_pin", "port", "sheet_entry", "harness_entry",
                                                         "power_port"};

// As the first alternative of ContactTerminalBinding, this is what a default-built binding holds.
// A contact therefore starts with the status "exact" and an unset terminal_ref, and a stage that
// finds no terminal has to store another alternative explicitly.
struct ExactTerminal {
  core::SharedText terminal_ref;
  bool operator==(const ExactTerminal&) const = default;
};
using ContactTerminalBinding = std::variant<ExactTerminal, Unresolved, Ambiguous, NotApplicable>;

struct SchematicContact {
  core::SharedText id;
  core::SharedText page_ref;
  ObservedSourceBinding source;
  // Left out for a contact without a body. The role does not imply it and nothing here ties the
  // two together, so the stage that builds the contact decides both.
  std::optional<core::SharedText> body_ref;
  ContactRole role = ContactRole::ComponentPin;
  std::string name;
  std::string hardware_designation;
  ContactTerminalBinding terminal_binding;
  bool operator==(const SchematicContact&) const = default;
};

// One page_ref serves the whole island, while contact_refs lists the ids of SchematicContact rows.
// The contacts hold no reference back, so finding the island of a contact means searching these
// lists.
struct LocalIsland {
  std::string id;
  core::SharedText page_ref;
  std::string name;
  std::string qualified_name;
  std::vector<std::string> aliases;
  std::vector<core::SharedText> contact_refs;
  NetBinding net_binding;
  bool operator==(const LocalIsland&) const = default;
};

// The pair has a direction: a link with A as parent and B as child is not equal to one with B as
// parent and A as child.
struct HierarchyContactLink {
  core::SharedText parent_contact_ref;
  core::SharedText child_contact_ref;
  bool operator==(const HierarchyContactLink&) const = default;
};

// The lists are flat and tied together by ids: bodies, contacts, islands and page parents name a
// page, contacts may name a body, islands and links name contacts. These records do not check such
// references, so a stage that drops a row or changes its id must carry the change into the rows
// that point at it.
struct CompilationSchematic {
  std::vector<SchematicPage> pages;
  std::vector<SchematicBody> bodies;
  std::vector<SchematicContact> contacts;
  std::vector<LocalIsland> local_islands;
  std::vector<HierarchyContactLink> hierarchy_links;
  std::vector<LocalIssue> issues;
  // Defined once in compilation_row_types.cpp: the row is destroyed, copied and moved in many sources.
  CompilationSchematic() = default;
  NORVEX_DECLARE_COPY_MOVE(CompilationSchematic);

  bool operator==(const CompilationSchematic&) const = default;
};

// ---- Boards and issues

enum class PlacementPositionMode : std::uint8_t { NorvexPickPlace, ComponentOrigin };
// Spelled with hyphens where the contact roles use underscores. The spelling belongs to the JSON
// form, so it is not to be evened out.
inline constexpr std::string_view kPlacementPositionModeNames[] = {"norvex-pick-place", "component-origin"};

struct BoardPlacement {
  std::string designator;
  std::string value;
  std::string footprint;
  std::string description;
  StringMap parameters;
  std::string layer;
  core::JsonNumber center_x;  // millimetres
  core::JsonNumber center_y;
  core::JsonNumber rotation;
  InstanceBinding instance_binding;
  bool operator==(const BoardPlacement&) const = default;
};

// The first alternative of CompilationBoard, so a default-built board is an unavailable one with
// an empty path and reason. A board that cannot give placements still has its entry in the list,
// found by document_path.
struct UnavailableBoard {
  std::string document_path;
  std::string reason;
  bool operator==(const UnavailableBoard&) const = default;
};
// A board without placements is not the same as an unavailable one: it has the status "available",
// an empty "placements" list and no "reason".
struct AvailableBoard {
  std::string document_path;
  PlacementPositionMode position_mode = PlacementPositionMode::NorvexPickPlace;
  std::vector<BoardPlacement> placements;
  std::vector<LocalIssue> issues;
  bool operator==(const AvailableBoard&) const = default;
};
using CompilationBoard = std::variant<UnavailableBoard, AvailableBoard>;

// Paired by position with the names below, as the contact roles are: Variants is 3, and
// kCoverageAreaNames[3] is "variants".
enum class CoverageArea : std::uint8_t { Components, Terminals, Schematic, Variants, Boards };
inline constexpr std::string_view kCoverageAreaNames[] = {"components", "terminals", "schematic", "variants", "boards"};

struct SourceBody {
  std::string physical_document_key;
  ObservedSourceBinding source;
  bool operator==(const SourceBody&) const = default;
};

struct CoverageIssue {
  CoverageArea area = CoverageArea::Components;
  std::string reason;
  bool operator==(const CoverageIssue&) const = default;
};
struct ComponentAdmissionIssue {
  std::string reason;
  std::string physical_document_key;
  std::vector<SourceBody> source_bodies;
  // A whole component held by value and not a reference to an instance, so the issue can describe
  // a component for which the definition has no CompilationInstance.
  KnownComponent known_component;
  bool operator==(const ComponentAdmissionIssue&) const = default;
};
using DefinitionIssue = std::variant<CoverageIssue, ComponentAdmissionIssue>;

struct CompilationDefinition {
  std::string id;
  // This flag alone decides the written kind. The alternative held in source is not consulted, so
  // a stage that stores a SystemSource sets the flag as well.
  bool system = false;  // "kind": "system" or "design"
  std::vector<CompilationInstance> instances;
  std::vector<CompilationTerminal> terminals;
  std::vector<CompilationNet> nets;
  // No project at all leaves the member out, while a project whose name is unknown is still
  // written, with "name" as null.
  std::optional<CompilationProject> project;
  // A text and not an index into variants, so reordering that list does not change the selection.
  std::optional<std::string> selected_variant;  // null when none is selected
  std::vector<CompilationVariant> variants;
  // The optional tells whether there is a source, the variant which form it has. Code that reads
  // it tests the optional first and only then visits the variant.
  std::optional<std::variant<CompilationDesignSource, SystemSource>> source;
  std::optional<CompilationSchematic> schematic;
  std::vector<CompilationBoard> boards;
  std::vector<DefinitionIssue> issues;
  // Defined once in compilation_row_types.cpp: the row is destroyed, copied and moved in many sources.
  CompilationDefinition() = default;
  NORVEX_DECLARE_COPY_MOVE(CompilationDefinition);

  bool operator==(const CompilationDefinition&) const = default;
};

// One element of the document's top-level "issues".
struct CompilationIssue {
  // Source, target and page are each left out when absent, so an issue tied to no place holds only
  // "reason".
  std::optional<SourceOccurrence> source;
  std::optional<NetOccurrence> target;
  std::optional<std::string> realized_page_ref;
  std::string reason;
  bool operator==(const CompilationIssue&) const = default;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

constexpr auto describe(RowOf<NativeComponentAttributes>) {
  using R = NativeComponentAttributes;
  // The RowOf argument only selects the overload, so a description can be had without a record.
  // The order of this list, not that of the struct, is the order of the written members. As the
  // return type is deduced, a description has to be defined before the code that uses it, which
  // keeps all of them in the header.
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
                    field("footprint", &R::footprint), field("parameters", &R::parameters),
                    field("fitted", &R::fitted));
}
constexpr auto describe(RowOf<KnownComponent>) {
  using R = KnownComponent;
  // The JSON name "norvex" differs from the C++ name native. Renaming the field leaves the
  // document as it is; changing the string changes what its readers see.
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
  // All three members are written in every case. A pin "3" with neither optional text gives
  // "hardware_designation": "3", "pin_name": null and "electrical_type": null.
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
  // None of the five members is left out: a net without other names still has an "aliases" list,
  // which is empty, and both nullable names as null.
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
  // The struct has a member that is itself called field. This is a free function, so the plain
  // word still means the helper, and the member is reached only through R.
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
  // The kind of the owner is required but its key is nullable, so an owner can be given by kind
  // alone, with "native_owner_key" as null.
  return row_fields("NativeDiagnostic", field("severity", &R::severity), field("code", &R::code),
                    field("message", &R::message), field("native_owner_kind", &R::native_owner_kind),
                    nullable("native_owner_key", &R::native_owner_key),
                    nullable("native_source_key", &R::native_source_key));
}
constexpr auto describe(RowOf<CompilationDesignSource>) {
  using R = CompilationDesignSource;
  // "kind" has no field behind it: the text comes from the type, so no stage can set it wrongly
  // and comparisons do not see it. It is separate from the "kind" of the enclosing definition,
  // which is worked out from the system flag.
  return row_fields("CompilationDesignSource", constant("kind", "design"), field("entry_path", &R::entry_path),
                    field("compile_context", &R::compile_context), field("fields", &R::fields),
                    field("source_bindings", &R::source_bindings), field("naming_gaps", &R::naming_gaps),
                    field("diagnostics", &R::diagnostics));
}

constexpr auto describe(RowOf<PageParent>) {
  using R = PageParent;
  return row_fields("PageParent", field("page_ref", &R::page_ref), field("sheet_symbol", &R::sheet_symbol));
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
  // The status follows from the type, so choosing the variant's alternative is what sets it; there
  // is no status field to keep in step.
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
  // "units" is a constant, not a setting, so the positions have to be in millimetres before they
  // are stored: a centre at 1000 mil goes in as 25.4. Supporting a second unit would need a field
  // here and not just another text.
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
  // Both alternatives of DefinitionIssue have a "reason", so the constant "kind" is what tells
  // them apart in the JSON: "coverage" here, "component_admission" in the next.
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
  // Turns the flag into a text while writing: system = true gives "system", false gives "design".
  // The lambda captures nothing and works only from the record it is handed. Its writer parameter
  // is auto, so it is not bound to one writer type, and the result of o.str goes back to the
  // caller.
  constexpr auto kind = [](auto& o, std::string_view name, const R& d) {
    return o.str(name, d.system ? "system" : "design");
  };
  // A definition with nothing but an id still writes its kind, its lists, all empty, and
  // "selected_variant" as null. Only project, source and schematic disappear when absent.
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

// The names of the enumerations.
constexpr const auto& value_names(RowOf<ContactRole>) { return kContactRoleNames; }
// Returns a reference to the array, not a pointer to its first name, so the number of names, 2
// here, stays part of the type and the caller can loop over them without a separate count.
constexpr const auto& value_names(RowOf<PlacementPositionMode>) { return kPlacementPositionModeNames; }
constexpr const auto& value_names(RowOf<CoverageArea>) { return kCoverageAreaNames; }

}  // namespace norvex::design::json_output
