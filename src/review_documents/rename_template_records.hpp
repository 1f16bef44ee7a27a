#pragma once

// The records of a system rename template as read back: each system net with its names, the
// connections that carry it (each with its signals and their endpoints) and the board nets it
// joins, each board net with its connector pins and the naming objects that carry its name. The
// template is read whole, so a fault in any record refuses it. Members that are text or null must
// be present; null is their only way to say there is no value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read/row_reader.hpp"
#include "review_documents/review_words.hpp"

namespace norvex::review_documents {

// How an endpoint row of a system-net inspection is bound.
enum class InspectionBinding : std::uint8_t { Exact, Unresolved, NotApplicable };
using EndpointBinding = InspectionBinding;
inline constexpr std::string_view kInspectionBindingNames[] = {"exact", "unresolved", "not_applicable"};

// Whether an inspection signal's name was defined as such or derived from other facts.
enum class SignalNameOrigin : std::uint8_t { Defined, Derived };
inline constexpr std::string_view kSignalNameOriginNames[] = {"defined", "derived"};

struct InspectionEndpoint {
  std::optional<std::string> module;
  std::optional<std::string> board;
  std::optional<std::string> connector;
  std::optional<std::string> port;
  std::optional<std::string> pin;
  std::optional<std::string> pin_name;
  std::optional<std::string> board_net;
  InspectionBinding binding = InspectionBinding::Exact;
  std::optional<std::string> reason;
  bool operator==(const InspectionEndpoint&) const = default;
};

struct InspectionSignal {
  std::string kind;
  std::optional<std::string> name;
  SignalNameOrigin name_origin = SignalNameOrigin::Defined;
  std::vector<InspectionEndpoint> endpoints;
  bool operator==(const InspectionSignal&) const = default;
};

struct InspectionConnection {
  std::optional<std::string> designator;
  std::string kind;
  std::vector<InspectionSignal> signals;
  bool operator==(const InspectionConnection&) const = default;
};

struct RenameTemplateObject {
  std::string sheet;
  std::string kind;
  std::string field;
  std::string value;
  std::optional<std::string> object_uid;
  std::optional<std::string> owner_uid;
  std::vector<std::string> review;
  std::string new_value;
  bool operator==(const RenameTemplateObject&) const = default;
};

struct RenameTemplateBoardNet {
  std::string instance_id;
  std::optional<std::string> module;
  std::string board;
  std::string project;
  std::string net_id;
  std::string net_name;
  std::vector<std::string> aliases;
  bool auto_named = false;
  std::vector<std::string> review;
  std::vector<InspectionEndpoint> connector_pins;
  std::string new_netname;
  std::vector<RenameTemplateObject> naming_objects;
  bool operator==(const RenameTemplateBoardNet&) const = default;
};

struct RenameTemplateSystemNet {
  std::string system_net_id;
  std::vector<std::string> names;
  std::vector<InspectionConnection> connections;
  std::vector<RenameTemplateBoardNet> board_nets;
  bool operator==(const RenameTemplateSystemNet&) const = default;
};

// The whole template: the multi-board project it was taken from (never empty), the
// inspection's completeness, what it could not resolve, its issues, the schema word and the
// system nets.
struct SystemRenameTemplate {
  std::string project;
  bool complete = false;
  std::vector<InspectionEndpoint> unresolved_endpoints;
  std::vector<InspectionConnection> unresolved_connections;
  std::vector<std::string> issues;
  std::vector<RenameTemplateSystemNet> system_nets;
  bool operator==(const SystemRenameTemplate&) const = default;
};

}  // namespace norvex::review_documents

namespace norvex::core::json_read {

template <>
struct JsonEnum<rd::InspectionBinding> {
  static constexpr std::span<const std::string_view> names = rd::kInspectionBindingNames;
};
template <>
struct JsonEnum<rd::SignalNameOrigin> {
  static constexpr std::span<const std::string_view> names = rd::kSignalNameOriginNames;
};

template <>
struct JsonRow<rd::InspectionEndpoint> {
  static constexpr std::string_view kMembers[] = {"module",   "board",     "connector", "port",  "pin",
                                                  "pin_name", "board_net", "binding",   "reason"};
  static constexpr RowShape shape{"InspectionEndpoint", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::InspectionEndpoint& r, ReadContext& ctx) {
    switch (i) {
      case 0: return rd::read_text_or_null(in, r.module, ctx);
      case 1: return rd::read_text_or_null(in, r.board, ctx);
      case 2: return rd::read_text_or_null(in, r.connector, ctx);
      case 3: return rd::read_text_or_null(in, r.port, ctx);
      case 4: return rd::read_text_or_null(in, r.pin, ctx);
      case 5: return rd::read_text_or_null(in, r.pin_name, ctx);
      case 6: return rd::read_text_or_null(in, r.board_net, ctx);
      case 7: return read_value(in, r.binding, ctx);
      default: return rd::read_text_or_null(in, r.reason, ctx);
    }
  }
};

template <>
struct JsonRow<rd::InspectionSignal> {
  static constexpr std::string_view kMembers[] = {"kind", "name", "name_origin", "endpoints"};
  static constexpr RowShape shape{"InspectionSignal", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::InspectionSignal& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.kind, ctx);
      case 1: return rd::read_text_or_null(in, r.name, ctx);
      case 2: return read_value(in, r.name_origin, ctx);
      default: return read_value(in, r.endpoints, ctx);
    }
  }
};

