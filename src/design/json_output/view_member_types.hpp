/*
 * Models a compiled definition as plain values and describes their JSON members at compile time.
 * CompiledDefinition is the root: it holds the structural rows and, optionally, a source that is
 * either a DesignSource or a SystemSource. Rows refer to one another by text ids in their "_ref"
 * members, so reordering or copying them breaks no reference. RowOf tags select describe for
 * records, value_names for enumerations and forms_name for variants. The using-declaration at the
 * end must stay below the describe overloads, since it takes in just the ones declared before it.
 */
#pragma once

// The members of the compiled view c0 (and the ones the compilation c0 shares with it): the
// structural rows of a definition, its design source with the compile context, net naming and
// the compiled schematic graph b0, and the local and query issues. A member marked optional is
// left out when absent; a nullable one is written as null.
// The types and the members of their JSON forms, for the stages that build and read them;
// view_members.hpp writes them and json_input/view_readers.hpp reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/special_members.hpp"
#include "design/compile_options.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/system_source_types.hpp"
#include "design/json_output/row_fields.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::json_output {

// Written as the first member of the graph's JSON. It is part of the format, so changing it
// changes the output of graphs whose data is the same.
inline constexpr std::string_view kCompiledSchematicGraphB0Schema = "norvex_tembly.compiled_schematic_graph.b0";

// The authored field of a source record that a name came from: "Name" or "Text".
enum class SourceFieldName : std::uint8_t { Name, Text };
using AuthoredFieldKind = SourceFieldName;
using WinningFieldKind = SourceFieldName;
// Entries stand in the order of the enumerators: Name is 0 and "Name" is at index 0, Text is 1 and
// "Text" is at index 1. A new enumerator needs its text at the same position. The two aliases
// above are the same type, so they share these names.
inline constexpr std::string_view kSourceFieldNames[] = {"Name", "Text"};

enum class NamingOriginKind : std::uint8_t { Authored, Generated, Derived };
// Same rule of matching order as for the field names: Derived has the value 2, and "derived"
// stands at index 2.
inline constexpr std::string_view kNamingOriginKindNames[] = {"authored", "generated", "derived"};

// ---- Structural rows of a definition

struct StructuralInstance {
  std::string id;
  // Absent is not the same as empty: an absent reference drops its key from the JSON, while an
  // empty string would be written.
  std::optional<std::string> definition_ref;
  bool operator==(const StructuralInstance&) const = default;
};

struct StructuralTerminal {
  std::string id;
  // A terminal without an instance has no value here, and its JSON is then just its id.
  std::optional<std::string> instance_ref;
  bool operator==(const StructuralTerminal&) const = default;
};

struct StructuralTerminalMember {
  std::string terminal_ref;
  bool operator==(const StructuralTerminalMember&) const = default;
};
struct StructuralChildNetMember {
  std::string instance_ref;
  // Both members are strings, so exchanging them in a brace initializer compiles without a
  // warning; the instance comes first, then the net within it.
  std::string net_ref;
  bool operator==(const StructuralChildNetMember&) const = default;
};
using StructuralMember = std::variant<StructuralTerminalMember, StructuralChildNetMember>;

struct StructuralNet {
  std::string id;
  std::optional<std::string> name;
  // Mixes terminals and nets of child instances in one list. Its order is kept and counts in
  // equality, so two nets with the same members in another order are unequal.
  std::vector<StructuralMember> members;
  bool operator==(const StructuralNet&) const = default;
};

// ---- Compile context and net naming

// The compile options a design source was compiled with.
using KnownCompileContext = CompileOptionValues;
struct UnavailableCompileContext {
  // Takes the place of the options altogether: a context holds either the options or this reason,
  // never both.
  std::string reason;
  bool operator==(const UnavailableCompileContext&) const = default;
};
using CompileContext = std::variant<KnownCompileContext, UnavailableCompileContext>;

struct LocalWinningField {
  SchematicSourceKey source_key;
  // Starts as Name, so a field that was not set looks like a real choice; set it together with
  // source_key.
  SourceFieldName field = SourceFieldName::Name;
  bool operator==(const LocalWinningField&) const = default;
};
struct KnownNamingOrigin {
  // A default-made NamingOrigin holds this alternative with Authored and no winning field, so code
  // that builds a naming row should assign the origin explicitly rather than rely on the default.
  NamingOriginKind kind = NamingOriginKind::Authored;
  std::optional<LocalWinningField> winning_field;  // left out when absent
  bool operator==(const KnownNamingOrigin&) const = default;
};
struct UnavailableNamingOrigin {
  std::string reason;
  bool operator==(const UnavailableNamingOrigin&) const = default;
};
using NamingOrigin = std::variant<KnownNamingOrigin, UnavailableNamingOrigin>;

