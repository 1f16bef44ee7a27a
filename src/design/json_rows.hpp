#pragma once

// The front door of the rows design's documents are made of, without their writer or readers, for
// the libraries above design that hold, compare or build the rows of a view or a System's sources,
// and for the stages inside design that build them: the rows are defined here, and this door
// includes nothing of design's stages.
//
// Takes: nothing; types only. Gives, each row with the description of its JSON members:
// - the vocabulary the rows are described with (core's row fields, named in json_output) and the
//   two maps a row may hold (`JsonMemberMap`, `StringMap`);
// - the texts of the compiled graph's rows (`GraphText`);
// - the rows every document points back into the sources with: source keys and locators, the
//   occurrences of nets, instances and terminals, bindings and query issues;
// - the rows of a System's sources: modules, pins, connections, links and their endpoints;
// - the rows of the compiled view's members: definitions, design sources, the structural
//   instances, nets and members, the naming of nets and the authored fields;
// - the rows of a drawn page's paint bindings (`PaintBindingsC0`);
// - the rows of the compiled schematic graph and their ids (`GraphRowId`), with a page's
//   physical numbering, the graph made of them (`CompiledSchematicGraph`) and what each realized
//   page is beside it (`RealizedPageContext`, `RealizedPageSheetNumber`);
// - the rows of the compilation: definitions, instances, terminals, nets, pages and coverage.
// The writer and readers of the same rows, with the sinks, are json_documents.hpp, which
// includes this door; the compiled view that holds them is views.hpp.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/json.hpp"
#include "core/json_number.hpp"
#include "core/json_rows/member_maps.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/shared_text.hpp"
#include "core/special_members.hpp"
#include "design/compile_options.hpp"
#include "schematic/document/paint_ir/source_locators.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"

// -------------------------------------------------------------------------------------------------
// The design products' rows are described with the member rows every component uses
// (core/json_rows/row_fields.hpp); their descriptions stand in this namespace.

