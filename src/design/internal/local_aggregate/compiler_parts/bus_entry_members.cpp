/*
 * Builds connectivity indexes over a sheet's bus lines and wires, then uses them to tie nets to
 * the buses they enter. The bus index is made afresh for each compile, while the wire index, which
 * also holds the port segments, is kept in the compile state and handed out again while its ports
 * still match. Carriers are compiled first, because the pass over the bus entries looks up their
 * result by bus root. Each entry is then followed from its bus end to its wire end, to the wire's
 * root, and from there to a net. Errors are forwarded at once, whereas an entry that does not lead
 * to a net is passed over.
 */
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_members.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<std::vector<connectivity::ConnectivityWire>> connectivity_wires(std::span<const AggregateLine> lines,
                                                                             std::string_view resource) {
  return with_allocation_site(kLocalAggregatePhase,
                              [&](AllocationSite& site) -> DesignResult<std::vector<connectivity::ConnectivityWire>> {
                                // Marked before the reserve, so that an allocation failing below
                                // is reported under this resource and count.
                                site.mark(resource, lines.size());
                                std::vector<connectivity::ConnectivityWire> wires;
                                wires.reserve(lines.size());
                                for (const AggregateLine& line : lines) wires.push_back({line.points, line.uid});
                                return wires;
                              });
}

DesignResult<std::vector<connectivity::WireSegment>> port_segment_geometry(
    std::span<const local_scalar::PortSegment> port_segments, std::string_view resource) {
  std::vector<connectivity::WireSegment> segments;
  if (auto room = reserve_items(segments, port_segments.size(), kLocalAggregatePhase, resource); !room) {
    return platform::forward_error(room);
  }
  for (const local_scalar::PortSegment& port : port_segments) segments.push_back(port.segment);
  return segments;
}

DesignResult<std::span<const connectivity::ConnectivityWire>> AggregateCompileState::wire_lines(
    std::string_view resource) {
  // The lines are converted on the first call only, so a later call's resource name goes unused.
  // The returned span views storage owned by the state and holds only while made_wire_lines is
  // left alone.
  if (!made_wire_lines) {
    auto lines = connectivity_wires(source->wires, resource);
    if (!lines) return platform::forward_error(lines);
    made_wire_lines = std::move(*lines);
  }
  return std::span<const connectivity::ConnectivityWire>(*made_wire_lines);
}

namespace {

// Whether the index's last rows are the port segments, as when it was built from them: a list
// freed and another made in its place is not taken for the first.
bool ends_with_ports(const connectivity::ConnectivityIndex& index, std::span<const local_scalar::PortSegment> ports) {
  // Each port gives two points, and this test keeps the subtraction below from wrapping. With 10
  // points and 3 ports the comparison starts at 4 and checks the pairs 4-5, 6-7 and 8-9. An empty
  // port list matches any index.
  if (index.points.size() < 2 * ports.size()) return false;
  std::size_t at = index.points.size() - 2 * ports.size();
  for (const local_scalar::PortSegment& port : ports) {
    if (!(index.points[at] == port.segment.start) || !(index.points[at + 1] == port.segment.end)) return false;
    at += 2;
  }
  return true;
}

}  // namespace

DesignResult<connectivity::ConnectivityIndexBuild*> wire_index_with_ports(
    AggregateCompileState& state, std::span<const local_scalar::PortSegment> port_segments,
    std::string_view resource) {
  auto& kept = state.wire_port_index;
  // The address and count are the cheap test. The points are compared as well because a new list
  // can lie at the old address with the same length.
  if (kept && kept->ports == port_segments.data() && kept->port_count == port_segments.size() &&
      ends_with_ports(kept->build.index, port_segments)) {
    // This rewinds the one shared counter, so a caller still holding the pointer from an earlier
    // call sees its count go back too.
    kept->build.index.candidate_tests.used = kept->built_tests;
    return &kept->build;
  }
  // Dropped before the rebuild, so a failure below leaves nothing kept rather than a stale index.
  // Pointers returned earlier for another port list are dangling from here on.
  kept.reset();
  auto segments = port_segment_geometry(port_segments, resource);
  if (!segments) return platform::forward_error(segments);
  auto lines = state.wire_lines(resource);
  if (!lines) return platform::forward_error(lines);
  auto build =
      connectivity::build_connectivity_index(*lines, *segments, {}, state.tolerance, state.cell_size, state.limits);
  if (!build) return platform::forward_error(build);
  // Read before the build is moved from; this is the count that later calls restore.
  const std::uint64_t built_tests = build->index.candidate_tests.used;
  kept.emplace(AggregateCompileState::WirePortIndex{std::move(*build), port_segments.data(), port_segments.size(),
                                                    built_tests});
  return &kept->build;
}