struct DesignNetNaming {
  std::string net_ref;
  bool auto_named = false;
  // A list and not an optional: a net without aliases has an empty list, and its key is still
  // written.
  std::vector<std::string> aliases;
  std::optional<std::string> original_name;  // null when absent
  std::optional<std::string> override_name;  // null when absent
  // Kept apart from the names: it says where the name came from, or why that is not known, and is
  // present even when both names above are null.
  NamingOrigin origin;
  bool operator==(const DesignNetNaming&) const = default;
};

struct TerminalInfo {
  std::string terminal_ref;
  std::string hardware_designation;
  // Optional, unlike the hardware designation, so a terminal can be listed without a pin name but
  // not without a designation.
  std::optional<std::string> pin_name;  // null when absent
  bool operator==(const TerminalInfo&) const = default;
};

struct ComponentInfo {
  std::string instance_ref;
  std::string designator;
  bool operator==(const ComponentInfo&) const = default;
};

// ---- Compiled schematic graph b0

// The page and document texts of the graph's rows, and the net a row names, are each one of a
// few that many rows repeat: the rows share them.
struct PageOccurrence {
  core::SharedText id;
  // Kept next to the physical document key because the two are separate texts: pages are equal
  // only when id, path and key all agree.
  core::SharedText document_path;
  core::SharedText physical_document_key;
  bool operator==(const PageOccurrence&) const = default;
};

struct FieldContext {
  // The page may be unknown while the document is still named: physical_document_key below is not
  // optional.
  std::optional<core::SharedText> page_ref;  // null when absent
  core::SharedText physical_document_key;
  core::SharedText net_ref;
  // The value in this one context, held beside the raw value of the field that owns the context.
  // One field can thus have several effective values, one per context.
  std::string effective_value;
  // A removed context stays in the list with this flag set, so a reader of the contexts has to
  // look at it and cannot take presence as proof.
  bool removed = false;
  bool operator==(const FieldContext&) const = default;
};

struct AuthoredField {
  SchematicSourceKey source_key;
  SourceFieldName field = SourceFieldName::Name;
  std::string raw_value;
  // The raw value is stored once in the field, and what differs by page, document or net goes into
  // these rows.
  std::vector<FieldContext> contexts;
  bool operator==(const AuthoredField&) const = default;
};

struct LocalNetTarget {
  // Shared text, unlike the plain strings of the two other targets, since a net is named by many
  // rows.
  core::SharedText net_ref;
  bool operator==(const LocalNetTarget&) const = default;
};
struct LocalTerminalTarget {
  std::string terminal_ref;
  bool operator==(const LocalTerminalTarget&) const = default;
};
struct LocalInstanceTarget {
  std::string instance_ref;
  bool operator==(const LocalInstanceTarget&) const = default;
};
using LocalElectricalTarget = std::variant<LocalNetTarget, LocalTerminalTarget, LocalInstanceTarget>;

struct SourceBinding {
  SchematicSourceKey source_key;
  std::optional<core::SharedText> page_ref;  // null when absent
  core::SharedText physical_document_key;
  // One source record can stand for several electrical objects of different kinds. An empty list
  // is allowed by the type and means that no target is bound.
  std::vector<LocalElectricalTarget> targets;
  std::vector<LocalIssue> issues;
  bool operator==(const SourceBinding&) const = default;
};

struct NamingGap {
  // The two optional members are written differently: with both absent the object is {"net_ref":
  // null, "reason": "..."}, with no "source_key" at all.
  std::optional<std::string> net_ref;            // null when absent
  std::optional<SchematicSourceKey> source_key;  // left out when absent
  std::string reason;
  bool operator==(const NamingGap&) const = default;
};

// The schema name is not a member: it is added by the description, so it takes no part in equality
// and cannot differ between two graphs in memory.
struct CompiledSchematicGraphB0 {
  std::vector<PageOccurrence> pages;
  std::vector<AuthoredField> fields;
  std::vector<SourceBinding> source_bindings;
  std::vector<NamingGap> naming_gaps;
  std::vector<LocalIssue> issues;
  bool operator==(const CompiledSchematicGraphB0&) const = default;
};

