#pragma once

// The members of the compiled view c0 (and the ones the compilation c0 shares with it): the
// structural rows of a definition, its design source with the compile context, net naming and
// the compiled schematic graph b0, and the local and query issues. A member marked optional is
// left out when absent; a nullable one is written as null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "design/json_output/system_source.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kCompiledSchematicGraphB0Schema = "norvex_tembly.compiled_schematic_graph.b0";

// The authored field of a source record that a name came from: "Name" or "Text".
enum class SourceFieldName : std::uint8_t { Name, Text };
using AuthoredFieldKind = SourceFieldName;
using WinningFieldKind = SourceFieldName;
inline constexpr std::string_view kSourceFieldNames[] = {"Name", "Text"};

enum class NamingOriginKind : std::uint8_t { Authored, Generated, Derived };
inline constexpr std::string_view kNamingOriginKindNames[] = {"authored", "generated", "derived"};

// ---- Structural rows of a definition

struct StructuralInstance {
  std::string id;
  std::optional<std::string> definition_ref;
  bool operator==(const StructuralInstance&) const = default;
};

struct StructuralTerminal {
  std::string id;
  std::optional<std::string> instance_ref;
  bool operator==(const StructuralTerminal&) const = default;
};

struct StructuralTerminalMember {
  std::string terminal_ref;
  bool operator==(const StructuralTerminalMember&) const = default;
};
struct StructuralChildNetMember {
  std::string instance_ref;
  std::string net_ref;
  bool operator==(const StructuralChildNetMember&) const = default;
};
using StructuralMember = std::variant<StructuralTerminalMember, StructuralChildNetMember>;

struct StructuralNet {
  std::string id;
  std::optional<std::string> name;
  std::vector<StructuralMember> members;
  bool operator==(const StructuralNet&) const = default;
};

// ---- Compile context and net naming

struct KnownCompileContext {
  std::string hierarchy_mode;
  std::int32_t hierarchy_mode_value = 0;
  std::string effective_hierarchy_mode;
  bool allow_port_net_names = false;
  bool allow_sheet_entry_net_names = false;
  bool netlist_single_pin_nets = false;
  bool append_sheet_number_to_local_nets = false;
  bool power_port_names_take_priority = false;
  bool name_nets_hierarchically = false;
  bool auto_sheet_numbering = false;
  bool allow_device_sheet_editing = false;
  std::string channel_designator_format;
  std::int32_t channel_room_naming_style = 0;
  std::string channel_room_level_separator;
  bool new_indexing_of_sheet_symbols = false;
  bool reorder_documents_on_compile = false;
  bool push_eco_to_annotation_file = false;
  std::vector<std::string> deferred_options;
  bool operator==(const KnownCompileContext&) const = default;
};
struct UnavailableCompileContext {
  std::string reason;
  bool operator==(const UnavailableCompileContext&) const = default;
};
using CompileContext = std::variant<KnownCompileContext, UnavailableCompileContext>;

struct LocalWinningField {
  SchematicSourceKey source_key;
  SourceFieldName field = SourceFieldName::Name;
  bool operator==(const LocalWinningField&) const = default;
};
struct KnownNamingOrigin {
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
  std::vector<std::string> aliases;
  std::optional<std::string> original_name;  // null when absent
  std::optional<std::string> override_name;  // null when absent
  NamingOrigin origin;
  bool operator==(const DesignNetNaming&) const = default;
};

struct TerminalInfo {
  std::string terminal_ref;
  std::string hardware_designation;
  std::optional<std::string> pin_name;  // null when absent
  bool operator==(const TerminalInfo&) const = default;
};

struct ComponentInfo {
  std::string instance_ref;
  std::string designator;
  bool operator==(const ComponentInfo&) const = default;
};

// ---- Compiled schematic graph b0

struct PageOccurrence {
  std::string id;
  std::string document_path;
  std::string physical_document_key;
  bool operator==(const PageOccurrence&) const = default;
};

struct FieldContext {
  std::optional<std::string> page_ref;  // null when absent
  std::string physical_document_key;
  std::string net_ref;
  std::string effective_value;
  bool removed = false;
  bool operator==(const FieldContext&) const = default;
};

struct AuthoredField {
  SchematicSourceKey source_key;
  SourceFieldName field = SourceFieldName::Name;
  std::string raw_value;
  std::vector<FieldContext> contexts;
  bool operator==(const AuthoredField&) const = default;
};

struct LocalNetTarget {
  std::string net_ref;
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
  std::optional<std::string> page_ref;  // null when absent
  std::string physical_document_key;
  std::vector<LocalElectricalTarget> targets;
  std::vector<LocalIssue> issues;
  bool operator==(const SourceBinding&) const = default;
};

struct NamingGap {
  std::optional<std::string> net_ref;            // null when absent
  std::optional<SchematicSourceKey> source_key;  // left out when absent
  std::string reason;
  bool operator==(const NamingGap&) const = default;
};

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
  CompileContext compile_context;
  std::vector<DesignNetNaming> net_naming;
  CompiledSchematicGraphB0 schematic_graph;
  bool operator==(const DesignSource&) const = default;
};

using DefinitionSource = std::variant<DesignSource, SystemSource>;

struct CompiledDefinition {
  std::string id;
  std::vector<StructuralInstance> instances;
  std::vector<StructuralTerminal> terminals;
  std::vector<StructuralNet> nets;
  std::optional<DefinitionSource> source;  // left out when absent
  bool operator==(const CompiledDefinition&) const = default;
};

// ---- Writers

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