namespace norvex::design::internal::json_output {

using core::json_rows::all_fields;
using core::json_rows::computed;
using core::json_rows::ComputedField;
using core::json_rows::constant;
using core::json_rows::ConstantField;
using core::json_rows::derived;
using core::json_rows::derived_omitted;
using core::json_rows::DescribedRow;
using core::json_rows::enum_name;
using core::json_rows::extra;
using core::json_rows::ExtraFields;
using core::json_rows::field;
using core::json_rows::Field;
using core::json_rows::field_at;
using core::json_rows::field_count;
using core::json_rows::field_list;
using core::json_rows::field_type;
using core::json_rows::FieldList;
using core::json_rows::inlined;
using core::json_rows::InNameOrder;
using core::json_rows::kRowFields;
using core::json_rows::NamedPairs;
using core::json_rows::NamedEnum;
using core::json_rows::NamedForms;
using core::json_rows::nullable;
using core::json_rows::omitted;
using core::json_rows::omitted_nullable;
using core::json_rows::OptionalField;
using core::json_rows::row_fields;
using core::json_rows::row_fields_from;
using core::json_rows::RowFields;
using core::json_rows::RowOf;
using core::json_rows::WhenAbsent;

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The two maps the design products' rows carry, the ones every described row may hold.

namespace norvex::design::internal::json_output {

using core::json_rows::JsonMemberMap;
using core::json_rows::StringMap;

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// A text of a compiled schematic graph row that is nearly always one of the texts the compiler
// writes itself: a source identity's member name, a drawing link's target type, a terminal's
// resolution diagnostic. Those texts are too long for a short string and stand in tens of
// thousands of rows, so one of them is held as a pointer into a fixed table and its rows copy
// nothing; any other text is kept as its own. It reads, compares and is written as its text.

namespace norvex::core::json_read {
class ReadContext;
}  // namespace norvex::core::json_read

namespace norvex::design::internal::json_output {

// The member names of the source identities the compiler makes itself.
inline constexpr std::string_view kArtifactElementKey = "sch.source_key.artifact_element";
inline constexpr std::string_view kCompiledNetKey = "sch.source_key.compiled_net";
inline constexpr std::string_view kSourcePathKey = "sch.source_key.source_path";
inline constexpr std::string_view kSourceRecordKey = "sch.source_key.source_record";
inline constexpr std::string_view kSourceSubobjectKey = "sch.source_key.source_subobject";
inline constexpr std::string_view kSourceUuidKey = "sch.source_key.source_uuid";

class GraphText {
 public:
  GraphText() = default;
  GraphText(std::string_view text) : text_(fixed_text(text)) {
    if (text_ == nullptr && !text.empty()) text_ = new std::string(text);
  }
  GraphText(const char* text) : GraphText(std::string_view(text)) {}
  GraphText(const std::string& text) : GraphText(std::string_view(text)) {}
  GraphText(std::string&& text) : text_(fixed_text(text)) {
    if (text_ == nullptr && !text.empty()) text_ = new std::string(std::move(text));
  }
  GraphText(const GraphText& other) : text_(other.owned() ? new std::string(*other.text_) : other.text_) {}
  GraphText(GraphText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  GraphText& operator=(GraphText other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~GraphText() {
    if (owned()) delete text_;
  }

  // Whether a text is held without a copy of its own.
  static bool is_fixed(std::string_view text) { return fixed_text(text) != nullptr; }
  // Whether this text is held so: then it is one of the compiler's own names and texts, each
  // plain printable ASCII with no space at either end.
  bool held_fixed() const { return text_ != nullptr && !owned(); }
  // The text so held, when it is one of those: found with one look-up, where the test above and
  // then the text would take two.
  static std::optional<GraphText> of_fixed(std::string_view text) {
    const std::string* held = fixed_text(text);
    if (held == nullptr) return std::nullopt;
    GraphText fixed;
    fixed.text_ = held;
    return fixed;
  }

  const std::string& text() const { return text_ == nullptr ? fixed_texts()[kFixedCount] : *text_; }
  std::string_view view() const { return text(); }
  std::size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  operator const std::string&() const { return text(); }
  operator std::string_view() const { return text(); }

  // One for each kind of text it meets, so that no comparison has two ways to convert.
  friend bool operator==(const GraphText& a, const GraphText& b) { return a.view() == b.view(); }
  friend bool operator==(const GraphText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const GraphText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const GraphText& a, const char* b) { return a.view() == b; }

 private:
  static constexpr std::string_view kFixed[] = {
      kArtifactElementKey,
      kCompiledNetKey,
      kSourcePathKey,
      kSourceRecordKey,
      kSourceSubobjectKey,
      kSourceUuidKey,
      "sch.component_occurrence",
      "sch.hierarchy_occurrence",
      "sch.local_net_occurrence",
      "sch.page_occurrence",
      "sch.terminal_occurrence",
      "component_occurrence_unresolved",
      "design_net_unresolved",
      "hierarchy_terminal_binding_unresolved",
      "logical_pin_unresolved",
  };
  static constexpr std::size_t kFixedCount = sizeof(kFixed) / sizeof(kFixed[0]);
  static_assert(
      [] {
        for (const std::string_view text : kFixed) {
          if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
          for (const char c : text) {
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
          }
        }
        return true;
      }(),
      "a fixed text is plain and has no space at either end");

  // The table's own copy of the text, or null. Only a text too long for a short string is
  // looked up. The fixed texts of one length differ in their first or their last eight bytes,
  // so those two words settle nearly every comparison, and only a text that meets both is
  // compared whole.
  static const std::string* fixed_text(std::string_view text) {
    if (text.size() < 16) return nullptr;
    const std::uint64_t head = word_at(text, 0);
    const std::uint64_t tail = word_at(text, text.size() - 8);
    for (std::size_t i = 0; i < kFixedCount; ++i) {
      const std::string_view fixed = kFixed[i];
      if (fixed.size() != text.size() || word_at(fixed, 0) != head || word_at(fixed, fixed.size() - 8) != tail) {
        continue;
      }
      if (std::memcmp(fixed.data() + 8, text.data() + 8, text.size() - 16) == 0) return &fixed_texts()[i];
    }
    return nullptr;
  }
  static std::uint64_t word_at(std::string_view text, std::size_t at) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    return word;
  }
  // The fixed texts, then the empty text.
  static const std::string* fixed_texts() {
    static const std::string* const texts = [] {
      static std::string table[kFixedCount + 1];
      for (std::size_t i = 0; i < kFixedCount; ++i) table[i] = std::string(kFixed[i]);
      return table;
    }();
    return texts;
  }
  bool owned() const {
    const std::string* table = fixed_texts();
    return text_ != nullptr && (std::less<>{}(text_, table) || !std::less<>{}(text_, table + kFixedCount));
  }

  // The table's text, a text of its own (allocated for it), or null for the empty text: one
  // word, so that a row or identity member holding one stays small.
  const std::string* text_ = nullptr;
};

// Read as the text it is, with the failures of a text (and of a list of texts): found through
// the type by the described rows' reader.
template <class In>
bool read_field_value(In&& in, GraphText& out, core::json_read::ReadContext& ctx) {
  std::string text;
  if (!read_value(in, text, ctx)) return false;
  out = GraphText(std::move(text));
  return true;
}
template <class In>
bool read_field_value(In&& in, std::vector<GraphText>& out, core::json_read::ReadContext& ctx) {
  std::vector<std::string> texts;
  if (!read_value(in, texts, ctx)) return false;
  out.clear();
  core::reserve_bounded(out, texts.size());
  for (std::string& text : texts) out.emplace_back(std::move(text));
  return true;
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The small values every design product points back into the sources with: source keys,
// locators, binding statuses, observed bindings, issue ends and graph source identities, with
// their JSON forms. A value of several forms carries no tag of its own: its form shows in its
// literal "kind" or "status" member and its member set.
// The types and the members of their JSON forms, for the stages that build and read them;
// json_documents.hpp writes and reads them.

namespace norvex::design::internal::json_output {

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

// ---- The members of the JSON form of each record, in their order (the vocabulary above)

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

}  // namespace norvex::design::internal::json_output

// The source locators and record kinds of the paint document are described here; lookup by
// argument finds their descriptions in their own namespace.
namespace norvex::schematic::paint_ir {
using design::internal::json_output::describe;
using design::internal::json_output::forms_name;
using design::internal::json_output::value_names;
}  // namespace norvex::schematic::paint_ir

// -------------------------------------------------------------------------------------------------
// The source of a definition that comes from a multi-board system: its modules, entries, pins,
// connections, physical connections, links with their endpoints, drawing associations and issues,
// every object named by its system source key.
// The types and the members of their JSON form (every member required and always written, an
// absent text or key as null), for the stages that build and read them; json_documents.hpp
// writes and reads them.

namespace norvex::design::internal::json_output {

struct SystemModule {
  SystemSourceKey source_key;
  std::optional<std::string> designator;  // null when absent
  InstanceBinding instance_binding;
  bool operator==(const SystemModule&) const = default;
};

struct SystemEntry {
  SystemSourceKey source_key;
  SystemSourceKey owner_source_key;
  std::optional<std::string> designator;
  bool operator==(const SystemEntry&) const = default;
};

struct SystemPin {
  SystemSourceKey source_key;
  std::optional<SystemSourceKey> entry_source_key;  // null when the pin has no entry
  std::optional<std::string> pin_number;
  std::optional<std::string> pin_name;
  std::optional<std::string> snapshot_name;
  std::optional<std::string> resolved_snapshot_name;
  ChildBinding child_binding;
  NetBinding system_net_binding;
  bool operator==(const SystemPin&) const = default;
};

struct SystemConnection {
  SystemSourceKey source_key;
  std::optional<std::string> designator;
  bool operator==(const SystemConnection&) const = default;
};

struct PhysicalConnection {
  SystemSourceKey source_key;
  SystemSourceKey connection_source_key;
  bool operator==(const PhysicalConnection&) const = default;
};

struct PresentEndpoint {
  SystemSourceKey source_key;
  bool operator==(const PresentEndpoint&) const = default;
};
struct NoPinEndpoint {
  bool operator==(const NoPinEndpoint&) const = default;
};
struct UnresolvedEndpoint {
  std::optional<std::int32_t> source_pin_id;  // null when absent
  std::string reason;
  bool operator==(const UnresolvedEndpoint&) const = default;
};
struct AmbiguousEndpoint {
  std::int32_t source_pin_id = 0;
  std::string reason;
  bool operator==(const AmbiguousEndpoint&) const = default;
};
using LinkEndpoint = std::variant<PresentEndpoint, NoPinEndpoint, UnresolvedEndpoint, AmbiguousEndpoint>;

struct SystemLink {
  SystemSourceKey source_key;
  SystemSourceKey physical_connection_source_key;
  std::vector<LinkEndpoint> endpoints;
  std::optional<std::string> defined_name;
  std::optional<std::string> derived_name;
  NetBinding system_net_binding;
  bool operator==(const SystemLink&) const = default;
};

struct SystemDrawingAssociation {
  SystemDrawingSourceKey drawing_source_key;
  std::vector<SystemSourceKey> logical_source_keys;
  std::vector<LocalIssue> issues;
  bool operator==(const SystemDrawingAssociation&) const = default;
};

struct SystemSource {
  std::string project_path;
  std::vector<SystemModule> modules;
  std::vector<SystemEntry> entries;
  std::vector<SystemPin> pins;
  std::vector<SystemConnection> connections;
  std::vector<PhysicalConnection> physical_connections;
  std::vector<SystemLink> links;
  // Left out entirely when the model has no list; an empty list is written [].
  std::optional<std::vector<SystemDrawingAssociation>> drawing_associations;
  std::vector<LocalIssue> issues;
  // Defined once in system_source_types.cpp: the source is destroyed, copied and moved in many sources.
  SystemSource() = default;
  NORVEX_DECLARE_COPY_MOVE(SystemSource);

  bool operator==(const SystemSource&) const = default;
};

// ---- The members of the JSON form of each record, in their order (the vocabulary above)

constexpr auto describe(RowOf<SystemModule>) {
  using R = SystemModule;
  return row_fields("SystemModule", field("source_key", &R::source_key),
                    nullable("designator", &R::designator, "NullableText"),
                    field("instance_binding", &R::instance_binding));
}

constexpr auto describe(RowOf<SystemEntry>) {
  using R = SystemEntry;
  return row_fields("SystemEntry", field("source_key", &R::source_key),
                    field("owner_source_key", &R::owner_source_key),
                    nullable("designator", &R::designator, "NullableText"));
}

constexpr auto describe(RowOf<SystemPin>) {
  using R = SystemPin;
  return row_fields("SystemPin", field("source_key", &R::source_key),
                    nullable("entry_source_key", &R::entry_source_key, "NullableSystemSourceKey"),
                    nullable("pin_number", &R::pin_number, "NullableText"),
                    nullable("pin_name", &R::pin_name, "NullableText"),
                    nullable("snapshot_name", &R::snapshot_name, "NullableText"),
                    nullable("resolved_snapshot_name", &R::resolved_snapshot_name, "NullableText"),
                    field("child_binding", &R::child_binding), field("system_net_binding", &R::system_net_binding));
}

constexpr auto describe(RowOf<SystemConnection>) {
  using R = SystemConnection;
  return row_fields("SystemConnection", field("source_key", &R::source_key),
                    nullable("designator", &R::designator, "NullableText"));
}

constexpr auto describe(RowOf<PhysicalConnection>) {
  using R = PhysicalConnection;
  return row_fields("PhysicalConnection", field("source_key", &R::source_key),
                    field("connection_source_key", &R::connection_source_key));
}

constexpr auto describe(RowOf<PresentEndpoint>) {
  return row_fields("PresentEndpoint", constant("status", "present"),
                    field("source_key", &PresentEndpoint::source_key));
}
constexpr auto describe(RowOf<NoPinEndpoint>) { return row_fields("NoPinEndpoint", constant("status", "no_pin")); }
constexpr auto describe(RowOf<UnresolvedEndpoint>) {
  using R = UnresolvedEndpoint;
  return row_fields("UnresolvedEndpoint", constant("status", "unresolved"),
                    nullable("source_pin_id", &R::source_pin_id, "NullableNativePinId"), field("reason", &R::reason));
}
constexpr auto describe(RowOf<AmbiguousEndpoint>) {
  using R = AmbiguousEndpoint;
  return row_fields("AmbiguousEndpoint", constant("status", "ambiguous"), field("source_pin_id", &R::source_pin_id),
                    field("reason", &R::reason));
}

constexpr auto describe(RowOf<SystemLink>) {
  using R = SystemLink;
  return row_fields("SystemLink", field("source_key", &R::source_key),
                    field("physical_connection_source_key", &R::physical_connection_source_key),
                    field("endpoints", &R::endpoints), nullable("defined_name", &R::defined_name, "NullableName"),
                    nullable("derived_name", &R::derived_name, "NullableName"),
                    field("system_net_binding", &R::system_net_binding));
}

constexpr auto describe(RowOf<SystemDrawingAssociation>) {
  using R = SystemDrawingAssociation;
  return row_fields("SystemDrawingAssociation", field("drawing_source_key", &R::drawing_source_key),
                    field("logical_source_keys", &R::logical_source_keys), field("issues", &R::issues));
}

constexpr auto describe(RowOf<SystemSource>) {
  using R = SystemSource;
  return row_fields("SystemSource", constant("kind", "system"), field("project_path", &R::project_path),
                    field("modules", &R::modules), field("entries", &R::entries), field("pins", &R::pins),
                    field("connections", &R::connections), field("physical_connections", &R::physical_connections),
                    field("links", &R::links), omitted("drawing_associations", &R::drawing_associations),
                    field("issues", &R::issues));
}

constexpr std::string_view forms_name(RowOf<LinkEndpoint>) { return "LinkEndpoint"; }

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The members of the compiled view c0 (and the ones the compilation c0 shares with it): the
// structural rows of a definition, its design source with the compile context, net naming and
// the compiled schematic graph b0, and the local and query issues. A member marked optional is
// left out when absent; a nullable one is written as null.
// The types and the members of their JSON forms, for the stages that build and read them;
// json_documents.hpp writes and reads them.

namespace norvex::design::internal::json_output {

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

// The page and document texts of the graph's rows, and the net a row names, are each one of a
// few that many rows repeat: the rows share them.
struct PageOccurrence {
  core::SharedText id;
  core::SharedText document_path;
  core::SharedText physical_document_key;
  bool operator==(const PageOccurrence&) const = default;
};

struct FieldContext {
  std::optional<core::SharedText> page_ref;  // null when absent
  core::SharedText physical_document_key;
  core::SharedText net_ref;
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
  // Defined once in view_member_types.cpp: the row is destroyed, copied and moved in many sources.
  DesignSource() = default;
  NORVEX_DECLARE_COPY_MOVE(DesignSource);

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

// ---- The members of the JSON form of each record, in their order (the vocabulary above)

constexpr auto describe(RowOf<StructuralInstance>) {
  using R = StructuralInstance;
  return row_fields("StructuralInstance", field("id", &R::id), omitted("definition_ref", &R::definition_ref));
}
constexpr auto describe(RowOf<StructuralTerminal>) {
  using R = StructuralTerminal;
  return row_fields("StructuralTerminal", field("id", &R::id), omitted("instance_ref", &R::instance_ref));
}
constexpr auto describe(RowOf<StructuralTerminalMember>) {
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
  return row_fields("StructuralNet", field("id", &R::id), omitted("name", &R::name), field("members", &R::members));
}

// The compile options from "hierarchy_mode" to "push_eco_to_annotation_file", in that order, of
// any record holding them under those names (a compile context, the compiled design's options).
template <class R>
constexpr auto compile_option_fields() {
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
  return row_fields_from("KnownCompileContext", field_list(constant("status", "known")), compile_option_fields<R>(),
                         field_list(field("deferred_options", &R::deferred_options)));
}
constexpr auto describe(RowOf<UnavailableCompileContext>) {
  return row_fields("UnavailableCompileContext", constant("status", "unavailable"),
                    field("reason", &UnavailableCompileContext::reason));
}

constexpr auto describe(RowOf<LocalWinningField>) {
  using R = LocalWinningField;
  return row_fields("LocalWinningField", field("source_key", &R::source_key), field("field", &R::field));
}
constexpr auto describe(RowOf<KnownNamingOrigin>) {
  using R = KnownNamingOrigin;
  return row_fields("KnownNamingOrigin", constant("status", "known"), field("kind", &R::kind),
                    omitted("winning_field", &R::winning_field));
}
constexpr auto describe(RowOf<UnavailableNamingOrigin>) {
  return row_fields("UnavailableNamingOrigin", constant("status", "unavailable"),
                    field("reason", &UnavailableNamingOrigin::reason));
}
constexpr auto describe(RowOf<DesignNetNaming>) {
  using R = DesignNetNaming;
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
  return row_fields("FieldContext", nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("physical_document_key", &R::physical_document_key), field("net_ref", &R::net_ref),
                    field("effective_value", &R::effective_value), field("removed", &R::removed));
}
constexpr auto describe(RowOf<AuthoredField>) {
  using R = AuthoredField;
  return row_fields("AuthoredField", field("source_key", &R::source_key), field("field", &R::field),
                    field("raw_value", &R::raw_value), field("contexts", &R::contexts));
}
constexpr auto describe(RowOf<LocalNetTarget>) {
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
  return row_fields("SourceBinding", field("source_key", &R::source_key),
                    nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    field("physical_document_key", &R::physical_document_key), field("targets", &R::targets),
                    field("issues", &R::issues));
}
constexpr auto describe(RowOf<NamingGap>) {
  using R = NamingGap;
  return row_fields("NamingGap", nullable("net_ref", &R::net_ref, "NullableIdentity"),
                    omitted("source_key", &R::source_key), field("reason", &R::reason));
}
constexpr auto describe(RowOf<CompiledSchematicGraphB0>) {
  using R = CompiledSchematicGraphB0;
  return row_fields("CompiledSchematicGraphB0", constant("schema", kCompiledSchematicGraphB0Schema),
                    field("pages", &R::pages), field("fields", &R::fields),
                    field("source_bindings", &R::source_bindings), field("naming_gaps", &R::naming_gaps),
                    field("issues", &R::issues));
}

// ---- Sources and definitions

constexpr auto describe(RowOf<DesignSource>) {
  using R = DesignSource;
  return row_fields("DesignSource", constant("kind", "design"), field("project_path", &R::project_path),
                    field("components", &R::components), field("terminals", &R::terminals),
                    field("compile_context", &R::compile_context), field("net_naming", &R::net_naming),
                    field("schematic_graph", &R::schematic_graph));
}
constexpr auto describe(RowOf<CompiledDefinition>) {
  using R = CompiledDefinition;
  return row_fields("CompiledDefinition", field("id", &R::id), field("instances", &R::instances),
                    field("terminals", &R::terminals), field("nets", &R::nets), omitted("source", &R::source));
}

// The names of the enumerations and of the values of several forms.
constexpr const auto& value_names(RowOf<SourceFieldName>) { return kSourceFieldNames; }
constexpr const auto& value_names(RowOf<NamingOriginKind>) { return kNamingOriginKindNames; }
constexpr std::string_view forms_name(RowOf<StructuralMember>) { return "StructuralMember"; }
constexpr std::string_view forms_name(RowOf<CompileContext>) { return "CompileContext"; }
constexpr std::string_view forms_name(RowOf<NamingOrigin>) { return "NamingOrigin"; }
constexpr std::string_view forms_name(RowOf<LocalElectricalTarget>) { return "LocalElectricalTarget"; }
constexpr std::string_view forms_name(RowOf<DefinitionSource>) { return "DefinitionSource"; }

}  // namespace norvex::design::internal::json_output

// The compile options are described here; lookup by argument finds their description in their
// own namespace.
namespace norvex::design {
using internal::json_output::describe;
}  // namespace norvex::design

// -------------------------------------------------------------------------------------------------
// The paint bindings of one drawn schematic page ("norvex_tembly.paint_bindings.c0"): the page
// they belong to, the digest of its drawing-command document, and for each occurrence drawn the
// sources it is bound to with the problems met while binding. Written compactly by the drawing
// road; the review bundle reads it back, both from the descriptions below.

namespace norvex::design::internal::json_output {

inline constexpr std::string_view kPaintBindingsSchema = "norvex_tembly.paint_bindings.c0";

struct PaintBindingScope {
  std::vector<std::string> instance_path;
  std::string document_path;
  std::optional<std::string> page_ref;     // written as null when the page has none
  std::optional<std::string> page_member;  // left out when there is none
  bool operator==(const PaintBindingScope&) const = default;
};

struct PaintOccurrenceBinding {
  std::string occurrence_id;
  SourceBindingStatus source_binding_status = SourceBindingStatus::Exact;
  std::vector<CompiledSourceKey> source_keys;
  std::vector<LocalIssue> issues;
  bool operator==(const PaintOccurrenceBinding&) const = default;
};

struct PaintBindingsC0 {
  std::string paint_sha256;  // hexadecimal digest of the page's drawing-command document
  PaintBindingScope scope;
  std::vector<PaintOccurrenceBinding> bindings;
  std::vector<QueryIssue> issues;
  bool operator==(const PaintBindingsC0&) const = default;
};

// ---- The members of each row in their JSON order

constexpr auto describe(RowOf<PaintBindingScope>) {
  using R = PaintBindingScope;
  return row_fields("PaintBindingScope", field("instance_path", &R::instance_path),
                    field("document_path", &R::document_path), nullable("page_ref", &R::page_ref, "NullableIdentity"),
                    omitted("page_member", &R::page_member));
}

constexpr auto describe(RowOf<PaintOccurrenceBinding>) {
  using R = PaintOccurrenceBinding;
  return row_fields("PaintOccurrenceBinding", field("occurrence_id", &R::occurrence_id),
                    field("source_binding_status", &R::source_binding_status), field("source_keys", &R::source_keys),
                    field("issues", &R::issues));
}

constexpr auto describe(RowOf<PaintBindingsC0>) {
  using R = PaintBindingsC0;
  return row_fields("PaintBindingsC0", constant("schema", kPaintBindingsSchema),
                    field("paint_sha256", &R::paint_sha256), field("scope", &R::scope),
                    field("bindings", &R::bindings), field("issues", &R::issues));
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The id of a compiled schematic graph row: nearly always the 36-character text of a stable
// identity, which is too long for a short string and stands once in every row. The text is
// held in the row itself, with its length in the last byte, so a row's id costs no allocation
// of its own and no more room than its text needs; a longer text (which only rows built by hand
// carry) is kept in a block of its own. It reads, compares, hashes and prints as its text, a
// view of which it gives wherever one is taken, and it converts to an owned text where one is
// asked for.

namespace norvex::core::json_read {
class ReadContext;
}  // namespace norvex::core::json_read

namespace norvex::design::internal::json_output {

class alignas(8) GraphRowId {
 public:
  using size_type = std::size_t;
  using const_iterator = std::string_view::const_iterator;
  static constexpr size_type npos = std::string_view::npos;
  // The longest text held in place: a stable identity's text, with room to spare.
  static constexpr size_type kInlineBytes = 39;

  GraphRowId() = default;
  GraphRowId(std::string_view text) { hold(text); }
  GraphRowId(const char* text) : GraphRowId(std::string_view(text)) {}
  GraphRowId(const std::string& text) : GraphRowId(std::string_view(text)) {}
  // A copy keeps the other's mark of a plain text (below) along with its text.
  GraphRowId(const GraphRowId& other) {
    if (other.held_apart()) {
      hold(other.view());
    } else {
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
  }
  GraphRowId(GraphRowId&& other) noexcept { take(other); }
  GraphRowId& operator=(const GraphRowId& other) {
    if (this != &other) {
      GraphRowId copy(other);
      release();
      take(copy);
    }
    return *this;
  }
  GraphRowId& operator=(GraphRowId&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~GraphRowId() { release(); }

  // An id whose maker knows that no byte of its text needs an escape in JSON, as a stable
  // identity's hyphenated hex text: the id keeps that mark (in place of a text held apart it is
  // dropped), and its writers take the text as it stands, without testing it again.
  static GraphRowId of_plain_text(std::string_view text) {
    GraphRowId id(text);
    if (!text.empty() && !id.held_apart()) id.bytes_[kLengthAt] |= kPlainMark;
    return id;
  }
  bool known_plain() const noexcept { return !held_apart() && (bytes_[kLengthAt] & kPlainMark) != 0; }

  std::string_view view() const noexcept {
    if (held_apart()) {
      const Apart held = apart();
      return {held.text, held.size};
    }
    return {reinterpret_cast<const char*>(bytes_), static_cast<size_type>(bytes_[kLengthAt] & ~kPlainMark)};
  }
  operator std::string_view() const noexcept { return view(); }
  explicit operator std::string() const { return std::string(view()); }

  // The reading members of the text, as std::string_view has them.
  size_type size() const noexcept { return view().size(); }
  size_type length() const noexcept { return size(); }
  bool empty() const noexcept { return bytes_[kLengthAt] == 0; }
  const char* data() const noexcept { return view().data(); }
  const_iterator begin() const noexcept { return view().begin(); }
  const_iterator end() const noexcept { return view().end(); }
  char operator[](size_type k) const { return view()[k]; }
  char front() const { return view().front(); }
  char back() const { return view().back(); }
  std::string_view substr(size_type at = 0, size_type count = npos) const { return view().substr(at, count); }
  size_type find(std::string_view part, size_type at = 0) const { return view().find(part, at); }
  size_type find(char c, size_type at = 0) const { return view().find(c, at); }
  size_type rfind(std::string_view part, size_type at = npos) const { return view().rfind(part, at); }
  size_type rfind(char c, size_type at = npos) const { return view().rfind(c, at); }
  bool starts_with(std::string_view part) const { return view().starts_with(part); }
  bool starts_with(char c) const { return view().starts_with(c); }
  bool ends_with(std::string_view part) const { return view().ends_with(part); }
  bool ends_with(char c) const { return view().ends_with(c); }
  int compare(std::string_view other) const { return view().compare(other); }

  // Compared as its text with anything that reads as one (another id among them): one
  // comparison, so that none has two ways to convert.
  friend bool operator==(const GraphRowId& a, std::string_view b) { return a.view() == b; }
  friend std::strong_ordering operator<=>(const GraphRowId& a, std::string_view b) { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& out, const GraphRowId& id);

 private:
  // The text held apart: its block and its length.
  struct Apart {
    const char* text;
    size_type size;
  };
  static constexpr size_type kLengthAt = kInlineBytes;
  // The length byte of a text held apart, which no text held in place has.
  static constexpr unsigned char kHeldApart = 0xff;
  // The bit of the length byte that marks a plain text held in place, above every length.
  static constexpr unsigned char kPlainMark = 0x40;
  static_assert(kInlineBytes < kPlainMark && kInlineBytes < kHeldApart && sizeof(Apart) <= kInlineBytes);

  bool held_apart() const noexcept { return bytes_[kLengthAt] == kHeldApart; }
  Apart apart() const noexcept {
    Apart held;
    std::memcpy(&held, bytes_, sizeof held);
    return held;
  }
  void hold(std::string_view text) {
    if (text.size() <= kInlineBytes) {
      if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());  // an empty view may hold no bytes
      bytes_[kLengthAt] = static_cast<unsigned char>(text.size());
      return;
    }
    char* apart = new char[text.size()];
    std::memcpy(apart, text.data(), text.size());
    const Apart held{apart, text.size()};
    std::memcpy(bytes_, &held, sizeof held);
    bytes_[kLengthAt] = kHeldApart;
  }
  // Takes the other's text, which is left empty.
  void take(GraphRowId& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kLengthAt] = 0;
  }
  void release() noexcept {
    if (held_apart()) delete[] apart().text;
    bytes_[kLengthAt] = 0;
  }

  // The text when it is short enough, as every stable identity's is, or where a longer one is
  // held apart; the last byte is the length (with the plain mark), or the mark of a text held
  // apart.
  unsigned char bytes_[kInlineBytes + 1] = {};
};

// Read as the text it is, with the failures of a text: found through the type by the described
// rows' reader.
template <class In>
bool read_field_value(In&& in, GraphRowId& out, core::json_read::ReadContext& ctx) {
  std::string text;
  if (!read_value(in, text, ctx)) return false;
  out = GraphRowId(text);
  return true;
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The physical numbering of a page, from "physical_instance_path" to "document_number" in that
// order: the compilation's page attributes, and the tail of the physical page metadata beside the
// graph, which holds them as its base so that the compilation takes them whole.

namespace norvex::design::internal::json_output {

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

constexpr auto describe(RowOf<NativePageAttributes>) {
  using R = NativePageAttributes;
  return row_fields("NativePageAttributes", field("physical_instance_path", &R::physical_instance_path),
                    field("channel_index", &R::channel_index), field("channel_prefix", &R::channel_prefix),
                    field("channel_alpha", &R::channel_alpha), field("room_name", &R::room_name),
                    field("physical_room_name", &R::physical_room_name),
                    field("document_number", &R::document_number));
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The rows of the compiled schematic graph a0 and the physical page metadata beside it. Every
// graph row is written as "type" (its constant tag), its members in order (an absent optional
// reference leaves no trace), then "source_identity"; the same writer runs on every sink.
// The types and the members of their JSON form, for the stages that build and read them;
// internal/json_output/graph_rows.hpp writes them and internal/json_input/graph_row_readers.hpp
// reads them.
// The rows that stand on a page (components, local nets, terminals, drawing links) are many to a
// page: their page reference is a shared text, the rows of one page holding one copy of its id.

namespace norvex::design::internal::json_output {

struct GraphUnitDefinition {
  GraphRowId id;
  std::string display_name;
  std::vector<std::string> page_definition_refs;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphUnitDefinition&) const = default;
};

struct GraphPageDefinition {
  GraphRowId id;
  std::string unit_definition_ref;
  std::string display_name;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageDefinition&) const = default;
};

struct GraphUnitOccurrence {
  GraphRowId id;
  std::string unit_definition_ref;
  std::string display_name;
  std::vector<std::string> page_occurrence_refs;
  std::optional<std::string> parent_hierarchy_occurrence_ref;  // absent on the root
  GraphSourceIdentity source_identity;
  bool operator==(const GraphUnitOccurrence&) const = default;
};

struct GraphPageOccurrence {
  GraphRowId id;
  std::string page_definition_ref;
  std::string unit_occurrence_ref;
  std::string display_name;
  std::string sheet_number;  // a text, never a number
  std::int64_t instance_order = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageOccurrence&) const = default;
};

struct GraphHierarchyOccurrence {
  GraphRowId id;
  std::string parent_unit_occurrence_ref;
  std::string parent_page_occurrence_ref;
  std::string child_unit_occurrence_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyOccurrence&) const = default;
};

struct GraphComponentOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  std::string source_designator;
  std::string physical_designator;
  std::string display_designator;
  std::int64_t unit = 0;
  std::int64_t body_style = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphComponentOccurrence&) const = default;
};

struct GraphLocalNetOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  std::string display_name;
  std::string qualified_name;
  std::vector<std::string> aliases;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphLocalNetOccurrence&) const = default;
};

struct GraphTerminalOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  GraphRowId local_net_occurrence_ref;
  std::optional<GraphRowId> component_occurrence_ref;
  std::optional<std::string> design_component_pin_ref;
  std::optional<std::string> design_net_ref;
  std::string role;
  std::string name;
  std::string pin_designator;
  std::vector<GraphText> resolution_diagnostics;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphTerminalOccurrence&) const = default;
};

struct GraphHierarchyTerminalBinding {
  GraphRowId id;
  std::string hierarchy_occurrence_ref;
  std::string parent_terminal_occurrence_ref;
  std::string child_terminal_occurrence_ref;
  std::optional<std::string> design_net_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyTerminalBinding&) const = default;
};

// A link from a graph row to an element of its page's drawing ("artifact_key" is always
// "sch.dwg_scene").
struct GraphGraphicalArtifactLink {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  GraphText target_type;
  GraphRowId target_ref;
  std::string element_id;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphGraphicalArtifactLink&) const = default;
};

// The physical numbering of one page occurrence, written with its page first; no tag, no source
// identity.
struct PhysicalPageMetadata : NativePageAttributes {
  std::string page_occurrence_ref;
  bool operator==(const PhysicalPageMetadata&) const = default;
};

// ---- The members of the JSON form of each record, in their order (json_rows.hpp)

constexpr auto describe(RowOf<GraphUnitDefinition>) {
  using R = GraphUnitDefinition;
  return row_fields("GraphUnitDefinition", constant("type", "sch.unit_definition"), field("id", &R::id),
                    field("display_name", &R::display_name), field("page_definition_refs", &R::page_definition_refs),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphPageDefinition>) {
  using R = GraphPageDefinition;
  return row_fields("GraphPageDefinition", constant("type", "sch.page_definition"), field("id", &R::id),
                    field("unit_definition_ref", &R::unit_definition_ref), field("display_name", &R::display_name),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphUnitOccurrence>) {
  using R = GraphUnitOccurrence;
  return row_fields("GraphUnitOccurrence", constant("type", "sch.unit_occurrence"), field("id", &R::id),
                    field("unit_definition_ref", &R::unit_definition_ref), field("display_name", &R::display_name),
                    field("page_occurrence_refs", &R::page_occurrence_refs),
                    omitted("parent_hierarchy_occurrence_ref", &R::parent_hierarchy_occurrence_ref),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphPageOccurrence>) {
  using R = GraphPageOccurrence;
  return row_fields("GraphPageOccurrence", constant("type", "sch.page_occurrence"), field("id", &R::id),
                    field("page_definition_ref", &R::page_definition_ref),
                    field("unit_occurrence_ref", &R::unit_occurrence_ref), field("display_name", &R::display_name),
                    field("sheet_number", &R::sheet_number), field("instance_order", &R::instance_order),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphHierarchyOccurrence>) {
  using R = GraphHierarchyOccurrence;
  return row_fields("GraphHierarchyOccurrence", constant("type", "sch.hierarchy_occurrence"), field("id", &R::id),
                    field("parent_unit_occurrence_ref", &R::parent_unit_occurrence_ref),
                    field("parent_page_occurrence_ref", &R::parent_page_occurrence_ref),
                    field("child_unit_occurrence_ref", &R::child_unit_occurrence_ref),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphComponentOccurrence>) {
  using R = GraphComponentOccurrence;
  return row_fields("GraphComponentOccurrence", constant("type", "sch.component_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("source_designator", &R::source_designator),
                    field("physical_designator", &R::physical_designator),
                    field("display_designator", &R::display_designator), field("unit", &R::unit),
                    field("body_style", &R::body_style), field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphLocalNetOccurrence>) {
  using R = GraphLocalNetOccurrence;
  return row_fields("GraphLocalNetOccurrence", constant("type", "sch.local_net_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref), field("display_name", &R::display_name),
                    field("qualified_name", &R::qualified_name), field("aliases", &R::aliases),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphTerminalOccurrence>) {
  using R = GraphTerminalOccurrence;
  return row_fields("GraphTerminalOccurrence", constant("type", "sch.terminal_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("local_net_occurrence_ref", &R::local_net_occurrence_ref),
                    omitted("component_occurrence_ref", &R::component_occurrence_ref),
                    omitted("design_component_pin_ref", &R::design_component_pin_ref),
                    omitted("design_net_ref", &R::design_net_ref), field("role", &R::role), field("name", &R::name),
                    field("pin_designator", &R::pin_designator),
                    field("resolution_diagnostics", &R::resolution_diagnostics),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphHierarchyTerminalBinding>) {
  using R = GraphHierarchyTerminalBinding;
  return row_fields("GraphHierarchyTerminalBinding", constant("type", "sch.hierarchy_terminal_binding"),
                    field("id", &R::id), field("hierarchy_occurrence_ref", &R::hierarchy_occurrence_ref),
                    field("parent_terminal_occurrence_ref", &R::parent_terminal_occurrence_ref),
                    field("child_terminal_occurrence_ref", &R::child_terminal_occurrence_ref),
                    omitted("design_net_ref", &R::design_net_ref), field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphGraphicalArtifactLink>) {
  using R = GraphGraphicalArtifactLink;
  return row_fields("GraphGraphicalArtifactLink", constant("type", "sch.graphical_artifact_link"),
                    field("id", &R::id), field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("target_type", &R::target_type), field("target_ref", &R::target_ref),
                    constant("artifact_key", "sch.dwg_scene"), field("element_id", &R::element_id),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<PhysicalPageMetadata>) {
  return row_fields_from("PhysicalPageMetadata",
                         field_list(field("page_occurrence_ref", &PhysicalPageMetadata::page_occurrence_ref)),
                         kRowFields<NativePageAttributes>.fields);
}

}  // namespace norvex::design::internal::json_output

// -------------------------------------------------------------------------------------------------
// The compiled schematic graph made of the rows above, and what each realized page is beside it.

namespace norvex::design::internal::compiled_graph {

inline constexpr std::string_view kCompiledSchematicGraphA0Schema = "norvex_tembly.compiled_schematic_graph.a0";

using json_output::GraphComponentOccurrence;
using json_output::GraphGraphicalArtifactLink;
using json_output::GraphHierarchyOccurrence;
using json_output::GraphHierarchyTerminalBinding;
using json_output::GraphLocalNetOccurrence;
using json_output::GraphPageDefinition;
using json_output::GraphPageOccurrence;
using json_output::GraphTerminalOccurrence;
using json_output::GraphUnitDefinition;
using json_output::GraphUnitOccurrence;

// The compiled schematic graph: the units and pages of the design as defined and as placed, the
// components, local nets and terminals of every placed page, the bindings of terminals across
// the hierarchy and the links into the drawings, each collection in the graph's order. The
// schema is the constant above; the type, identity namespace and artifact key are constants of
// its writer.
struct CompiledSchematicGraph {
  std::vector<GraphUnitDefinition> unit_definitions;
  std::vector<GraphPageDefinition> page_definitions;
  std::vector<GraphUnitOccurrence> unit_occurrences;
  std::vector<GraphPageOccurrence> page_occurrences;
  std::vector<GraphHierarchyOccurrence> hierarchy_occurrences;
  std::vector<GraphComponentOccurrence> component_occurrences;
  std::vector<GraphLocalNetOccurrence> local_net_occurrences;
  std::vector<GraphTerminalOccurrence> terminal_occurrences;
  std::vector<GraphHierarchyTerminalBinding> hierarchy_terminal_bindings;
  std::vector<GraphGraphicalArtifactLink> graphical_artifact_links;
  bool operator==(const CompiledSchematicGraph&) const = default;
};

// Hands every list of the graph's rows to `f`, as a span, in the graph's order.
template <class F>
void for_each_graph_list(const CompiledSchematicGraph& graph, F&& f) {
  f(std::span(graph.unit_definitions));
  f(std::span(graph.page_definitions));
  f(std::span(graph.unit_occurrences));
  f(std::span(graph.page_occurrences));
  f(std::span(graph.hierarchy_occurrences));
  f(std::span(graph.component_occurrences));
  f(std::span(graph.local_net_occurrences));
  f(std::span(graph.terminal_occurrences));
  f(std::span(graph.hierarchy_terminal_bindings));
  f(std::span(graph.graphical_artifact_links));
}

// A reader of the graph's rows, handed them in short runs by a walk that reads them for a check
// of its own: a count over the same rows takes them while they are still in cache, instead of in
// a walk of its own over a graph that may be larger than the cache.
class GraphRowReader {
 public:
  virtual void read(std::span<const GraphUnitDefinition> rows) = 0;
  virtual void read(std::span<const GraphPageDefinition> rows) = 0;
  virtual void read(std::span<const GraphUnitOccurrence> rows) = 0;
  virtual void read(std::span<const GraphPageOccurrence> rows) = 0;
  virtual void read(std::span<const GraphHierarchyOccurrence> rows) = 0;
  virtual void read(std::span<const GraphComponentOccurrence> rows) = 0;
  virtual void read(std::span<const GraphLocalNetOccurrence> rows) = 0;
  virtual void read(std::span<const GraphTerminalOccurrence> rows) = 0;
  virtual void read(std::span<const GraphHierarchyTerminalBinding> rows) = 0;
  virtual void read(std::span<const GraphGraphicalArtifactLink> rows) = 0;

 protected:
  ~GraphRowReader() = default;
};

// The reader that hands every run of rows to `count.add(rows)`.
template <class Count>
class GraphRowsTo final : public GraphRowReader {
 public:
  explicit GraphRowsTo(Count& count) : count_(count) {}
  void read(std::span<const GraphUnitDefinition> rows) override { count_.add(rows); }
  void read(std::span<const GraphPageDefinition> rows) override { count_.add(rows); }
  void read(std::span<const GraphUnitOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphPageOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphHierarchyOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphComponentOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphLocalNetOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphTerminalOccurrence> rows) override { count_.add(rows); }
  void read(std::span<const GraphHierarchyTerminalBinding> rows) override { count_.add(rows); }
  void read(std::span<const GraphGraphicalArtifactLink> rows) override { count_.add(rows); }

 private:
  Count& count_;
};

// The members of the graph's JSON form in their order, for its one writer
// (internal/compiled_graph/graph_a0_json.hpp) and its one reader
// (internal/compiled_graph/projection_parts/graph_reader.hpp): the three constants, then the ten
// collections.
constexpr auto describe(json_output::RowOf<CompiledSchematicGraph>) {
  using R = CompiledSchematicGraph;
  using json_output::constant;
  using json_output::field;
  return json_output::row_fields(
      "CompiledSchematicGraph", constant("schema", kCompiledSchematicGraphA0Schema),
      constant("type", "sch.compiled_schematic_graph"),
      constant("identity_namespace", "sch.compiled_schematic_graph.a0"),
      field("unit_definitions", &R::unit_definitions), field("page_definitions", &R::page_definitions),
      field("unit_occurrences", &R::unit_occurrences), field("page_occurrences", &R::page_occurrences),
      field("hierarchy_occurrences", &R::hierarchy_occurrences),
      field("component_occurrences", &R::component_occurrences),
      field("local_net_occurrences", &R::local_net_occurrences),
      field("terminal_occurrences", &R::terminal_occurrences),
      field("hierarchy_terminal_bindings", &R::hierarchy_terminal_bindings),
      field("graphical_artifact_links", &R::graphical_artifact_links));
}

}  // namespace norvex::design::internal::compiled_graph

namespace norvex::design::internal::compiled_graph::projection {

// The sheet number a realized page takes, with the two marks of its page graphics.
struct RealizedPageSheetNumber {
  std::optional<std::string> text;
  bool page_mark = false;
  bool document_mark = false;
  bool operator==(const RealizedPageSheetNumber&) const = default;
};
// One realized page beside the graph: its page occurrence, its physical document and its sheet
// number when the compile gave one.
struct RealizedPageContext {
  std::string page_occurrence_ref;
  std::string physical_document_id;
  std::optional<RealizedPageSheetNumber> sheet_number;
  bool operator==(const RealizedPageContext&) const = default;
};

}  // namespace norvex::design::internal::compiled_graph::projection

// -------------------------------------------------------------------------------------------------
// The definitions of the compilation c0 and everything inside them: instances with their known
// components, terminals with pins, nets with their naming, project, variants, the design source
// (or a system source), the realized schematic, boards and the definition's issues; and the
// document's top-level issues. Written in one pass, members in a fixed order, a member marked
// optional left out when absent and one typed "string or null" always written.
// The types and the members of their JSON forms, for the stages that build them;
// internal/json_output/compilation_rows.hpp writes them. The texts many rows of one compilation
// repeat (the ids of pages, bodies, contacts and terminals where other rows point at them,
// document keys, net refs) are shared texts, so that all the rows naming one page or one net
// hold one copy of its id.

namespace norvex::design::internal::json_output {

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

// The first entries of a component's parameters, which the compilation built long before it
// writes them: a list of rows asks for the next row's while it writes the current one.
inline void prefetch_parameters_for_writing(const StringMap& parameters) {
  const auto& entries = parameters.entries();
  const std::size_t ahead = std::min(entries.size(), core::json_rows::kStringMapEntriesAhead);
  for (std::size_t i = 0; i < ahead; ++i) __builtin_prefetch(&entries[i]);
}
inline void prefetch_for_writing(const CompilationInstance& instance) {
  if (instance.component) prefetch_parameters_for_writing(instance.component->base.parameters);
}

struct CompilationPin {
  std::string hardware_designation;
  std::optional<std::string> pin_name;         // null when absent
  std::optional<std::string> electrical_type;  // null when absent
  bool operator==(const CompilationPin&) const = default;
};

struct CompilationTerminal {
  core::SharedText id;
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
  core::SharedText physical_document_key;
  core::SharedText net_ref;
  core::SharedText effective_value;
  bool removed = false;
  bool operator==(const CompilationFieldContext&) const = default;
};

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
  // Defined once in compilation_row_types.cpp: the row is destroyed, copied and moved in many sources.
  CompilationDesignSource() = default;
  NORVEX_DECLARE_COPY_MOVE(CompilationDesignSource);

  bool operator==(const CompilationDesignSource&) const = default;
};

// ---- The realized schematic

struct PageParent {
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
  core::SharedText id;
  core::SharedText page_ref;
  ObservedSourceBinding source;
  InstanceBinding instance_binding;
  std::int32_t part = 0;
  std::int32_t display_mode = 0;
  AuthoredComponent authored;
  bool operator==(const SchematicBody&) const = default;
};
inline void prefetch_for_writing(const SchematicBody& body) { prefetch_parameters_for_writing(body.authored.parameters); }

enum class ContactRole : std::uint8_t { ComponentPin, Port, SheetEntry, HarnessEntry, PowerPort };
inline constexpr std::string_view kContactRoleNames[] = {"component_pin", "port", "sheet_entry", "harness_entry",
                                                         "power_port"};

struct ExactTerminal {
  core::SharedText terminal_ref;
  bool operator==(const ExactTerminal&) const = default;
};
using ContactTerminalBinding = std::variant<ExactTerminal, Unresolved, Ambiguous, NotApplicable>;

struct SchematicContact {
  core::SharedText id;
  core::SharedText page_ref;
  ObservedSourceBinding source;
  std::optional<core::SharedText> body_ref;
  ContactRole role = ContactRole::ComponentPin;
  std::string name;
  std::string hardware_designation;
  ContactTerminalBinding terminal_binding;
  bool operator==(const SchematicContact&) const = default;
};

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

struct HierarchyContactLink {
  core::SharedText parent_contact_ref;
  core::SharedText child_contact_ref;
  bool operator==(const HierarchyContactLink&) const = default;
};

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
  // Defined once in compilation_row_types.cpp: the row is destroyed, copied and moved in many sources.
  CompilationDefinition() = default;
  NORVEX_DECLARE_COPY_MOVE(CompilationDefinition);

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

// ---- The members of the JSON form of each record, in their order (json_rows.hpp)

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
                    field("footprint", &R::footprint), field("parameters", &R::parameters),
                    field("fitted", &R::fitted));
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

// The names of the enumerations.
constexpr const auto& value_names(RowOf<ContactRole>) { return kContactRoleNames; }
constexpr const auto& value_names(RowOf<PlacementPositionMode>) { return kPlacementPositionModeNames; }
constexpr const auto& value_names(RowOf<CoverageArea>) { return kCoverageAreaNames; }

}  // namespace norvex::design::internal::json_output

namespace norvex::design {

using internal::json_output::Ambiguous;
using internal::json_output::AmbiguousEndpoint;
using internal::json_output::AuthoredField;
using internal::json_output::ChildBinding;
using internal::json_output::CompiledDefinition;
using internal::json_output::CompiledSourceKey;
using internal::json_output::DefinitionSource;
using internal::json_output::DesignNetNaming;
using internal::json_output::DesignSource;
using internal::json_output::enum_name;
using internal::json_output::ExactChildTerminal;
using internal::json_output::ExactInstance;
using internal::json_output::ExactNet;
using internal::json_output::GraphComponentOccurrence;
using internal::json_output::InstanceBinding;
using internal::json_output::KnownNamingOrigin;
using internal::json_output::LinkEndpoint;
using internal::json_output::LocalIssue;
using internal::json_output::NamingGap;
using internal::json_output::NamingOriginKind;
using internal::json_output::NetBinding;
using internal::json_output::NetOccurrence;
using internal::json_output::NoPinEndpoint;
using internal::json_output::NotApplicable;
using internal::json_output::ObservedExact;
using internal::json_output::OwnedSourceLocator;
using internal::json_output::PaintBindingsC0;
using internal::json_output::PaintBindingScope;
using internal::json_output::PaintOccurrenceBinding;
using internal::json_output::PersistedUidLocator;
using internal::json_output::PhysicalConnection;
using internal::json_output::PresentEndpoint;
using internal::json_output::QueryIssue;
using internal::json_output::schematic_object_kind_name;
using internal::json_output::SchematicBody;
using internal::json_output::SchematicObjectKind;
using internal::json_output::SchematicSourceKey;
using internal::json_output::SourceBindingStatus;
using internal::json_output::SourceFieldName;
using internal::json_output::SourceOccurrence;
using internal::json_output::SourceOrdinalLocator;
using internal::json_output::StructuralChildNetMember;
using internal::json_output::StructuralInstance;
using internal::json_output::StructuralMember;
using internal::json_output::StructuralNet;
using internal::json_output::StructuralTerminal;
using internal::json_output::SystemConnection;
using internal::json_output::SystemEntry;
using internal::json_output::SystemLink;
using internal::json_output::SystemModule;
using internal::json_output::SystemObjectKind;
using internal::json_output::SystemPin;
using internal::json_output::SystemSource;
using internal::json_output::SystemSourceKey;
using internal::json_output::UnavailableNamingOrigin;
using internal::json_output::Unresolved;
using internal::json_output::UnresolvedEndpoint;

}  // namespace norvex::design
