#pragma once

// The small values every design product points back into the sources with: source keys,
// locators, binding statuses, observed bindings, issue ends and graph source identities, with
// their JSON forms. A value of several forms carries no tag of its own: its form shows in its
// literal "kind" or "status" member and its member set.
// The types and the members of their JSON forms, for the stages that build and read them;
// source_keys.hpp writes them and json_input/source_key_readers.hpp reads them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/json_number.hpp"
#include "schematic/document/paint_ir/source_locators.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"
#include "design/json_output/graph_text.hpp"
#include "design/json_output/row_fields.hpp"
#include "core/shared_text.hpp"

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

inline std::string_view schematic_object_kind_name(SchematicObjectKind kind) {
  return enum_name(kind, kSchematicObjectKindNames);
}

// ---- Locators and keys

using PersistedUidLocator = schematic::paint_ir::PersistedUidLocator;
using SourceOrdinalLocator = schematic::paint_ir::SourceOrdinalLocator;

using OwnedSourceLocator = std::variant<PersistedUidLocator, SourceOrdinalLocator>;

// The document path is one of a few that the keys of a whole design repeat: a copy of a key
// shares it.
struct SchematicSourceKey {
  core::SharedText document_path;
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

// A graph row's source identity: its members in ascending byte order of their names, looked up
// by binary search, as core::SortedNameMap keeps its own. It is built once from its entries
// (sorted once; a name given more than once keeps the value given last). Its names are graph
// texts, so the compiler's own names are not copied, and an identity of one member, as most rows
// have, holds it in place instead of in a list of its own.
class GraphSourceIdentity {
 public:
  using Entry = std::pair<GraphText, GraphSourceIdentityValue>;

  GraphSourceIdentity() = default;

  static GraphSourceIdentity from_entries(std::vector<Entry> entries);
  // An identity of one member, built without a list.
  static GraphSourceIdentity of_one(GraphText name, GraphSourceIdentityValue value);
  // Makes this the identity of one text member, in place, whatever it held let go: for a row's
  // own identity, which so moves nothing once the text is made.
  void assign_one_text(GraphText name, std::string text);

  std::size_t size() const {
    const auto* list = std::get_if<std::vector<Entry>>(&members_);
    return list == nullptr ? 1 : list->size();
  }
  bool empty() const { return size() == 0; }
  const Entry* begin() const {
    const auto* list = std::get_if<std::vector<Entry>>(&members_);
    return list == nullptr ? &std::get<Entry>(members_) : list->data();
  }
  const Entry* end() const { return begin() + size(); }
  std::span<const Entry> entries() const { return {begin(), size()}; }

  const GraphSourceIdentityValue* find(std::string_view name) const;

  bool operator==(const GraphSourceIdentity& other) const;

