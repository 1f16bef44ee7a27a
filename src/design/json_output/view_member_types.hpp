#pragma once

// The members of the compiled view c0 (and the ones the compilation c0 shares with it): the
// structural rows of a definition, its design source with the compile context, net naming and
// the compiled schematic graph b0, and the local and query issues. A member marked optional is
// left out when absent; a nullable one is written as null.
// The types alone, for the stages that build and read them; view_members.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/compile_options.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/system_source_types.hpp"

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

// The compile options a design source was compiled with.
using KnownCompileContext = CompileOptionValues;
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

}  // namespace norvex::design::json_output
