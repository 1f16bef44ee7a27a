#pragma once

// How the system source of a definition is read back from its held value: every record requires
// all its members and refuses others; bindings and link endpoints are told apart by trying their
// forms in order.

#include "core/json_read/row_reader.hpp"
#include "design/json_input/source_key_readers.hpp"
#include "design/json_output/system_source_types.hpp"

namespace norvex::core::json_read {

namespace system_readers_detail {
template <class In>
bool nullable_text(In& in, std::optional<std::string>& out, ReadContext& ctx) {
  return read_nullable_text(in, out, "NullableText", ctx);
}
}  // namespace system_readers_detail

template <>
struct JsonRow<design::json_output::SystemModule> {
  static constexpr std::string_view kMembers[] = {"source_key", "designator", "instance_binding"};
  static constexpr RowShape shape{"SystemModule", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemModule& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1: return system_readers_detail::nullable_text(in, r.designator, ctx);
      default: return read_value(in, r.instance_binding, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemEntry> {
  static constexpr std::string_view kMembers[] = {"source_key", "owner_source_key", "designator"};
  static constexpr RowShape shape{"SystemEntry", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemEntry& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1: return read_value(in, r.owner_source_key, ctx);
      default: return system_readers_detail::nullable_text(in, r.designator, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemPin> {
  static constexpr std::string_view kMembers[] = {"source_key",    "entry_source_key",       "pin_number",
                                                  "pin_name",      "snapshot_name",          "resolved_snapshot_name",
                                                  "child_binding", "system_net_binding"};
  static constexpr RowShape shape{"SystemPin", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemPin& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1:
        return read_nullable(in, r.entry_source_key, "NullableSystemSourceKey", ctx,
                             [](auto& value, design::json_output::SystemSourceKey& key, ReadContext& c) {
                               return read_value(value, key, c);
                             });
      case 2: return system_readers_detail::nullable_text(in, r.pin_number, ctx);
      case 3: return system_readers_detail::nullable_text(in, r.pin_name, ctx);
      case 4: return system_readers_detail::nullable_text(in, r.snapshot_name, ctx);
      case 5: return system_readers_detail::nullable_text(in, r.resolved_snapshot_name, ctx);
      case 6: return read_value(in, r.child_binding, ctx);
      default: return read_value(in, r.system_net_binding, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemConnection> {
  static constexpr std::string_view kMembers[] = {"source_key", "designator"};
  static constexpr RowShape shape{"SystemConnection", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemConnection& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.source_key, ctx) : system_readers_detail::nullable_text(in, r.designator, ctx);
  }
};

template <>
struct JsonRow<design::json_output::PhysicalConnection> {
  static constexpr std::string_view kMembers[] = {"source_key", "connection_source_key"};
  static constexpr RowShape shape{"PhysicalConnection", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PhysicalConnection& r, ReadContext& ctx) {
    return i == 0 ? read_value(in, r.source_key, ctx) : read_value(in, r.connection_source_key, ctx);
  }
};

template <>
struct JsonRow<design::json_output::PresentEndpoint> {
  static constexpr std::string_view kMembers[] = {"status", "source_key"};
  static constexpr RowShape shape{"PresentEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::PresentEndpoint& r, ReadContext& ctx) {
    return i == 0 ? read_constant_tag(in, "present", ctx) : read_value(in, r.source_key, ctx);
  }
};
template <>
struct JsonRow<design::json_output::NoPinEndpoint> {
  static constexpr std::string_view kMembers[] = {"status"};
  static constexpr RowShape shape{"NoPinEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t, design::json_output::NoPinEndpoint&, ReadContext& ctx) {
    return read_constant_tag(in, "no_pin", ctx);
  }
};
template <>
struct JsonRow<design::json_output::UnresolvedEndpoint> {
  static constexpr std::string_view kMembers[] = {"status", "source_pin_id", "reason"};
  static constexpr RowShape shape{"UnresolvedEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::UnresolvedEndpoint& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "unresolved", ctx);
      case 1:
        return read_nullable(in, r.source_pin_id, "NullableNativePinId", ctx,
                             [](auto& value, std::int32_t& id, ReadContext& c) { return read_i32(value, id, c); });
      default: return read_value(in, r.reason, ctx);
    }
  }
};
template <>
struct JsonRow<design::json_output::AmbiguousEndpoint> {
  static constexpr std::string_view kMembers[] = {"status", "source_pin_id", "reason"};
  static constexpr RowShape shape{"AmbiguousEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::AmbiguousEndpoint& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "ambiguous", ctx);
      case 1: return read_value(in, r.source_pin_id, ctx);
      default: return read_value(in, r.reason, ctx);
    }
  }
};
template <>
struct JsonUntagged<design::json_output::LinkEndpoint> {
  static constexpr std::string_view name = "LinkEndpoint";
};

template <>
struct JsonRow<design::json_output::SystemLink> {
  static constexpr std::string_view kMembers[] = {"source_key",   "physical_connection_source_key", "endpoints",
                                                  "defined_name", "derived_name",                   "system_net_binding"};
  static constexpr RowShape shape{"SystemLink", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemLink& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.source_key, ctx);
      case 1: return read_value(in, r.physical_connection_source_key, ctx);
      case 2: return read_value(in, r.endpoints, ctx);
      case 3: return read_nullable_text(in, r.defined_name, "NullableName", ctx);
      case 4: return read_nullable_text(in, r.derived_name, "NullableName", ctx);
      default: return read_value(in, r.system_net_binding, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemDrawingAssociation> {
  static constexpr std::string_view kMembers[] = {"drawing_source_key", "logical_source_keys", "issues"};
  static constexpr RowShape shape{"SystemDrawingAssociation", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemDrawingAssociation& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.drawing_source_key, ctx);
      case 1: return read_value(in, r.logical_source_keys, ctx);
      default: return read_value(in, r.issues, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::SystemSource> {
  static constexpr std::string_view kMembers[] = {"kind",        "project_path",         "modules", "entries",
                                                  "pins",        "connections",          "physical_connections",
                                                  "links",       "drawing_associations", "issues"};
  static constexpr RowShape shape{"SystemSource", kMembers, optional_members({8})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::SystemSource& s, ReadContext& ctx) {
    switch (i) {
      case 0: return read_constant_tag(in, "system", ctx);
      case 1: return read_value(in, s.project_path, ctx);
      case 2: return read_value(in, s.modules, ctx);
      case 3: return read_value(in, s.entries, ctx);
      case 4: return read_value(in, s.pins, ctx);
      case 5: return read_value(in, s.connections, ctx);
      case 6: return read_value(in, s.physical_connections, ctx);
      case 7: return read_value(in, s.links, ctx);
      case 8: return read_present(in, s.drawing_associations, ctx);
      default: return read_value(in, s.issues, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