 private:
  // The one member in place, or the list of any other number of them.
  std::variant<std::vector<Entry>, Entry> members_;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

constexpr auto describe(RowOf<PersistedUidLocator>) {
  using R = PersistedUidLocator;
  return row_fields("PersistedUidLocator", constant("kind", "persisted_uid"),
                    nullable("owner_source_key", &R::owner_source_key, "NullableSourceKey"),
                    field("record_kind", &R::record_kind), field("unique_id", &R::unique_id));
}
constexpr auto describe(RowOf<SourceOrdinalLocator>) {
  using R = SourceOrdinalLocator;
  return row_fields("SourceOrdinalLocator", constant("kind", "source_ordinal"),
                    nullable("owner_source_key", &R::owner_source_key, "NullableSourceKey"),
                    field("record_kind", &R::record_kind), field("source_ordinal", &R::source_ordinal));
}

constexpr auto describe(RowOf<SchematicSourceKey>) {
  using R = SchematicSourceKey;
  return row_fields("SchematicSourceKey", constant("kind", "schematic"), field("document_path", &R::document_path),
                    field("locator", &R::locator));
}
constexpr auto describe(RowOf<SystemSourceKey>) {
  using R = SystemSourceKey;
  return row_fields("SystemSourceKey", constant("kind", "system"), field("document_path", &R::document_path),
                    field("object_kind", &R::object_kind), field("owner_path", &R::owner_path));
}
constexpr auto describe(RowOf<SystemDrawingSourceKey>) {
  using R = SystemDrawingSourceKey;
  return row_fields("SystemDrawingSourceKey", constant("kind", "system_drawing"),
                    field("document_path", &R::document_path), field("page_member", &R::page_member),
                    field("item_id", &R::item_id));
}

// {"status", "reason"}: the statuses without a target.
constexpr auto describe(RowOf<Unresolved>) {
  return row_fields("Unresolved", constant("status", "unresolved"), field("reason", &Unresolved::reason));
}
constexpr auto describe(RowOf<Ambiguous>) {
  return row_fields("Ambiguous", constant("status", "ambiguous"), field("reason", &Ambiguous::reason));
}
constexpr auto describe(RowOf<NotApplicable>) {
  return row_fields("NotApplicable", constant("status", "not_applicable"), field("reason", &NotApplicable::reason));
}
constexpr auto describe(RowOf<ExactInstance>) {
  return row_fields("ExactInstance", constant("status", "exact"), field("instance_ref", &ExactInstance::instance_ref));
}
constexpr auto describe(RowOf<ExactNet>) {
  return row_fields("ExactNet", constant("status", "exact"), field("net_ref", &ExactNet::net_ref));
}
constexpr auto describe(RowOf<ChildTerminalTarget>) {
  using R = ChildTerminalTarget;
  return row_fields("ChildTerminalTarget", field("instance_path", &R::instance_path),
                    field("terminal_ref", &R::terminal_ref));
}
constexpr auto describe(RowOf<ExactChildTerminal>) {
  return row_fields("ExactChildTerminal", constant("status", "exact"), field("target", &ExactChildTerminal::target));
}

constexpr auto describe(RowOf<ObservedExact>) {
  return row_fields("ObservedExact", constant("status", "exact"), field("source_key", &ObservedExact::source_key));
}
// The two misses share their members and differ in their status.
constexpr auto observed_miss_fields(std::string_view name, std::string_view status) {
  using R = ObservedMiss;
  return row_fields(name, constant("status", status), field("document_path", &R::document_path),
                    field("record_kind", &R::record_kind),
                    nullable("observed_unique_id", &R::observed_unique_id),
                    field("reason", &R::reason));
}
constexpr auto describe(RowOf<ObservedUnavailable>) {
  return observed_miss_fields("ObservedUnavailable", "unavailable");
}
constexpr auto describe(RowOf<ObservedAmbiguous>) { return observed_miss_fields("ObservedAmbiguous", "ambiguous"); }

constexpr auto describe(RowOf<SourceOccurrence>) {
  using R = SourceOccurrence;
  return row_fields("SourceOccurrence", field("instance_path", &R::instance_path), field("source_key", &R::source_key));
}
constexpr auto describe(RowOf<NetOccurrence>) {
  using R = NetOccurrence;
  return row_fields("NetOccurrence", field("instance_path", &R::instance_path), field("net_ref", &R::net_ref));
}

constexpr auto describe(RowOf<LocalIssue>) {
  using R = LocalIssue;
  return row_fields("LocalIssue", omitted("source_key", &R::source_key), field("reason", &R::reason));
}
constexpr auto describe(RowOf<QueryIssue>) {
  using R = QueryIssue;
  return row_fields("QueryIssue", omitted("source", &R::source), omitted("target", &R::target),
                    omitted("page_ref", &R::page_ref), field("reason", &R::reason));
}

// The names of the enumerations and of the values of several forms.
constexpr const auto& value_names(RowOf<SchematicObjectKind>) { return kSchematicObjectKindNames; }
constexpr const auto& value_names(RowOf<SystemObjectKind>) { return kSystemObjectKindNames; }
constexpr const auto& value_names(RowOf<SourceBindingStatus>) { return kSourceBindingStatusNames; }
constexpr std::string_view forms_name(RowOf<OwnedSourceLocator>) { return "OwnedSourceLocator"; }
constexpr std::string_view forms_name(RowOf<CompiledSourceKey>) { return "CompiledSourceKey"; }
constexpr std::string_view forms_name(RowOf<InstanceBinding>) { return "InstanceBinding"; }
constexpr std::string_view forms_name(RowOf<NetBinding>) { return "NetBinding"; }
constexpr std::string_view forms_name(RowOf<ChildBinding>) { return "ChildBinding"; }

}  // namespace norvex::design::json_output

// The source locators and record kinds of the paint document are described here; lookup by
// argument finds their descriptions in their own namespace.
namespace norvex::schematic::paint_ir {
using design::json_output::describe;
using design::json_output::forms_name;
using design::json_output::value_names;
}  // namespace norvex::schematic::paint_ir
