#pragma once

// How the members of a compiled view c0 are read back: the structural rows of its definitions
// and its query issues from the text, each definition's source taken whole and read as a design
// source, then as a system source, and everything inside a source from that held value. Every
// row refuses members it does not name.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_input/system_readers.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::core::json_read {

template <>
struct JsonEnum<design::json_output::SourceFieldName> {
  static constexpr std::span<const std::string_view> names = design::json_output::kSourceFieldNames;
};
template <>
struct JsonEnum<design::json_output::NamingOriginKind> {
  static constexpr std::span<const std::string_view> names = design::json_output::kNamingOriginKindNames;
};

// ---- Structural rows and issues

template <>
struct JsonRow<design::json_output::StructuralInstance> {
  static constexpr std::string_view kMembers[] = {"id", "definition_ref"};
  static constexpr RowShape shape{"StructuralInstance", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::StructuralInstance& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.id, ctx) : read_present(in, r.definition_ref, ctx);
  }
};

template <>
struct JsonRow<design::json_output::StructuralTerminal> {
  static constexpr std::string_view kMembers[] = {"id", "instance_ref"};
  static constexpr RowShape shape{"StructuralTerminal", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::StructuralTerminal& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.id, ctx) : read_present(in, r.instance_ref, ctx);
  }
};

template <>
struct JsonRow<design::json_output::StructuralTerminalMember> {
  static constexpr std::string_view kMembers[] = {"type", "terminal_ref"};
  static constexpr RowShape shape{"StructuralTerminalMember", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::StructuralTerminalMember& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "terminal", ctx) : read_value(in, r.terminal_ref, ctx);
  }
};

template <>
struct JsonRow<design::json_output::StructuralChildNetMember> {
  static constexpr std::string_view kMembers[] = {"type", "instance_ref", "net_ref"};
  static constexpr RowShape shape{"StructuralChildNetMember", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::StructuralChildNetMember& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "child_net", ctx);
      case 1: return read_value(in, r.instance_ref, ctx);
      default: return read_value(in, r.net_ref, ctx);
    }
  }
};

template <>
struct JsonUntagged<design::json_output::StructuralMember> {
  static constexpr std::string_view name = "StructuralMember";
};

template <>
struct JsonRow<design::json_output::StructuralNet> {
  static constexpr std::string_view kMembers[] = {"id", "name", "members"};
  static constexpr RowShape shape{"StructuralNet", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::StructuralNet& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_present(in, r.name, ctx);
      default: return read_value(in, r.members, ctx);
    }
  }
};

// ---- Compile context and net naming

template <>
struct JsonRow<design::json_output::KnownCompileContext> {
  static constexpr std::string_view kMembers[] = {"status",
                                                  "hierarchy_mode",
                                                  "hierarchy_mode_value",
                                                  "effective_hierarchy_mode",
                                                  "allow_port_net_names",
                                                  "allow_sheet_entry_net_names",
                                                  "netlist_single_pin_nets",
                                                  "append_sheet_number_to_local_nets",
                                                  "power_port_names_take_priority",
                                                  "name_nets_hierarchically",
                                                  "auto_sheet_numbering",
                                                  "allow_device_sheet_editing",
                                                  "channel_designator_format",
                                                  "channel_room_naming_style",
                                                  "channel_room_level_separator",
                                                  "new_indexing_of_sheet_symbols",
                                                  "reorder_documents_on_compile",
                                                  "push_eco_to_annotation_file",
                                                  "deferred_options"};
  static constexpr RowShape shape{"KnownCompileContext", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::KnownCompileContext& c, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "known", ctx);
      case 1: return read_value(in, c.hierarchy_mode, ctx);
      case 2: return read_value(in, c.hierarchy_mode_value, ctx);
      case 3: return read_value(in, c.effective_hierarchy_mode, ctx);
      case 4: return read_value(in, c.allow_port_net_names, ctx);
      case 5: return read_value(in, c.allow_sheet_entry_net_names, ctx);
      case 6: return read_value(in, c.netlist_single_pin_nets, ctx);
      case 7: return read_value(in, c.append_sheet_number_to_local_nets, ctx);
      case 8: return read_value(in, c.power_port_names_take_priority, ctx);
      case 9: return read_value(in, c.name_nets_hierarchically, ctx);
      case 10: return read_value(in, c.auto_sheet_numbering, ctx);
      case 11: return read_value(in, c.allow_device_sheet_editing, ctx);
      case 12: return read_value(in, c.channel_designator_format, ctx);
      case 13: return read_value(in, c.channel_room_naming_style, ctx);
      case 14: return read_value(in, c.channel_room_level_separator, ctx);
      case 15: return read_value(in, c.new_indexing_of_sheet_symbols, ctx);
      case 16: return read_value(in, c.reorder_documents_on_compile, ctx);
      case 17: return read_value(in, c.push_eco_to_annotation_file, ctx);
      default: return read_value(in, c.deferred_options, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::UnavailableCompileContext> {
  static constexpr std::string_view kMembers[] = {"status", "reason"};
  static constexpr RowShape shape{"UnavailableCompileContext", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::UnavailableCompileContext& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "unavailable", ctx) : read_value(in, r.reason, ctx);
  }
};

template <>
struct JsonUntagged<design::json_output::CompileContext> {
  static constexpr std::string_view name = "CompileContext";
};

template <>
struct JsonRow<design::json_output::LocalWinningField> {
  static constexpr std::string_view kMembers[] = {"source_key", "field"};
  static constexpr RowShape shape{"LocalWinningField", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::LocalWinningField& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.source_key, ctx) : read_value(in, r.field, ctx);
  }
};

