#pragma once

// How the source keys, locators, statuses, bindings, issue ends and graph source identities are
// read back: each row names its members once; the engine of core/json_read gives both forms and
// every failure text.

#include "core/json_read/row_reader.hpp"
#include "design/json_output/source_key_types.hpp"

namespace norvex::core::json_read {

template <>
struct JsonEnum<design::json_output::SchematicObjectKind> {
  static constexpr std::span<const std::string_view> names = design::json_output::kSchematicObjectKindNames;
};
template <>
struct JsonEnum<design::json_output::SystemObjectKind> {
  static constexpr std::span<const std::string_view> names = design::json_output::kSystemObjectKindNames;
};
template <>
struct JsonEnum<design::json_output::SourceBindingStatus> {
  static constexpr std::span<const std::string_view> names = design::json_output::kSourceBindingStatusNames;
};

template <>
struct JsonRow<design::json_output::PersistedUidLocator> {
  static constexpr std::string_view kMembers[] = {"kind", "owner_source_key", "record_kind", "unique_id"};
  static constexpr RowShape shape{"PersistedUidLocator", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PersistedUidLocator& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "persisted_uid", ctx);
      case 1: return read_nullable_text(in, row.owner_source_key, "NullableSourceKey", ctx);
      case 2: return read_value(in, row.record_kind, ctx);
      default: return read_value(in, row.unique_id, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SourceOrdinalLocator> {
  static constexpr std::string_view kMembers[] = {"kind", "owner_source_key", "record_kind", "source_ordinal"};
  static constexpr RowShape shape{"SourceOrdinalLocator", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SourceOrdinalLocator& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "source_ordinal", ctx);
      case 1: return read_nullable_text(in, row.owner_source_key, "NullableSourceKey", ctx);
      case 2: return read_value(in, row.record_kind, ctx);
      default: return read_value(in, row.source_ordinal, ctx);
    }
  }
};

template <>
struct JsonUntagged<design::json_output::OwnedSourceLocator> {
  static constexpr std::string_view name = "OwnedSourceLocator";
};

template <>
struct JsonRow<design::json_output::SchematicSourceKey> {
  static constexpr std::string_view kMembers[] = {"kind", "document_path", "locator"};
  static constexpr RowShape shape{"SchematicSourceKey", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SchematicSourceKey& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "schematic", ctx);
      case 1: return read_value(in, row.document_path, ctx);
      default: return read_value(in, row.locator, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemSourceKey> {
  static constexpr std::string_view kMembers[] = {"kind", "document_path", "object_kind", "owner_path"};
  static constexpr RowShape shape{"SystemSourceKey", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemSourceKey& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "system", ctx);
      case 1: return read_value(in, row.document_path, ctx);
      case 2: return read_value(in, row.object_kind, ctx);
      default: return read_value(in, row.owner_path, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemDrawingSourceKey> {
  static constexpr std::string_view kMembers[] = {"kind", "document_path", "page_member", "item_id"};
  static constexpr RowShape shape{"SystemDrawingSourceKey", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemDrawingSourceKey& row, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "system_drawing", ctx);
      case 1: return read_value(in, row.document_path, ctx);
      case 2: return read_value(in, row.page_member, ctx);
      default: return read_value(in, row.item_id, ctx);
    }
  }
};

template <>
struct JsonUntagged<design::json_output::CompiledSourceKey> {
  static constexpr std::string_view name = "CompiledSourceKey";
};

// {"status", "reason"} with the status's one text.
template <class Status>
struct StatusReasonRow {
  static constexpr std::string_view kMembers[] = {"status", "reason"};
  template <class In>
  static bool member(In& in, std::size_t i, Status& row, std::string_view status, ReadContext& ctx) {
    if (i == 0) return read_constant_tag(in, status, ctx);
    return read_value(in, row.reason, ctx);
  }
};

template <>
struct JsonRow<design::json_output::Unresolved> : StatusReasonRow<design::json_output::Unresolved> {
  static constexpr RowShape shape{"Unresolved", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::Unresolved& row, ReadContext& ctx) {
    return StatusReasonRow::member(in, i, row, "unresolved", ctx);
  }
};
template <>
struct JsonRow<design::json_output::Ambiguous> : StatusReasonRow<design::json_output::Ambiguous> {
  static constexpr RowShape shape{"Ambiguous", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::Ambiguous& row, ReadContext& ctx) {
    return StatusReasonRow::member(in, i, row, "ambiguous", ctx);
  }
};
template <>
struct JsonRow<design::json_output::NotApplicable> : StatusReasonRow<design::json_output::NotApplicable> {
  static constexpr RowShape shape{"NotApplicable", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::NotApplicable& row, ReadContext& ctx) {
    return StatusReasonRow::member(in, i, row, "not_applicable", ctx);
  }
};

template <>
struct JsonRow<design::json_output::ExactInstance> {
  static constexpr std::string_view kMembers[] = {"status", "instance_ref"};
  static constexpr RowShape shape{"ExactInstance", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::ExactInstance& row, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "exact", ctx) : read_value(in, row.instance_ref, ctx);
  }
};
template <>
struct JsonRow<design::json_output::ExactNet> {
  static constexpr std::string_view kMembers[] = {"status", "net_ref"};
  static constexpr RowShape shape{"ExactNet", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::ExactNet& row, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "exact", ctx) : read_value(in, row.net_ref, ctx);
  }
};
template <>
struct JsonRow<design::json_output::ChildTerminalTarget> {
  static constexpr std::string_view kMembers[] = {"instance_path", "terminal_ref"};
  static constexpr RowShape shape{"ChildTerminalTarget", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::ChildTerminalTarget& row, ReadContext& ctx) {
    return i == 0 ? read_value(in, row.instance_path, ctx) : read_value(in, row.terminal_ref, ctx);
  }
};
template <>
struct JsonRow<design::json_output::ExactChildTerminal> {
  static constexpr std::string_view kMembers[] = {"status", "target"};
  static constexpr RowShape shape{"ExactChildTerminal", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::ExactChildTerminal& row, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "exact", ctx) : read_value(in, row.target, ctx);
  }
};