DesignResult<void> compile_bus_entry_members(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                             std::span<const std::uint8_t> item_roles, const RootNets& root_nets,
                                             std::span<const local_scalar::PortSegment> port_segments) {
  const AggregateSource& source = *state.source;
  std::vector<connectivity::WireSegment> bus_ports;
  if (auto room = reserve_items(bus_ports, source.items.size(), kLocalAggregatePhase, "aggregate_bus_port_segments");
      !room) {
    return room;
  }
  // Items past the end of the roles are ignored. Of a port's points only the first two form its
  // segment, so a port with fewer is left out.
  for (std::uint64_t i = 0; i < source.items.size() && i < item_roles.size(); ++i) {
    const AggregateItem& item = source.items[i];
    if (item.kind == AggregateItemKind::Port && item_roles[i] == kBusCarrierRole && item.points.size() >= 2) {
      bus_ports.push_back({item.points[0], item.points[1]});
    }
  }
  auto bus_lines = connectivity_wires(source.buses, "aggregate_bus_lines");
  if (!bus_lines) return platform::forward_error(bus_lines);
  auto bus = connectivity::build_connectivity_index(*bus_lines, bus_ports, {}, state.tolerance, state.cell_size,
                                                    state.limits);
  if (!bus) return platform::forward_error(bus);
  // Lives for the whole function, so the carriers and the entries below share one taking of the
  // index and its count is not rewound between them.
  StageWireIndex wire(state, port_segments, "aggregate_bus_scalar_port_geometry");
  if (auto begun = wire.begin_stage(); !begun) return begun;
  auto sheet = try_copy_string(source.sheet, kLocalAggregatePhase, "bus_source_sheet");
  if (!sheet) return platform::forward_error(sheet);

  std::map<ConnectivityPoint, std::string> bus_link_ids;
  // The result maps a root of the bus index to positions in source.items. The entries below must
  // therefore ask the same bus index for their roots.
  auto carriers = compile_bus_carriers(state, nets, item_roles, *bus, wire, bus_link_ids, *sheet, root_nets);
  if (!carriers) return platform::forward_error(carriers);

  // Nets are changed in place as entries are handled, so an error on a later entry leaves the
  // earlier changes standing.
  for (const AggregateBusEntry& entry : source.bus_entries) {
    auto at_location = connectivity::find_wire_contacts_at(bus->index, entry.location, state.tolerance);
    if (!at_location) return platform::forward_error(at_location);
    auto at_corner = connectivity::find_wire_contacts_at(bus->index, entry.corner, state.tolerance);
    if (!at_corner) return platform::forward_error(at_corner);
    // Exactly one end must touch a bus. With both ends on buses, or neither, the two sides are
    // equal and the entry is skipped, since no end can be singled out as the wire end.
    if (at_location->empty() == at_corner->empty()) continue;
    const bool location_on_bus = !at_location->empty();
    const ConnectivityPoint contact = location_on_bus ? at_location->front() : at_corner->front();
    const ConnectivityPoint& wire_end = location_on_bus ? entry.corner : entry.location;
    auto bus_root = bus->union_find.ensure_key(contact);
    if (!bus_root) return platform::forward_error(bus_root);
    // Asked for only once an entry has a clear wire end, so unless it was taken earlier, a sheet
    // without such entries does not build it here.
    auto wire_index = wire.get();
    if (!wire_index) return platform::forward_error(wire_index);
    auto matches = connectivity::find_endpoint_matches((*wire_index)->index, wire_end, state.tolerance);
    if (!matches) return platform::forward_error(matches);
    if (matches->empty()) continue;
    auto wire_root = (*wire_index)->union_find.ensure_key(matches->front());
    if (!wire_root) return platform::forward_error(wire_root);
    const auto net_of = root_nets.find(*wire_root);
    // A root may belong to no net, and the stored position is checked against the list before it
    // is used as an index.
    if (net_of == root_nets.end() || net_of->second >= nets.size()) continue;
    const auto labels = carriers->find(*bus_root);
    if (labels == carriers->end()) continue;
    // There is no early exit: a net that fits several ranges on the same bus gets an alias and an
    // endpoint for each.
    for (const std::uint64_t i : labels->second) {
      const AggregateItem& item = source.items[i];
      auto range = parse_bus_range(item.name, state.limits.bus_members_per_expression, kLocalAggregatePhase);
      if (!range) return platform::forward_error(range);
      // A name that is not a range yields an empty result and is skipped, unlike a parse error,
      // which ends the compile. The net's own name must then fit the range, so touching the bus is
      // not enough for membership.
      if (!*range || !parse_prefixed_index(**range, nets[net_of->second].name)) continue;
      nets[net_of->second].aggregate_member = true;
      if (auto aliased = add_alias(nets[net_of->second], item.name); !aliased) return aliased;
      const AggregateEndpointRequest request{.name = item.name,
                                             .role = "bus_entry_member",
                                             .source_sheet = source.sheet,
                                             .use_connection_point = true};
      // The endpoint is made from the item that carries the range name, not from the bus entry
      // that led to it.
      if (auto appended = state.append_endpoint(nets, net_of->second, item, request); !appended) return appended;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