template <>
struct JsonRow<rd::InspectionConnection> {
  static constexpr std::string_view kMembers[] = {"designator", "kind", "signals"};
  static constexpr RowShape shape{"InspectionConnection", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::InspectionConnection& r, ReadContext& ctx) {
    switch (i) {
      case 0: return rd::read_text_or_null(in, r.designator, ctx);
      case 1: return read_value(in, r.kind, ctx);
      default: return read_value(in, r.signals, ctx);
    }
  }
};

template <>
struct JsonRow<rd::RenameTemplateObject> {
  static constexpr std::string_view kMembers[] = {"sheet",     "kind",   "field", "value", "object_uid", "owner_uid",
                                                  "review",    "new_value"};
  static constexpr RowShape shape{"RenameTemplateObject", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::RenameTemplateObject& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.sheet, ctx);
      case 1: return read_value(in, r.kind, ctx);
      case 2: return read_value(in, r.field, ctx);
      case 3: return read_value(in, r.value, ctx);
      case 4: return rd::read_text_or_null(in, r.object_uid, ctx);
      case 5: return rd::read_text_or_null(in, r.owner_uid, ctx);
      case 6: return read_value(in, r.review, ctx);
      default: return read_value(in, r.new_value, ctx);
    }
  }
};

template <>
struct JsonRow<rd::RenameTemplateBoardNet> {
  static constexpr std::string_view kMembers[] = {"instance_id", "module",         "board",      "project",
                                                  "net_id",      "net_name",       "aliases",    "auto_named",
                                                  "review",      "connector_pins", "new_netname", "naming_objects"};
  static constexpr RowShape shape{"RenameTemplateBoardNet", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::RenameTemplateBoardNet& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.instance_id, ctx);
      case 1: return rd::read_text_or_null(in, r.module, ctx);
      case 2: return read_value(in, r.board, ctx);
      case 3: return read_value(in, r.project, ctx);
      case 4: return read_value(in, r.net_id, ctx);
      case 5: return read_value(in, r.net_name, ctx);
      case 6: return read_value(in, r.aliases, ctx);
      case 7: return read_value(in, r.auto_named, ctx);
      case 8: return read_value(in, r.review, ctx);
      case 9: return read_value(in, r.connector_pins, ctx);
      case 10: return read_value(in, r.new_netname, ctx);
      default: return read_value(in, r.naming_objects, ctx);
    }
  }
};

template <>
struct JsonRow<rd::RenameTemplateSystemNet> {
  static constexpr std::string_view kMembers[] = {"system_net_id", "names", "connections", "board_nets"};
  static constexpr RowShape shape{"RenameTemplateSystemNet", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::RenameTemplateSystemNet& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.system_net_id, ctx);
      case 1: return read_value(in, r.names, ctx);
      case 2: return read_value(in, r.connections, ctx);
      default: return read_value(in, r.board_nets, ctx);
    }
  }
};

template <>
struct JsonRow<rd::SystemRenameTemplate> {
  static constexpr std::string_view kMembers[] = {"project", "complete", "unresolved_endpoints", "unresolved_connections",
                                                  "issues",  "schema",   "system_nets"};
  static constexpr RowShape shape{"SystemRenameTemplateA0", kMembers};
  template <class In>
  static bool member(In& in, std::size_t i, rd::SystemRenameTemplate& r, ReadContext& ctx) {
    switch (i) {
      case 0: return rd::deserialize_nonempty_string(in, r.project, ctx);
      case 1: return read_value(in, r.complete, ctx);
      case 2: return read_value(in, r.unresolved_endpoints, ctx);
      case 3: return read_value(in, r.unresolved_connections, ctx);
      case 4: return read_value(in, r.issues, ctx);
      case 5: return rd::read_schema<rd::SystemRenameTemplateA0Schema>(in, ctx);
      default: return read_value(in, r.system_nets, ctx);
    }
  }
};

}  // namespace norvex::core::json_read
