/*
 * Sorts the items of a sheet into aggregate classes, builds the lookup from wire points to nets,
 * and runs the stages of the aggregate compile one after another. A class comes from the item's
 * name or harness type first, and from geometry only while the item is still scalar. The roles are
 * matched to items by position and go to the bus entry and harness stages, while the point lookup
 * also serves the synthetic sheet entries. The stages work on the same state and nets, so their
 * order matters, and the first error ends the run.
 */
#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carrier_order.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_aggregates.hpp"
#include "design/internal/local_aggregate/compiler_parts/synthetic_sheet_entries.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "platform/forward_error.hpp"

#include <map>

namespace norvex::design::internal::local_aggregate {

DesignResult<std::vector<std::uint8_t>> aggregate_item_roles(const AggregateSource& source) {
  // The harness lines and connector points near each contact point are looked up, so that the
  // roles cost a lookup per item instead of a test against every line of the sheet; the tests
  // made are those of classify_aggregate_item.
  auto lines = PolylineIndex::build(source.signal_harnesses, kLocalAggregatePhase);
  if (!lines) return platform::forward_error(lines);
  const std::int64_t tolerance = local_scalar::sheet_tolerance(source.sheet_unit_class);
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::uint64_t>> connectors_by_cell;
  // The division floors instead of truncating, so that cells keep one width on both sides of zero:
  // 250000 falls in cell 2, 99999 in cell 0, and -1 in cell -1 because its remainder is negative.
  // Plain division would put -1 in cell 0 as well and make that cell twice as wide.
  const auto cell = [](__int128 composed) {
    __int128 c = composed / 100000;
    if (composed % 100000 < 0) --c;
    return static_cast<std::int64_t>(c);
  };
  auto placed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("aggregate_item_roles", source.connectors.size());
    for (std::uint64_t c = 0; c < source.connectors.size(); ++c) {
      const ConnectivityPoint& p = source.connectors[c].point;
      // Connectors that share a cell are kept together by index, so that their exact points can be
      // tested later.
      connectors_by_cell[{cell(netlist::composed_x(p)), cell(netlist::composed_y(p))}].push_back(c);
    }
    return {};
  });
  if (!placed) return platform::forward_error(placed);
  std::vector<std::uint8_t> roles;
  if (auto room = reserve_items(roles, source.items.size(), kLocalAggregatePhase, "aggregate_item_roles"); !room) {
    return platform::forward_error(room);
  }
  // A sheet without signal harnesses or connectors has nothing for an item to touch, and a look
  // into an empty index neither charges nor allocates, so such a sheet makes no look.
  const bool any_harness = !source.signal_harnesses.empty();
  const bool any_connector = !source.connectors.empty();
  for (const AggregateItem& item : source.items) {
    AggregateClass role = AggregateClass::Scalar;
    if (item.name.find("..") != std::string::npos) {
      role = AggregateClass::Bus;
    } else if (!item.harness_type.empty()) {
      role = AggregateClass::Harness;
    }
    // Only the first two points count as contacts. An item without points skips both geometric
    // looks and keeps the role its name or harness type gave it.
    const std::size_t contacts = std::min<std::size_t>(item.points.size(), 2);
    for (std::size_t k = 0; k < contacts && role == AggregateClass::Scalar && any_harness; ++k) {
      auto near = lines->lines_near_point(item.points[k], tolerance);
      if (!near) return platform::forward_error(near);
      // The index only proposes lines close by; the touch test decides, and the first line touched
      // settles the role.
      for (const std::uint32_t line : *near) {
        if (point_touches_polyline(item.points[k], source.signal_harnesses[line].points, tolerance)) {
          role = AggregateClass::Harness;
          break;
        }
      }
    }
    for (std::size_t k = 0; k < contacts && role == AggregateClass::Scalar && tolerance >= 0 && any_connector; ++k) {
      const ConnectivityPoint& p = item.points[k];
      const std::int64_t cx = cell(netlist::composed_x(p));
      const std::int64_t cy = cell(netlist::composed_y(p));
      // A connector within the tolerance may lie across a cell border, so the eight neighbouring
      // cells are searched too. A point at x 99999 is in cell 0 and a connector at 100001 in cell
      // 1, which is found at dx = 1. This is complete as long as the tolerance is no wider than
      // one cell.
      for (std::int64_t dx = -1; dx <= 1 && role == AggregateClass::Scalar; ++dx) {
        for (std::int64_t dy = -1; dy <= 1 && role == AggregateClass::Scalar; ++dy) {
          const auto found = connectors_by_cell.find({cx + dx, cy + dy});
          if (found == connectors_by_cell.end()) continue;
          for (const std::uint64_t c : found->second) {
            if (netlist::within_tolerance(p, source.connectors[c].point, tolerance)) role = AggregateClass::Harness;
          }
        }
      }
    }
    // One role is pushed per item, whatever the class, so roles[i] belongs to source.items[i].
    roles.push_back(static_cast<std::uint8_t>(role));
  }
  return roles;
}