// ---- Definition sources and definitions

struct DesignSource {
  std::string project_path;
  std::vector<ComponentInfo> components;
  std::vector<TerminalInfo> terminals;
  // A default-made source holds KnownCompileContext, the first alternative, and so claims known
  // options until an UnavailableCompileContext is assigned.
  CompileContext compile_context;
  std::vector<DesignNetNaming> net_naming;
  CompiledSchematicGraphB0 schematic_graph;
  // Defined once in view_member_types.cpp: the row is destroyed, copied and moved in many sources.
  DesignSource() = default;
  // Declaring these makes the explicit default constructor above necessary and ends the struct's
  // status as an aggregate. The moves are noexcept, which lets std::variant, and vectors of the
  // types that hold it, move instead of copying where their other members allow it.
  NORVEX_DECLARE_COPY_MOVE(DesignSource);

  // Compares down through the naming rows and the whole schematic graph, so its cost grows with
  // the size of the design.
  bool operator==(const DesignSource&) const = default;
};

using DefinitionSource = std::variant<DesignSource, SystemSource>;

struct CompiledDefinition {
  std::string id;
  std::vector<StructuralInstance> instances;
  std::vector<StructuralTerminal> terminals;
  std::vector<StructuralNet> nets;
  // The structural rows stand on their own: a definition is complete without a source, and its
  // JSON then ends with "nets".
  std::optional<DefinitionSource> source;  // left out when absent
  bool operator==(const CompiledDefinition&) const = default;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

constexpr auto describe(RowOf<StructuralInstance>) {
  using R = StructuralInstance;
  // With no definition_ref the object is just {"id": "..."}; nullable in place of omitted would
  // add a null key and change the format.
  return row_fields("StructuralInstance", field("id", &R::id), omitted("definition_ref", &R::definition_ref));
}
constexpr auto describe(RowOf<StructuralTerminal>) {
  using R = StructuralTerminal;
  return row_fields("StructuralTerminal", field("id", &R::id), omitted("instance_ref", &R::instance_ref));
}
constexpr auto describe(RowOf<StructuralTerminalMember>) {
  // "type" tells the two member forms apart: "terminal" here, "child_net" in the other. The two
  // constants must stay different, as they are what separates the forms in the JSON.
  return row_fields("StructuralTerminalMember", constant("type", "terminal"),
                    field("terminal_ref", &StructuralTerminalMember::terminal_ref));
}
constexpr auto describe(RowOf<StructuralChildNetMember>) {
  using R = StructuralChildNetMember;
  return row_fields("StructuralChildNetMember", constant("type", "child_net"), field("instance_ref", &R::instance_ref),
                    field("net_ref", &R::net_ref));
}
constexpr auto describe(RowOf<StructuralNet>) {
  using R = StructuralNet;
  // An unnamed net with no members gives {"id": "...", "members": []}.
  return row_fields("StructuralNet", field("id", &R::id), omitted("name", &R::name), field("members", &R::members));
}

// The compile options from "hierarchy_mode" to "push_eco_to_annotation_file", in that order, of
// any record holding them under those names (a compile context, the compiled design's options).
template <class R>
constexpr auto compile_option_fields() {
  // Returns a bare field list and not a finished row, so a caller can put members before and after
  // it. R must have all of these members under these names, or the instantiation fails to compile.
  // The order is part of the format for the records that use the list, so a change here reaches
  // them all.
  return field_list(field("hierarchy_mode", &R::hierarchy_mode),
                    field("hierarchy_mode_value", &R::hierarchy_mode_value),
                    field("effective_hierarchy_mode", &R::effective_hierarchy_mode),
                    field("allow_port_net_names", &R::allow_port_net_names),
                    field("allow_sheet_entry_net_names", &R::allow_sheet_entry_net_names),
                    field("netlist_single_pin_nets", &R::netlist_single_pin_nets),
                    field("append_sheet_number_to_local_nets", &R::append_sheet_number_to_local_nets),
                    field("power_port_names_take_priority", &R::power_port_names_take_priority),
                    field("name_nets_hierarchically", &R::name_nets_hierarchically),
                    field("auto_sheet_numbering", &R::auto_sheet_numbering),
                    field("allow_device_sheet_editing", &R::allow_device_sheet_editing),
                    field("channel_designator_format", &R::channel_designator_format),
                    field("channel_room_naming_style", &R::channel_room_naming_style),
                    field("channel_room_level_separator", &R::channel_room_level_separator),
                    field("new_indexing_of_sheet_symbols", &R::new_indexing_of_sheet_symbols),
                    field("reorder_documents_on_compile", &R::reorder_documents_on_compile),
                    field("push_eco_to_annotation_file", &R::push_eco_to_annotation_file));
}

constexpr auto describe(RowOf<KnownCompileContext>) {
  using R = KnownCompileContext;
  // Joins three lists in order: "status" first, then the shared options, then "deferred_options"
  // last. KnownCompileContext is an alias, so this overload belongs to CompileOptionValues itself,
  // and a second describe for that type would clash with it.
  return row_fields_from("KnownCompileContext", field_list(constant("status", "known")), compile_option_fields<R>(),
                         field_list(field("deferred_options", &R::deferred_options)));
}
constexpr auto describe(RowOf<UnavailableCompileContext>) {
  return row_fields("UnavailableCompileContext", constant("status", "unavailable"),
                    field("reason", &UnavailableCompileContext::reason));
}

constexpr auto describe(RowOf<LocalWinningField>) {
  using R = LocalWinningField;
  // The word "field" is the helper function, a JSON key and a member at once. The member needs its
  // R:: qualifier, since describe is a free function.
  return row_fields("LocalWinningField", field("source_key", &R::source_key), field("field", &R::field));
}
constexpr auto describe(RowOf<KnownNamingOrigin>) {
  using R = KnownNamingOrigin;
  // A generated name without a winning field gives {"status": "known", "kind": "generated"}:
  // Generated is 1, and the name at index 1 is "generated".
  return row_fields("KnownNamingOrigin", constant("status", "known"), field("kind", &R::kind),
                    omitted("winning_field", &R::winning_field));
}
constexpr auto describe(RowOf<UnavailableNamingOrigin>) {
  // Shares the key "status" with the known form but has "reason" in place of "kind", so the status
  // has to be looked at before the other members.
  return row_fields("UnavailableNamingOrigin", constant("status", "unavailable"),
                    field("reason", &UnavailableNamingOrigin::reason));
}
constexpr auto describe(RowOf<DesignNetNaming>) {
  using R = DesignNetNaming;
  // The two names stay in the object as null, so a row has the same keys whether or not the net
  // was renamed.
  return row_fields("DesignNetNaming", field("net_ref", &R::net_ref), field("auto_named", &R::auto_named),
                    field("aliases", &R::aliases), nullable("original_name", &R::original_name, "NullableText"),
                    nullable("override_name", &R::override_name, "NullableText"), field("origin", &R::origin));
}
constexpr auto describe(RowOf<TerminalInfo>) {
  using R = TerminalInfo;
  return row_fields("TerminalInfo", field("terminal_ref", &R::terminal_ref),
                    field("hardware_designation", &R::hardware_designation),
                    nullable("pin_name", &R::pin_name, "NullableText"));
}
constexpr auto describe(RowOf<ComponentInfo>) {
  using R = ComponentInfo;
  // Neither member is optional, so both keys are present even when a text is empty.
  return row_fields("ComponentInfo", field("instance_ref", &R::instance_ref), field("designator", &R::designator));
}

// ---- Compiled schematic graph b0

constexpr auto describe(RowOf<PageOccurrence>) {
  using R = PageOccurrence;
  return row_fields("PageOccurrence", field("id", &R::id), field("document_path", &R::document_path),
                    field("physical_document_key", &R::physical_document_key));
}
constexpr auto describe(RowOf<FieldContext>) {
  using R = FieldContext;
  // A context without a page keeps its key as "page_ref": null, in the same first place as a known
  // page.
  return row_fields("FieldContext", nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("physical_document_key", &R::physical_document_key), field("net_ref", &R::net_ref),
                    field("effective_value", &R::effective_value), field("removed", &R::removed));
}
constexpr auto describe(RowOf<AuthoredField>) {
  using R = AuthoredField;
  // "field" is written by its name, "Name" or "Text", through value_names, and not as a number.
  return row_fields("AuthoredField", field("source_key", &R::source_key), field("field", &R::field),
                    field("raw_value", &R::raw_value), field("contexts", &R::contexts));
}
constexpr auto describe(RowOf<LocalNetTarget>) {
  // The three target forms share the key "kind", with "net", "terminal" and "instance" as values,
  // and each has one reference under a key of its own.
  return row_fields("LocalNetTarget", constant("kind", "net"), field("net_ref", &LocalNetTarget::net_ref));
}
constexpr auto describe(RowOf<LocalTerminalTarget>) {
  return row_fields("LocalTerminalTarget", constant("kind", "terminal"),
                    field("terminal_ref", &LocalTerminalTarget::terminal_ref));
}
constexpr auto describe(RowOf<LocalInstanceTarget>) {
  return row_fields("LocalInstanceTarget", constant("kind", "instance"),
                    field("instance_ref", &LocalInstanceTarget::instance_ref));
}
constexpr auto describe(RowOf<SourceBinding>) {
  using R = SourceBinding;
  // targets and issues are separate lists, so a binding can report issues and still name the
  // targets that were found.
  return row_fields("SourceBinding", field("source_key", &R::source_key),
                    nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("physical_document_key", &R::physical_document_key), field("targets", &R::targets),
                    field("issues", &R::issues));
}
constexpr auto describe(RowOf<NamingGap>) {
  using R = NamingGap;
  // net_ref goes through nullable and source_key through omitted although both are std::optional;
  // the choice is part of the format and cannot be read off the C++ type.
  return row_fields("NamingGap", nullable("net_ref", &R::net_ref, "NullableIdentity"),
                    omitted("source_key", &R::source_key), field("reason", &R::reason));
}
constexpr auto describe(RowOf<CompiledSchematicGraphB0>) {
  using R = CompiledSchematicGraphB0;
  // The schema stands first, before the rows whose layout it names.
  return row_fields("CompiledSchematicGraphB0", constant("schema", kCompiledSchematicGraphB0Schema),
                    field("pages", &R::pages), field("fields", &R::fields),
                    field("source_bindings", &R::source_bindings), field("naming_gaps", &R::naming_gaps),
                    field("issues", &R::issues));
}

// ---- Sources and definitions

constexpr auto describe(RowOf<DesignSource>) {
  using R = DesignSource;
  // "kind" is "design" here and "system" in the description of SystemSource: it decides which
  // alternative of DefinitionSource the object stands for.
  return row_fields("DesignSource", constant("kind", "design"), field("project_path", &R::project_path),
                    field("components", &R::components), field("terminals", &R::terminals),
                    field("compile_context", &R::compile_context), field("net_naming", &R::net_naming),
                    field("schematic_graph", &R::schematic_graph));
}
constexpr auto describe(RowOf<CompiledDefinition>) {
  using R = CompiledDefinition;
  // The source comes last and may be missing, so the keys before it are the same for definitions
  // with and without one.
  return row_fields("CompiledDefinition", field("id", &R::id), field("instances", &R::instances),
                    field("terminals", &R::terminals), field("nets", &R::nets), omitted("source", &R::source));
}

// The names of the enumerations and of the values of several forms.
constexpr const auto& value_names(RowOf<SourceFieldName>) { return kSourceFieldNames; }
// Returned by reference, which keeps the array type and its length; returned by value through auto
// it would decay to a pointer and lose the count.
constexpr const auto& value_names(RowOf<NamingOriginKind>) { return kNamingOriginKindNames; }
// The alias is transparent, so the overload is tied to the exact list of alternatives. A second
// alias with the same alternatives in the same order would be the same type and could not have a
// name of its own.
constexpr std::string_view forms_name(RowOf<StructuralMember>) { return "StructuralMember"; }
constexpr std::string_view forms_name(RowOf<CompileContext>) { return "CompileContext"; }
constexpr std::string_view forms_name(RowOf<NamingOrigin>) { return "NamingOrigin"; }
constexpr std::string_view forms_name(RowOf<LocalElectricalTarget>) { return "LocalElectricalTarget"; }
// Covers one alternative from this header and one from system_source_types.hpp; each brings its
// own describe, so nothing more is needed here to join them.
constexpr std::string_view forms_name(RowOf<DefinitionSource>) { return "DefinitionSource"; }

}  // namespace norvex::design::json_output

// The compile options are described here; lookup by argument finds their description in their
// own namespace.
namespace norvex::design {
using json_output::describe;
}  // namespace norvex::design