template <>
struct JsonRow<design::json_output::KnownNamingOrigin> {
  static constexpr std::string_view kMembers[] = {"status", "kind", "winning_field"};
  static constexpr RowShape shape{"KnownNamingOrigin", kMembers, optional_members({2})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::KnownNamingOrigin& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "known", ctx);
      case 1: return read_value(in, r.kind, ctx);
      default: return read_present(in, r.winning_field, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::UnavailableNamingOrigin> {
  static constexpr std::string_view kMembers[] = {"status", "reason"};
  static constexpr RowShape shape{"UnavailableNamingOrigin", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::UnavailableNamingOrigin& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "unavailable", ctx) : read_value(in, r.reason, ctx);
  }
};

template <>
struct JsonUntagged<design::json_output::NamingOrigin> {
  static constexpr std::string_view name = "NamingOrigin";
};

template <>
struct JsonRow<design::json_output::DesignNetNaming> {
  static constexpr std::string_view kMembers[] = {"net_ref",       "auto_named",    "aliases",
                                                  "original_name", "override_name", "origin"};
  static constexpr RowShape shape{"DesignNetNaming", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::DesignNetNaming& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.net_ref, ctx);
      case 1: return read_value(in, r.auto_named, ctx);
      case 2: return read_value(in, r.aliases, ctx);
      case 3: return read_nullable_text(in, r.original_name, "NullableText", ctx);
      case 4: return read_nullable_text(in, r.override_name, "NullableText", ctx);
      default: return read_value(in, r.origin, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::TerminalInfo> {
  static constexpr std::string_view kMembers[] = {"terminal_ref", "hardware_designation", "pin_name"};
  static constexpr RowShape shape{"TerminalInfo", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::TerminalInfo& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.terminal_ref, ctx);
      case 1: return read_value(in, r.hardware_designation, ctx);
      default: return read_nullable_text(in, r.pin_name, "NullableText", ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::ComponentInfo> {
  static constexpr std::string_view kMembers[] = {"instance_ref", "designator"};
  static constexpr RowShape shape{"ComponentInfo", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::ComponentInfo& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.instance_ref, ctx) : read_value(in, r.designator, ctx);
  }
};

// ---- Compiled schematic graph b0

template <>
struct JsonRow<design::json_output::PageOccurrence> {
  static constexpr std::string_view kMembers[] = {"id", "document_path", "physical_document_key"};
  static constexpr RowShape shape{"PageOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PageOccurrence& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.id, ctx);
      case 1: return read_value(in, r.document_path, ctx);
      default: return read_value(in, r.physical_document_key, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::FieldContext> {
  static constexpr std::string_view kMembers[] = {"page_ref", "physical_document_key", "net_ref", "effective_value",
                                                  "removed"};
  static constexpr RowShape shape{"FieldContext", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::FieldContext& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_nullable_text(in, r.page_ref, "NullableIdentity", ctx);
      case 1: return read_value(in, r.physical_document_key, ctx);
      case 2: return read_value(in, r.net_ref, ctx);
      case 3: return read_value(in, r.effective_value, ctx);
      default: return read_value(in, r.removed, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::AuthoredField> {
  static constexpr std::string_view kMembers[] = {"source_key", "field", "raw_value", "contexts"};
  static constexpr RowShape shape{"AuthoredField", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::AuthoredField& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1: return read_value(in, r.field, ctx);
      case 2: return read_value(in, r.raw_value, ctx);
      default: return read_value(in, r.contexts, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::LocalNetTarget> {
  static constexpr std::string_view kMembers[] = {"kind", "net_ref"};
  static constexpr RowShape shape{"LocalNetTarget", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::LocalNetTarget& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "net", ctx) : read_value(in, r.net_ref, ctx);
  }
};
template <>
struct JsonRow<design::json_output::LocalTerminalTarget> {
  static constexpr std::string_view kMembers[] = {"kind", "terminal_ref"};
  static constexpr RowShape shape{"LocalTerminalTarget", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::LocalTerminalTarget& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "terminal", ctx) : read_value(in, r.terminal_ref, ctx);
  }
};
template <>
struct JsonRow<design::json_output::LocalInstanceTarget> {
  static constexpr std::string_view kMembers[] = {"kind", "instance_ref"};
  static constexpr RowShape shape{"LocalInstanceTarget", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::LocalInstanceTarget& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "instance", ctx) : read_value(in, r.instance_ref, ctx);
  }
};
template <>
struct JsonUntagged<design::json_output::LocalElectricalTarget> {
  static constexpr std::string_view name = "LocalElectricalTarget";
};

template <>
struct JsonRow<design::json_output::SourceBinding> {
  static constexpr std::string_view kMembers[] = {"source_key", "page_ref", "physical_document_key", "targets",
                                                  "issues"};
  static constexpr RowShape shape{"SourceBinding", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SourceBinding& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1: return read_nullable_text(in, r.page_ref, "NullableIdentity", ctx);
      case 2: return read_value(in, r.physical_document_key, ctx);
      case 3: return read_value(in, r.targets, ctx);
      default: return read_value(in, r.issues, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::NamingGap> {
  static constexpr std::string_view kMembers[] = {"net_ref", "source_key", "reason"};
  static constexpr RowShape shape{"NamingGap", kMembers, optional_members({1})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::NamingGap& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_nullable_text(in, r.net_ref, "NullableIdentity", ctx);
      case 1: return read_present(in, r.source_key, ctx);
      default: return read_value(in, r.reason, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::CompiledSchematicGraphB0> {
  static constexpr std::string_view kMembers[] = {"schema", "pages", "fields", "source_bindings", "naming_gaps",
                                                  "issues"};
  static constexpr RowShape shape{"CompiledSchematicGraphB0", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::CompiledSchematicGraphB0& g, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, design::json_output::kCompiledSchematicGraphB0Schema, ctx);
      case 1: return read_value(in, g.pages, ctx);
      case 2: return read_value(in, g.fields, ctx);
      case 3: return read_value(in, g.source_bindings, ctx);
      case 4: return read_value(in, g.naming_gaps, ctx);
      default: return read_value(in, g.issues, ctx);
    }
  }
};

// ---- Sources and definitions

template <>
struct JsonRow<design::json_output::DesignSource> {
  static constexpr std::string_view kMembers[] = {"kind",            "project_path", "components",     "terminals",
                                                  "compile_context", "net_naming",   "schematic_graph"};
  static constexpr RowShape shape{"DesignSource", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::DesignSource& s, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "design", ctx);
      case 1: return read_value(in, s.project_path, ctx);
      case 2: return read_value(in, s.components, ctx);
      case 3: return read_value(in, s.terminals, ctx);
      case 4: return read_value(in, s.compile_context, ctx);
      case 5: return read_value(in, s.net_naming, ctx);
      default: return read_value(in, s.schematic_graph, ctx);
    }
  }
};

template <>
struct JsonUntagged<design::json_output::DefinitionSource> {
  static constexpr std::string_view name = "DefinitionSource";
};

template <>
struct JsonRow<design::json_output::CompiledDefinition> {
  static constexpr std::string_view kMembers[] = {"id", "instances", "terminals", "nets", "source"};
  static constexpr RowShape shape{"CompiledDefinition", kMembers, optional_members({4})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::CompiledDefinition& d, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, d.id, ctx);
      case 1: return read_value(in, d.instances, ctx);
      case 2: return read_value(in, d.terminals, ctx);
      case 3: return read_value(in, d.nets, ctx);
      default: return read_present(in, d.source, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design::json_input {

inline constexpr std::string_view kCompiledViewSchema = "norvex_tembly.compiled_view.c0";

// The "schema" member of a compiled view: only "norvex_tembly.compiled_view.c0".
bool read_compiled_view_schema(core::JsonTextReader& in, core::json_read::ReadContext& ctx);

}  // namespace norvex::design::json_input