template <>
struct JsonUntagged<design::json_output::InstanceBinding> {
  static constexpr std::string_view name = "InstanceBinding";
};
template <>
struct JsonUntagged<design::json_output::NetBinding> {
  static constexpr std::string_view name = "NetBinding";
};
template <>
struct JsonUntagged<design::json_output::ChildBinding> {
  static constexpr std::string_view name = "ChildBinding";
};

template <>
struct JsonRow<design::json_output::SourceOccurrence> {
  static constexpr std::string_view kMembers[] = {"instance_path", "source_key"};
  static constexpr RowShape shape{"SourceOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SourceOccurrence& row, ReadContext& ctx) {
    return i == 0 ? read_value(in, row.instance_path, ctx) : read_value(in, row.source_key, ctx);
  }
};
template <>
struct JsonRow<design::json_output::NetOccurrence> {
  static constexpr std::string_view kMembers[] = {"instance_path", "net_ref"};
  static constexpr RowShape shape{"NetOccurrence", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::NetOccurrence& row, ReadContext& ctx) {
    return i == 0 ? read_value(in, row.instance_path, ctx) : read_value(in, row.net_ref, ctx);
  }
};

// Issues: a local one and a query issue.
template <>
struct JsonRow<design::json_output::LocalIssue> {
  static constexpr std::string_view kMembers[] = {"source_key", "reason"};
  static constexpr RowShape shape{"LocalIssue", kMembers, optional_members({0})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::LocalIssue& r, ReadContext& ctx) {
    return i == 0 ? read_present(in, r.source_key, ctx) : read_value(in, r.reason, ctx);
  }
};

template <>
struct JsonRow<design::json_output::QueryIssue> {
  static constexpr std::string_view kMembers[] = {"source", "target", "page_ref", "reason"};
  static constexpr RowShape shape{"QueryIssue", kMembers, optional_members({0, 1, 2})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::QueryIssue& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_present(in, r.source, ctx);
      case 1: return read_present(in, r.target, ctx);
      case 2: return read_present(in, r.page_ref, ctx);
      default: return read_value(in, r.reason, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design::json_input {

using core::json_read::JsonReadError;
using core::json_read::ReadContext;

// A graph row's source identity: an object whose member values are taken whole and read as the
// first form that accepts them (a text, an integer within 64 signed bits, any other number, a
// boolean, an array of JSON values); a name given twice keeps the later value. Anything but an
// object is refused against "a map"; a member that is null or an object matches no form.
bool read_graph_source_identity(core::JsonTextReader& in, json_output::GraphSourceIdentity& out, ReadContext& ctx);
bool read_graph_source_identity(core::JsonTapeValue in, json_output::GraphSourceIdentity& out, ReadContext& ctx);

}  // namespace norvex::design::json_input
