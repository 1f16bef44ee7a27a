/*
 * Prepares the inputs of the aggregate stages and runs those stages in a fixed order. One function
 * gives every item a role, and another maps points of wires and port segments to net indexes. The
 * last hands both, with the shared compile state and the mutable net list, to four stages in turn.
 * The first error ends the run, and nothing here undoes what the earlier stages did to the nets.
 */
#include "design/local_aggregate/compiler_parts/local_compile.hpp"

#include "design/allocation_site.hpp"
#include "design/local_aggregate/compiler_parts/bus_carrier_order.hpp"
#include "design/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/local_aggregate/compiler_parts/local_aggregates.hpp"
#include "design/local_aggregate/compiler_parts/synthetic_sheet_entries.hpp"
#include "design/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::local_aggregate {

// Role i of the result belongs to item i of the source, so the list is valid only while the items
// keep their order.
DesignResult<std::vector<std::uint8_t>> aggregate_item_roles(const AggregateSource& source) {
  // Gathered once up front because each item is classified against the points of all connectors.
  std::vector<ConnectivityPoint> connector_points;
  if (auto room = reserve_items(connector_points, source.connectors.size(), kLocalAggregatePhase,
                                "aggregate_item_roles");
      !room) {
    return std::unexpected(std::move(room.error()));
  }
  for (const AggregateConnector& connector : source.connectors) connector_points.push_back(connector.point);
  std::vector<std::uint8_t> roles;
  if (auto room = reserve_items(roles, source.items.size(), kLocalAggregatePhase, "aggregate_item_roles"); !room) {
    return std::unexpected(std::move(room.error()));
  }
  const std::int64_t tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);
  for (const AggregateItem& item : source.items) {
    roles.push_back(static_cast<std::uint8_t>(classify_aggregate_item(
        item.name, !item.harness_type.empty(), item.points, source.signal_harnesses, connector_points, tolerance)));
  }
  return roles;
}

DesignResult<RootNets> local_net_index_by_root(std::span<const AggregateLine> wires,
                                               std::span<const std::optional<std::uint64_t>> wire_nets,
                                               std::span<const connectivity::WireSegment> port_segments,
                                               std::span<const std::uint64_t> port_segment_nets) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<RootNets> {
    site.mark("local_net_index_by_root", wires.size());
    RootNets roots;
    // Stops at the end of the shorter list, so a wire without an entry in wire_nets adds nothing.
    // Every point of a wire is entered, bends included, not just its ends.
    for (std::size_t w = 0; w < wires.size() && w < wire_nets.size(); ++w) {
      if (!wire_nets[w]) continue;
      for (const ConnectivityPoint& point : wires[w].points) roots.emplace(point, *wire_nets[w]);
    }
    for (std::size_t s = 0; s < port_segments.size() && s < port_segment_nets.size(); ++s) {
      roots.emplace(port_segments[s].start, port_segment_nets[s]);
      roots.emplace(port_segments[s].end, port_segment_nets[s]);
    }
    return roots;
  });
}

DesignResult<void> compile_local_aggregate_stages(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::span<const std::uint8_t> item_roles,
                                                  const RootNets& root_nets,
                                                  std::span<const local_scalar::PortSegment> port_segments,
                                                  const std::vector<ResolvedHarnessDefinition>& definitions) {
  // root_nets is const and was filled before this call, so nets that a stage appends are not in it
  // for the stages that follow.
  if (auto joined = compile_bus_entry_members(state, nets, item_roles, root_nets, port_segments); !joined) {
    return joined;
  }
  if (auto compiled = compile_local_aggregates(state, nets, item_roles, root_nets, port_segments, definitions);
      !compiled) {
    return compiled;
  }
  if (auto appended = append_synthetic_sheet_entry_wires(state, nets, root_nets); !appended) return appended;
  // Comes last because it works on the whole net list, which the three stages above may still
  // extend.
  return order_bus_carriers(state, nets);
}

}  // namespace norvex::design::local_aggregate
