#pragma once

// The small values every design product points back into the sources with: source keys,
// locators, binding statuses, observed bindings, issue ends and graph source identities, with
// their JSON forms. A value of several forms carries no tag of its own: its form shows in its
// literal "kind" or "status" member and its member set.
// The types alone, for the stages that build and read them; source_keys.hpp writes them.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/sorted_name_map.hpp"
#include "schematic/paint_ir/paint_ir.hpp"

namespace norvex::design::json_output {

// The kind of schematic object a locator points at: the drawing-command document's record kinds.
using SchematicObjectKind = schematic::paint_ir::PaintRecordKind;
inline constexpr const auto& kSchematicObjectKindNames = schematic::paint_ir::kPaintRecordKindNames;

enum class SystemObjectKind : std::uint8_t { Module, Entry, Pin, Connection, PhysicalConnection, PinPair };
inline constexpr std::string_view kSystemObjectKindNames[] = {"module",     "entry",               "pin",
                                                              "connection", "physical_connection", "pin_pair"};

// How a source binding of a drawn object was resolved.
enum class SourceBindingStatus : std::uint8_t { Exact, Partial, Unresolved, Ambiguous, NotApplicable };
inline constexpr std::string_view kSourceBindingStatusNames[] = {"exact", "partial", "unresolved", "ambiguous",
                                                                 "not_applicable"};

// The name of an enumeration value from its table; an index past the table gives the last name
// (no value is ever outside its table).
template <class Enum, std::size_t N>
std::string_view enum_name(Enum value, const std::string_view (&names)[N]) {
  const auto index = static_cast<std::size_t>(value);
  return names[index < N ? index : N - 1];
}
inline std::string_view schematic_object_kind_name(SchematicObjectKind kind) {
  return enum_name(kind, kSchematicObjectKindNames);
}

// ---- Locators and keys

using PersistedUidLocator = schematic::paint_ir::PersistedUidLocator;
using SourceOrdinalLocator = schematic::paint_ir::SourceOrdinalLocator;

using OwnedSourceLocator = std::variant<PersistedUidLocator, SourceOrdinalLocator>;

struct SchematicSourceKey {
  std::string document_path;
  OwnedSourceLocator locator;
  bool operator==(const SchematicSourceKey&) const = default;
};

struct SystemSourceKey {
  std::string document_path;
  SystemObjectKind object_kind = SystemObjectKind::Module;
  std::vector<std::int32_t> owner_path;
  bool operator==(const SystemSourceKey&) const = default;
};

struct SystemDrawingSourceKey {
  std::string document_path;
  std::string page_member;
  std::int32_t item_id = 0;
  bool operator==(const SystemDrawingSourceKey&) const = default;
};

using CompiledSourceKey = std::variant<SchematicSourceKey, SystemSourceKey, SystemDrawingSourceKey>;

// ---- Statuses and bindings

struct Unresolved {
  std::string reason;
  bool operator==(const Unresolved&) const = default;
};
struct Ambiguous {
  std::string reason;
  bool operator==(const Ambiguous&) const = default;
};
struct NotApplicable {
  std::string reason;
  bool operator==(const NotApplicable&) const = default;
};

struct ExactInstance {
  std::string instance_ref;
  bool operator==(const ExactInstance&) const = default;
};
struct ExactNet {
  std::string net_ref;
  bool operator==(const ExactNet&) const = default;
};
struct ChildTerminalTarget {
  std::vector<std::string> instance_path;
  std::string terminal_ref;
  bool operator==(const ChildTerminalTarget&) const = default;
};
struct ExactChildTerminal {
  ChildTerminalTarget target;
  bool operator==(const ExactChildTerminal&) const = default;
};

using InstanceBinding = std::variant<ExactInstance, Unresolved, Ambiguous, NotApplicable>;
using NetBinding = std::variant<ExactNet, Unresolved, Ambiguous, NotApplicable>;
using ChildBinding = std::variant<ExactChildTerminal, Unresolved, Ambiguous, NotApplicable>;

// How a drawn object's source was observed: exactly, or not (unavailable or ambiguous, with the
// document, the kind and the unique id seen).
struct ObservedExact {
  SchematicSourceKey source_key;
  bool operator==(const ObservedExact&) const = default;
};
struct ObservedMiss {
  std::string document_path;
  SchematicObjectKind record_kind = SchematicObjectKind::Line;
  std::optional<std::string> observed_unique_id;
  std::string reason;
  bool operator==(const ObservedMiss&) const = default;
};
struct ObservedUnavailable : ObservedMiss {
  bool operator==(const ObservedUnavailable&) const = default;
};
struct ObservedAmbiguous : ObservedMiss {
  bool operator==(const ObservedAmbiguous&) const = default;
};
using ObservedSourceBinding = std::variant<ObservedExact, ObservedUnavailable, ObservedAmbiguous>;

// ---- Issue ends

struct SourceOccurrence {
  std::vector<std::string> instance_path;
  CompiledSourceKey source_key;
  bool operator==(const SourceOccurrence&) const = default;
};

struct NetOccurrence {
  std::vector<std::string> instance_path;
  std::string net_ref;
  bool operator==(const NetOccurrence&) const = default;
};

// ---- Issues: a local one (a source key left out when absent) and a query issue (its ends and
// page left out when absent)

struct LocalIssue {
  std::optional<CompiledSourceKey> source_key;  // left out when absent
  std::string reason;
  bool operator==(const LocalIssue&) const = default;
};

struct QueryIssue {
  std::optional<SourceOccurrence> source;
  std::optional<NetOccurrence> target;
  std::optional<std::string> page_ref;
  std::string reason;
  bool operator==(const QueryIssue&) const = default;
};

// ---- Graph source identities

// One member value of a graph row's source identity, in the order its forms are tried: a text, a
// signed 64-bit integer, any other number, a boolean, an array of JSON values.
using GraphSourceIdentityValue = std::variant<std::string, std::int64_t, core::JsonNumber, bool, std::vector<core::JsonValue>>;
// Written in ascending byte order of the names.
using GraphSourceIdentity = core::SortedNameMap<GraphSourceIdentityValue>;

}  // namespace norvex::design::json_output
