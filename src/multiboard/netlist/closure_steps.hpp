#pragma once

// Steps that the system net graph, the netlist closure and the composition run over the
// logical graph, the system pins and the prepared boards, each over its input in order,
// skipping what does not qualify.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

using project::ObjectId;

struct PinCoverage {
  ObjectId component;
  std::uint64_t pins_in_set = 0;
  std::uint64_t pins = 0;
};

// For each id that names a component: how many of its pins are in the set, and how many it has.
std::vector<PinCoverage> component_pin_coverage(const mbsdoc::LogicalGraph& graph, std::span<const ObjectId> components,
                                                const std::unordered_set<ObjectId, mbsdoc::ObjectIdHash>& pins);

// The present ends that are not the given id, in end order.
std::vector<ObjectId> other_end_ids(const std::optional<ObjectId>& first, const std::optional<ObjectId>& second,
                                    const ObjectId& given);

// The board project of each module that has a resolved member.
struct ChildProjectRef {
  ObjectId module_id;
  std::string member_path;
  std::optional<std::string> disk_path;
};
std::vector<ChildProjectRef> child_project_refs(std::span<const project::ModuleResolution> resolutions);

// The name of a physical connection: its own designator, else the net names of its ends
// joined by "/".
struct EndNetName {
  std::optional<std::string> name;
  bool derived = false;
  std::optional<std::string> joined_net_names;
  std::uint8_t kind = 0;
  ObjectId connection;
  ObjectId pin_pair;
};
using SystemNetNameOf = std::function<std::optional<std::string>(const ObjectId& object)>;
std::vector<EndNetName> end_net_names(std::span<const mbsdoc::LogicalPhysicalConnection* const> items,
                                      const mbsdoc::LogicalGraph& graph, const SystemNetNameOf& net_name_of);

// The key text of every pin the union-find holds whose set root has a name, with that name.
std::vector<std::pair<std::string, std::string>> endpoint_closure_names(
    std::span<const project::NetGraphPin> pins, project::ObjectIdUnionFind& sets,
    const std::unordered_map<std::size_t, std::string>& root_names);

// The items of a board net that name it: net labels (0), ports (1) and power ports (2).
struct ChildNetItem {
  std::string kind;
  std::string name;
  std::string key;
  std::string second;
};
struct ChildNetIdentifierRow {
  std::uint8_t kind = 0;
  std::string name;
  std::string looked_up;
  std::string second;
};
std::vector<ChildNetIdentifierRow> child_net_identifier_rows(std::span<const ChildNetItem> items,
                                                             const std::unordered_map<std::string, std::string>& names);

}  // namespace norvex::multiboard::netlist