DesignResult<RootNets> local_net_index_by_root(std::span<const AggregateLine> wires,
                                               std::span<const std::optional<std::uint64_t>> wire_nets,
                                               std::span<const connectivity::WireSegment> port_segments,
                                               std::span<const std::uint64_t> port_segment_nets) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<RootNets> {
    site.mark("local_net_index_by_root", wires.size());
    // The entries are counted before they are made, so that the vector is allocated once: two per
    // port segment and one per point of a wire that has a net. Two such wires of 3 and 2 points
    // and one port segment give 2 + 3 + 2 = 7. Where paired spans differ in length, the rows
    // beyond the shorter one are left out, here and in the loops below.
    std::size_t points = 2 * std::min(port_segments.size(), port_segment_nets.size());
    for (std::size_t w = 0; w < wires.size() && w < wire_nets.size(); ++w) {
      if (wire_nets[w]) points += wires[w].points.size();
    }
    std::vector<RootNets::Entry> entries;
    entries.reserve(points);
    for (std::size_t w = 0; w < wires.size() && w < wire_nets.size(); ++w) {
      if (!wire_nets[w]) continue;
      // A point shared by two wires is entered once for each of them, so the list may hold the
      // same point more than once.
      for (const ConnectivityPoint& point : wires[w].points) entries.emplace_back(point, *wire_nets[w]);
    }
    for (std::size_t s = 0; s < port_segments.size() && s < port_segment_nets.size(); ++s) {
      entries.emplace_back(port_segments[s].start, port_segment_nets[s]);
      entries.emplace_back(port_segments[s].end, port_segment_nets[s]);
    }
    return RootNets(std::move(entries));
  });
}

DesignResult<void> compile_local_aggregate_stages(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::span<const std::uint8_t> item_roles,
                                                  const RootNets& root_nets,
                                                  std::span<const local_scalar::PortSegment> port_segments,
                                                  const std::vector<ResolvedHarnessDefinition>& definitions) {
  if (auto joined = compile_bus_entry_members(state, nets, item_roles, root_nets, port_segments); !joined) {
    return joined;
  }
  // The result is held instead of tested at once, so that the wire index is released whether the
  // harness stage succeeded or failed.
  auto compiled = compile_local_aggregates(state, nets, item_roles, root_nets, port_segments, definitions);
  // The two stages that index the wires with the ports are done with it.
  state.wire_port_index.reset();
  if (!compiled) return compiled;
  if (auto appended = append_synthetic_sheet_entry_wires(state, nets, root_nets); !appended) return appended;
  // The order is made last, when the synthetic wires have been appended, so that it works on the
  // full list of nets.
  return order_bus_carriers(state, nets);
}

}  // namespace norvex::design::internal::local_aggregate
