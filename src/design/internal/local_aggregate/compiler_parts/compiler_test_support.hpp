/*
 * Builds small aggregate sheets from short calls and turns them into a compile state ready for a
 * stage. The free functions fill in items, lines, endpoints and nets, and a `Sheet` gathers them
 * and keeps each wire beside its net. A test fills the sheet first and asks for the state
 * afterwards, since the state takes in the nets as they stand then. The state points into the
 * sheet, so the sheet must outlive it and stay where it is.
 */
#pragma once

// Sheets built by hand for the tests of the bus and harness compile: the aggregate source, the
// scalar nets with the wires they carry, and a state over them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::internal::local_aggregate::testing {

inline ConnectivityPoint pt(std::int64_t x, std::int64_t y) { return {x, y, 0, 0}; }

inline AggregateItem item(AggregateItemKind kind, std::string name, std::vector<ConnectivityPoint> points,
                          std::string element_id = "", std::string occurrence = "", std::string harness_type = "") {
  AggregateItem row;
  row.kind = kind;
  row.name = std::move(name);
  row.points = std::move(points);
  row.element_id = std::move(element_id);
  row.source_occurrence_id = std::move(occurrence);
  row.harness_type = std::move(harness_type);
  return row;
}
inline AggregateItem label(std::string name, ConnectivityPoint at, std::string element_id = "",
                           std::string occurrence = "") {
  return item(AggregateItemKind::NetLabel, std::move(name), {at}, std::move(element_id), std::move(occurrence));
}

inline AggregateLine line(std::vector<ConnectivityPoint> points, std::optional<std::string> uid = std::nullopt) {
  return {std::move(points), std::move(uid)};
}

inline LocalEndpoint endpoint(std::string role, std::string name, std::string element_id = "",
                              std::string object_id = "") {
  LocalEndpoint e;
  // The element id identifies the endpoint when there is one, else its name: role "port" and name
  // "A" give "port:A", and with element id "7" they give "port:7". Made before `role` and `name`
  // are moved from.
  e.endpoint_id = role + ":" + (element_id.empty() ? name : element_id);
  e.endpoint_role = std::move(role);
  e.endpoint_name = std::move(name);
  e.endpoint_element_id = std::move(element_id);
  e.endpoint_object_id = std::move(object_id);
  e.place() = {{local_scalar::kNoPosition, 0, 0}, {local_scalar::kNoPosition, 0, 0}};
  return e;
}

inline LocalNet net(std::string name, std::vector<LocalEndpoint> endpoints = {}, std::vector<std::string> wires = {}) {
  LocalNet n;
  n.name = std::move(name);
  // Reads `n.name`, as the parameter has already been moved from.
  n.identity = "scalar-" + n.name;
  n.endpoints = std::move(endpoints);
  // One item per endpoint at the same position, which `resolve_connected_scalar_anchor` requires.
  n.net_items.resize(n.endpoints.size());
  n.wire_uids = std::move(wires);
  return n;
}

// A sheet: its source, its scalar nets and the net of each wire.
struct Sheet {
  AggregateSource source;
  std::vector<LocalNet> nets;
  // Entry i is the net of `source.wires[i]`, or nothing for a wire without one; add wires through
  // `wire` so that the two lists stay the same length.
  std::vector<std::optional<std::uint64_t>> wire_nets;
  // Copied into the state when it is made, so a test lowers a ceiling before it calls `state`.
  project::DesignLimits limits;

  void wire(std::string uid, std::vector<ConnectivityPoint> points, std::optional<std::uint64_t> net = std::nullopt) {
    source.wires.push_back(line(std::move(points), std::move(uid)));
    wire_nets.push_back(net);
  }

  AggregateCompileState state(bool power_ports_first = false) {
    AggregateCompileState s(limits);
    s.source = &source;
    s.tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);
    s.power_port_names_take_priority = power_ports_first;
    // Nets put straight into `nets` after this are not in the state's index; later ones go through
    // `push_net`.
    const auto begun = s.begin(nets);
    // A refused start fails the test but does not stop it; the state is still returned.
    EXPECT_TRUE(begun) << begun.error().structured();
    return s;
  }
  std::vector<std::uint8_t> roles() const { return aggregate_item_roles(source).value(); }
  RootNets root_nets() const { return local_net_index_by_root(source.wires, wire_nets).value(); }

  // The position of the net named `name`, if there is one.
  std::optional<std::size_t> find(std::string_view name) const {
    // The first of several nets with one name is the one found.
    for (std::size_t i = 0; i < nets.size(); ++i) {
      if (nets[i].name == name) return i;
    }
    return std::nullopt;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const LocalNet& n : nets) out.push_back(n.name);
    return out;
  }
};

inline std::vector<std::string> endpoint_ids(const LocalNet& net) {
  std::vector<std::string> ids;
  for (const LocalEndpoint& e : net.endpoints) ids.push_back(e.endpoint_id);
  return ids;
}
inline std::vector<std::string> endpoint_roles(const LocalNet& net) {
  std::vector<std::string> roles;
  // Role and name with a space between, such as "port A", so one comparison covers both and the
  // endpoint order.
  for (const LocalEndpoint& e : net.endpoints) roles.push_back(e.endpoint_role + " " + e.endpoint_name);
  return roles;
}

}  // namespace norvex::design::internal::local_aggregate::testing
