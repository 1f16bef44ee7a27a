#pragma once

// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in a fixed order, a member marked
// optional left out when absent and one typed "string or null" always written.
// The types alone, for the stages that build and read them; compilation_rows.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "design/json_output/member_maps.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_output {

// ---- Known components

struct NativeComponentAttributes {
  std::string component_kind;
  std::int32_t component_kind_value = 0;
  std::string design_item_id;
  std::string annotation_state;
  bool annotation_locked = false;
  std::int64_t declared_pin_count = 0;
  std::int64_t declared_all_pin_count = 0;
  std::int64_t declared_subpart_count = 0;
  bool operator==(const NativeComponentAttributes&) const = default;
};

struct KnownComponentBase {
  std::string designator;
  std::string logical_designator;
  std::string value;
  std::string description;
  std::string library_ref;
  std::string footprint;
  StringMap parameters;
  bool fitted = true;
  bool operator==(const KnownComponentBase&) const = default;
};

struct KnownComponent {
  KnownComponentBase base;
  bool includes_in_netlist = true;
  bool includes_in_bom = true;
  std::optional<NativeComponentAttributes> native;  // "norvex", left out when absent
  bool operator==(const KnownComponent&) const = default;
};

// ---- Instances, terminals, nets

struct CompilationInstance {
  std::string id;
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
  std::string id;
  std::optional<std::string> instance_ref;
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

struct VariantChange {
  std::string instance_ref;
  std::optional<bool> fitted;
  std::optional<std::string> value;
  std::optional<std::string> footprint;
  std::optional<StringMap> parameters;
  bool operator==(const VariantChange&) const = default;
};

struct CompilationVariant {
  std::string name;
  StringMap parameters;
  std::vector<VariantChange> changes;
  std::vector<LocalIssue> issues;
  bool operator==(const CompilationVariant&) const = default;
};

// ---- The design source

struct CompilationFieldContext {
  std::string physical_document_key;
  std::string net_ref;
  std::string effective_value;
  bool removed = false;
  bool operator==(const CompilationFieldContext&) const = default;
};

struct CompilationAuthoredField {
  SchematicSourceKey source_key;
  SourceFieldName field = SourceFieldName::Name;
  std::string raw_value;
  std::vector<CompilationFieldContext> contexts;
  bool operator==(const CompilationAuthoredField&) const = default;
};

// A source binding as the compilation gives it: without a page reference.
struct CompilationSourceBinding {
  SchematicSourceKey source_key;
  std::string physical_document_key;
  std::vector<LocalElectricalTarget> targets;
  std::vector<LocalIssue> issues;
  bool operator==(const CompilationSourceBinding&) const = default;
};

struct NativeDiagnostic {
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
  bool operator==(const CompilationDesignSource&) const = default;
};

// ---- The realized schematic

struct PageParent {
  std::string page_ref;
  ObservedSourceBinding sheet_symbol;
  bool operator==(const PageParent&) const = default;
};

struct NativePageAttributes {
  std::string physical_instance_path;
  std::int64_t channel_index = 0;
  std::string channel_prefix;
  std::string channel_alpha;
  std::string room_name;
  std::string physical_room_name;
  std::string document_number;
  bool operator==(const NativePageAttributes&) const = default;
};

struct SchematicPage {
  std::string id;
  std::string document_path;
  std::string physical_document_key;
  std::string display_name;
  std::string sheet_number;
  std::int64_t instance_order = 0;
  std::optional<PageParent> parent;
  std::optional<NativePageAttributes> native;  // "norvex"
  bool operator==(const SchematicPage&) const = default;
};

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
  std::string id;
  std::string page_ref;
  ObservedSourceBinding source;
  InstanceBinding instance_binding;
  std::int32_t part = 0;
  std::int32_t display_mode = 0;
  AuthoredComponent authored;
  bool operator==(const SchematicBody&) const = default;
};

enum class ContactRole : std::uint8_t { ComponentPin, Port, SheetEntry, HarnessEntry, PowerPort };
inline constexpr std::string_view kContactRoleNames[] = {"component_pin", "port", "sheet_entry", "harness_entry",
                                                         "power_port"};

struct ExactTerminal {
  std::string terminal_ref;
  bool operator==(const ExactTerminal&) const = default;
};
using ContactTerminalBinding = std::variant<ExactTerminal, Unresolved, Ambiguous, NotApplicable>;

struct SchematicContact {
  std::string id;
  std::string page_ref;
  ObservedSourceBinding source;
  std::optional<std::string> body_ref;
  ContactRole role = ContactRole::ComponentPin;
  std::string name;
  std::string hardware_designation;
  ContactTerminalBinding terminal_binding;
  bool operator==(const SchematicContact&) const = default;
};

struct LocalIsland {
  std::string id;
  std::string page_ref;
  std::string name;
  std::string qualified_name;
  std::vector<std::string> aliases;
  std::vector<std::string> contact_refs;
  NetBinding net_binding;
  bool operator==(const LocalIsland&) const = default;
};

struct HierarchyContactLink {
  std::string parent_contact_ref;
  std::string child_contact_ref;
  bool operator==(const HierarchyContactLink&) const = default;
};

struct CompilationSchematic {
  std::vector<SchematicPage> pages;
  std::vector<SchematicBody> bodies;
  std::vector<SchematicContact> contacts;
  std::vector<LocalIsland> local_islands;
  std::vector<HierarchyContactLink> hierarchy_links;
  std::vector<LocalIssue> issues;
  bool operator==(const CompilationSchematic&) const = default;
};

// ---- Boards and issues

enum class PlacementPositionMode : std::uint8_t { NorvexPickPlace, ComponentOrigin };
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

struct UnavailableBoard {
  std::string document_path;
  std::string reason;
  bool operator==(const UnavailableBoard&) const = default;
};
struct AvailableBoard {
  std::string document_path;
  PlacementPositionMode position_mode = PlacementPositionMode::NorvexPickPlace;
  std::vector<BoardPlacement> placements;
  std::vector<LocalIssue> issues;
  bool operator==(const AvailableBoard&) const = default;
};
using CompilationBoard = std::variant<UnavailableBoard, AvailableBoard>;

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
  KnownComponent known_component;
  bool operator==(const ComponentAdmissionIssue&) const = default;
};
using DefinitionIssue = std::variant<CoverageIssue, ComponentAdmissionIssue>;

struct CompilationDefinition {
  std::string id;
  bool system = false;  // "kind": "system" or "design"
  std::vector<CompilationInstance> instances;
  std::vector<CompilationTerminal> terminals;
  std::vector<CompilationNet> nets;
  std::optional<CompilationProject> project;
  std::optional<std::string> selected_variant;  // null when none is selected
  std::vector<CompilationVariant> variants;
  std::optional<std::variant<CompilationDesignSource, SystemSource>> source;
  std::optional<CompilationSchematic> schematic;
  std::vector<CompilationBoard> boards;
  std::vector<DefinitionIssue> issues;
  bool operator==(const CompilationDefinition&) const = default;
};

// One element of the document's top-level "issues".
struct CompilationIssue {
  std::optional<SourceOccurrence> source;
  std::optional<NetOccurrence> target;
  std::optional<std::string> realized_page_ref;
  std::string reason;
  bool operator==(const CompilationIssue&) const = default;
};

}  // namespace norvex::design::json_output
