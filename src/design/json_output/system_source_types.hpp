#pragma once

// The source of a definition that comes from a multi-board system: its modules, entries, pins,
// connections, physical connections, links with their endpoints, drawing associations and issues,
// every object named by its system source key.
// The types alone, for the stages that build and read them; system_source.hpp writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "design/json_output/source_key_types.hpp"

namespace norvex::design::json_output {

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
  bool operator==(const SystemSource&) const = default;
};

}  // namespace norvex::design::json_output
