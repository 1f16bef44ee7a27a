#pragma once

// The records of a system rename template as read back: each system net with its names, the
// connections that carry it (each with its signals and their endpoints) and the board nets it
// joins, each board net with its connector pins and the naming objects that carry its name. The
// template is read whole, so a fault in any record refuses it. Members that are text or null must
// be present; null is their only way to say there is no value. Each record is described once:
// the template's writer and its reader, and the inspection's writer, walk the same members.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read/described_rows.hpp"
#include "core/json_rows/row_fields.hpp"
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

// ---- The members of each record in their JSON order

using core::json_rows::RowOf;

constexpr const auto& value_names(RowOf<InspectionBinding>) { return kInspectionBindingNames; }
constexpr const auto& value_names(RowOf<SignalNameOrigin>) { return kSignalNameOriginNames; }

constexpr auto describe(RowOf<InspectionEndpoint>) {
  using R = InspectionEndpoint;
  using namespace core::json_rows;
  return row_fields("InspectionEndpoint", null_or_kind("module", &R::module), null_or_kind("board", &R::board),
                    null_or_kind("connector", &R::connector), null_or_kind("port", &R::port),
                    null_or_kind("pin", &R::pin), null_or_kind("pin_name", &R::pin_name),
                    null_or_kind("board_net", &R::board_net), field("binding", &R::binding),
                    null_or_kind("reason", &R::reason));
}

constexpr auto describe(RowOf<InspectionSignal>) {
  using R = InspectionSignal;
  using namespace core::json_rows;
  return row_fields("InspectionSignal", field("kind", &R::kind), null_or_kind("name", &R::name),
                    field("name_origin", &R::name_origin), field("endpoints", &R::endpoints));
}

constexpr auto describe(RowOf<InspectionConnection>) {
  using R = InspectionConnection;
  using namespace core::json_rows;
  return row_fields("InspectionConnection", null_or_kind("designator", &R::designator), field("kind", &R::kind),
                    field("signals", &R::signals));
}

// The new value is the template's one editable member of a naming object.
constexpr auto describe(RowOf<RenameTemplateObject>) {
  using R = RenameTemplateObject;
  using namespace core::json_rows;
  return row_fields("RenameTemplateObject", field("sheet", &R::sheet), field("kind", &R::kind),
                    field("field", &R::field), field("value", &R::value), null_or_kind("object_uid", &R::object_uid),
                    null_or_kind("owner_uid", &R::owner_uid), field("review", &R::review),
                    editable(field("new_value", &R::new_value)));
}

// The new net name is the template's one editable member of a board net.
constexpr auto describe(RowOf<RenameTemplateBoardNet>) {
  using R = RenameTemplateBoardNet;
  using namespace core::json_rows;
  return row_fields("RenameTemplateBoardNet", field("instance_id", &R::instance_id), null_or_kind("module", &R::module),
                    field("board", &R::board), field("project", &R::project), field("net_id", &R::net_id),
                    field("net_name", &R::net_name), field("aliases", &R::aliases),
                    field("auto_named", &R::auto_named), field("review", &R::review),
                    field("connector_pins", &R::connector_pins), editable(field("new_netname", &R::new_netname)),
                    field("naming_objects", &R::naming_objects));
}

constexpr auto describe(RowOf<RenameTemplateSystemNet>) {
  using R = RenameTemplateSystemNet;
  using namespace core::json_rows;
  return row_fields("RenameTemplateSystemNet", field("system_net_id", &R::system_net_id), field("names", &R::names),
                    field("connections", &R::connections), field("board_nets", &R::board_nets));
}

constexpr auto describe(RowOf<SystemRenameTemplate>) {
  using R = SystemRenameTemplate;
  using namespace core::json_rows;
  return row_fields("SystemRenameTemplateA0", checked("project", &R::project, refuse_empty_text),
                    field("complete", &R::complete), field("unresolved_endpoints", &R::unresolved_endpoints),
                    field("unresolved_connections", &R::unresolved_connections), field("issues", &R::issues),
                    constant("schema", kSystemRenameTemplateA0Schema), field("system_nets", &R::system_nets));
}

}  // namespace norvex::review_documents
