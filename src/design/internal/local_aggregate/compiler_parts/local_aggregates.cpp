/*
 * Turns the harness connectors of one sheet into members of nets. It first picks a provider item
 * for each connector, then attaches each connector entry to the net its wire belongs to, and uses
 * those attached entries as anchors to resolve the leaves of the harness definitions into seeds.
 * Power networks, harness ports, synthetic wires, typed interfaces and the final expansion then
 * run over the same net list. Work is charged to counters in the shared compile state, and the
 * first error ends the stage.
 */
#include "design/internal/local_aggregate/compiler_parts/local_aggregates.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/connected_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_ports.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_support.hpp"
#include "design/internal/local_aggregate/compiler_parts/power_networks.hpp"
#include "design/internal/local_aggregate/compiler_parts/synthetic_harness_wires.hpp"
#include "design/internal/local_aggregate/compiler_parts/typed_interfaces.hpp"
#include "design/internal/local_aggregate/geometry/harness_networks.hpp"
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The whole-unit cell of a composed coordinate.
std::int64_t unit_cell(__int128 composed) {
  // Division truncates toward zero, so a negative remainder needs one step down to give the floor:
  // 150000 gives 1, -1 gives -1, and -100000 stays -1. Truncation alone would put everything from
  // -99999 to 99999 into one double-width cell.
  __int128 cell = composed / 100000;
  if (composed % 100000 < 0) --cell;
  return static_cast<std::int64_t>(cell);
}

// The harness-carrier items by what their points touch: the harness lines each touches, and
// their points by whole-unit cell, so that the candidates of a connector come from lookups
// instead of a test of every item against every line of its network.
struct CarrierTouches {
  // Indexed by position in the source's signal harnesses. An item stands once per line, even when
  // several of its points touch that line.
  std::vector<std::vector<std::uint64_t>> items_of_line;  // ascending
  // An item is entered once per point, so it can come up repeatedly. The key is a hash, so
  // different cells may share one; a hit is a hint and the reader has to test the points again.
  std::unordered_multimap<std::uint64_t, std::uint64_t> items_by_cell;

  static std::uint64_t cell_key(std::int64_t x, std::int64_t y) {
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)};
    return core::hash_words(words);
  }
};

// One pass over the items fills both lookups, so each connector can reuse them. Roles are matched
// to items by position, and items past the end of the roles are left out.
DesignResult<CarrierTouches> carrier_touches(AggregateCompileState& state, std::span<const std::uint8_t> roles,
                                             const PolylineIndex& index, RunningCount& tests) {
  const AggregateSource& source = *state.source;
  CarrierTouches touches;
  auto made = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("harness_network_providers", source.signal_harnesses.size());
    touches.items_of_line.resize(source.signal_harnesses.size());
    for (std::uint64_t i = 0; i < source.items.size() && i < roles.size(); ++i) {
      const AggregateItem& item = source.items[i];
      if (roles[i] != kHarnessCarrierRole) continue;
      for (const ConnectivityPoint& p : item.points) {
        touches.items_by_cell.emplace(
            CarrierTouches::cell_key(unit_cell(netlist::composed_x(p)), unit_cell(netlist::composed_y(p))), i);
        auto near = index.lines_near_point(p, state.tolerance);
        if (!near) return platform::forward_error(near);
        // Charged before the exact tests run. A point near 5 lines costs 5, and a point near none
        // still costs 1, so large inputs far from harness lines count against the limit too.
        if (auto charged = tests.charge(std::max<std::uint64_t>(near->size(), 1)); !charged) return charged;
        for (const std::uint32_t line : *near) {
          auto& items = touches.items_of_line[line];
          // Items are visited in ascending order, so if this item is already listed for the line
          // it must be the last one. Checking the back is enough to prevent duplicates and saves
          // the exact test.
          if (!items.empty() && items.back() == i) continue;
          // The index only proposes nearby lines; this test decides whether the point really
          // touches one.
          if (point_touches_polyline(p, source.signal_harnesses[line].points, state.tolerance)) items.push_back(i);
        }
      }
    }
    return {};
  });
  if (!made) return platform::forward_error(made);
  return touches;
}

// The candidates of a connector: items with a point within the tolerance of its point on both
// axes, or touching a line of its network; ascending.
std::vector<std::uint64_t> connector_candidates(const AggregateCompileState& state, const CarrierTouches& touches,
                                                const AggregateConnector& connector,
                                                const std::vector<std::uint64_t>& network) {
  const AggregateSource& source = *state.source;
  // The set merges items found through several points, cells or lines and yields them in ascending
  // order. The fallback choice and the handling of ties in find_providers depend on that order.
  std::set<std::uint64_t> found;
  const std::int64_t cx = unit_cell(netlist::composed_x(connector.point));
  const std::int64_t cy = unit_cell(netlist::composed_y(connector.point));
  // Two points close together can lie in different cells: 99999 is in cell 0 and 100000 in cell 1.
  // Looking one cell to each side covers distances of up to 100000 composed units on each axis; a
  // larger tolerance would need a wider search.
  for (std::int64_t dx = -1; dx <= 1; ++dx) {
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const auto [low, high] = touches.items_by_cell.equal_range(CarrierTouches::cell_key(cx + dx, cy + dy));
      for (auto it = low; it != high; ++it) {
        for (const ConnectivityPoint& p : source.items[it->second].points) {
          // The exact test drops items that merely share the cell or its hash with the connector.
          if (netlist::within_tolerance(p, connector.point, state.tolerance)) found.insert(it->second);
        }
      }
    }
  }
  for (const std::uint64_t line : network) found.insert(touches.items_of_line[line].begin(), touches.items_of_line[line].end());
  return {found.begin(), found.end()};
}

// A higher rank wins, and no rank means the kind cannot be a provider. Ports and sheet entries
// exclude each other: with sheet entry names allowed and port names not, sheet entries rank 2 and
// ports have no rank; in the other settings ports rank 4 or 2 and sheet entries have none. Giving
// power ports priority changes labels from 10 to 8 and power ports from 6 to 10.
std::optional<std::int64_t> provider_rank(const AggregateCompileState& state, AggregateItemKind kind) {
  const bool ports_eligible = !(state.allow_sheet_entry_net_names && !state.allow_port_net_names);
  switch (kind) {
    case AggregateItemKind::NetLabel: return state.power_port_names_take_priority ? 8 : 10;
    case AggregateItemKind::PowerPort: return state.power_port_names_take_priority ? 10 : 6;
    case AggregateItemKind::Port:
      if (!ports_eligible) return std::nullopt;
      return state.allow_port_net_names ? 4 : 2;
    case AggregateItemKind::SheetEntry:
      if (ports_eligible) return std::nullopt;
      return 2;
  }
  return std::nullopt;
}

// Whether the candidate is to replace the best provider so far.
DesignResult<bool> better_provider(AggregateCompileState& state, std::int64_t rank, std::int64_t best_rank,
                                   std::string_view name, std::string_view best_name) {
  // The name test is charged even when the ranks alone decide, so the cost depends on the number
  // of ranked candidates and not on their kinds.
  if (auto tested = state.name_test(); !tested) return platform::forward_error(tested);
  if (rank != best_rank) return rank > best_rank;
  // With equal ranks the name that sorts first wins. Names this order holds equal are then split
  // by their UTF-16 units, where the greater one wins. Identical names return false, which keeps
  // the earlier item.
  auto order = naming::compare_alpha_numeric(name, best_name);
  if (!order) return platform::forward_error(order);
  if (*order < 0) return true;
  if (*order > 0) return false;
  return core::compare_utf16_units(name, best_name) > 0;
}

DesignResult<HarnessProviders> find_providers(AggregateCompileState& state, std::span<const std::uint8_t> roles) {
  const AggregateSource& source = *state.source;
  const std::uint64_t count = source.connectors.size();
  HarnessProviders providers;
  // Reserving all four lists up front means the appends at the end of the connector loop need no
  // reallocation, and a failure is reported under the name of the list that could not grow.
  for (const auto& [resource, reserve] :
       std::initializer_list<std::pair<std::string_view, std::function<bool()>>>{
           {"connector_harness_providers", [&] { return platform::try_reserve(providers.connector_harness_providers, count); }},
           {"connected_harness_link_ids", [&] { return platform::try_reserve(providers.connected_harness_link_ids, count); }},
           {"connector_harness_indexes", [&] { return platform::try_reserve(providers.connector_harness_indexes, count); }},
           {"connector_fallback_harness_providers",
            [&] { return platform::try_reserve(providers.connector_fallback_harness_providers, count); }}}) {
    if (!reserve()) return std::unexpected(allocation_failed(kLocalAggregatePhase, resource, count));
  }
  // Without connectors the lists stay empty and the geometry work below is skipped.
  if (count == 0) return providers;

  auto index = PolylineIndex::build(source.signal_harnesses, kLocalAggregatePhase);
  if (!index) return platform::forward_error(index);
  RunningCount joining = harness_geometric_tests(state.limits.geometric_candidate_tests);
  auto networks = join_harness_networks(*index, source.signal_harnesses, state.tolerance, joining);
  if (!networks) return platform::forward_error(networks);
  RunningCount touching = harness_geometric_tests(state.limits.geometric_candidate_tests);
  auto touches = carrier_touches(state, roles, *index, touching);
  if (!touches) return platform::forward_error(touches);

  for (std::uint64_t c = 0; c < count; ++c) {
    const AggregateConnector& connector = source.connectors[c];
    // Each connector starts a new count, so the limit applies to one connector's network search
    // and not to the sum over the sheet. Joining the networks and finding the touches have counts
    // of their own as well.
    RunningCount tests = harness_geometric_tests(state.limits.geometric_candidate_tests);
    auto network = collect_connected_harnesses(*networks, *index, source.signal_harnesses, connector.point,
                                               state.tolerance, tests);
    if (!network) return platform::forward_error(network);
    std::string link_id;
    // The link id comes from the first line of the network alone. It stays empty when the network
    // is empty or that line has no identity, even if a later line has one.
    if (!network->empty()) {
      const auto& uid = source.signal_harnesses[network->front()].uid;
      if (uid && !uid->empty()) {
        auto copy = try_copy_string(*uid, kLocalAggregatePhase, "connected_harness_link_id");
        if (!copy) return platform::forward_error(copy);
        link_id = std::move(*copy);
      }
    }
    std::vector<std::uint64_t> candidates = connector_candidates(state, *touches, connector, *network);
    if (auto counted = state.cross_reference(std::max<std::uint64_t>(candidates.size(), 1)); !counted) {
      return platform::forward_error(counted);
    }
    std::optional<std::uint64_t> best;
    std::int64_t best_rank = 0;
    // The first ranked candidate is taken without a comparison, and later ones must beat it. A net
    // label at rank 10 therefore stays ahead of a port at rank 4, whatever their names are.
    for (const std::uint64_t i : candidates) {
      const auto rank = provider_rank(state, source.items[i].kind);
      if (!rank) continue;
      if (!best) {
        best = i;
        best_rank = *rank;
        continue;
      }
      auto better = better_provider(state, *rank, best_rank, source.items[i].name, source.items[*best].name);
      if (!better) return platform::forward_error(better);
      if (*better) {
        best = i;
        best_rank = *rank;
      }
    }
    if (best) providers.providers.emplace(c, *best);
    // The fallback ignores ranks: the lowest-numbered port, or failing that the first sheet entry
    // with a harness type. It matters when no candidate has a rank, for example a lone port on a
    // sheet where only sheet entries may name nets.
    std::optional<std::uint64_t> fallback;
    for (const std::uint64_t i : candidates) {
      if (source.items[i].kind == AggregateItemKind::Port) {
        fallback = i;
        break;
      }
    }
    if (!fallback) {
      for (const std::uint64_t i : candidates) {
        if (source.items[i].kind == AggregateItemKind::SheetEntry && !source.items[i].harness_type.empty()) {
          fallback = i;
          break;
        }
      }
    }
    // The candidates and the network are moved away here, so all reads of them must come before.
    // Exactly one element goes into each list per connector, which keeps the connector's position
    // valid as the index into all four.
    providers.connector_harness_providers.push_back(std::move(candidates));
    providers.connected_harness_link_ids.push_back(std::move(link_id));
    providers.connector_harness_indexes.push_back(std::move(*network));
    providers.connector_fallback_harness_providers.push_back(fallback);
  }
  return providers;
}

// The one port named like a connector's provider, typed and placed for the connector's type.
DesignResult<void> find_typed_providers(AggregateCompileState& state, HarnessProviders& providers) {
  const AggregateSource& source = *state.source;
  const std::uint64_t count = source.connectors.size();
  if (auto room = reserve_items(providers.connector_typed_provider_indexes, count, kLocalAggregatePhase,
                                "connector_typed_provider_indexes");
      !room) {
    return room;
  }
  // Keyed by a hash that ignores case, so that each provider name needs one lookup instead of a
  // scan of the items. Different names can share a hash, which is why matching_ports compares the
  // names again.
  std::unordered_multimap<std::uint64_t, std::uint64_t> ports_by_name;
  auto indexed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("connector_typed_provider_indexes", count);
    for (std::uint64_t j = 0; j < source.items.size(); ++j) {
      if (source.items[j].kind == AggregateItemKind::Port) {
        ports_by_name.emplace(naming::hash_ignore_case(source.items[j].name), j);
      }
    }
    return {};
  });
  if (!indexed) return indexed;
  // The connectors that have a port among their candidates, by port.
  auto listing = connectors_listing(providers.connector_harness_providers);
  if (!listing) return platform::forward_error(listing);
  const auto matching_ports = [&](std::string_view name) {
    std::vector<std::uint64_t> found;
    const auto [low, high] = ports_by_name.equal_range(naming::hash_ignore_case(name));
    for (auto it = low; it != high; ++it) {
      if (names_match(source.items[it->second].name, name)) found.push_back(it->second);
    }
    // Sorting makes the order of the ports, and with it the references charged before an early
    // stop, independent of how the hash table stores them.
    std::sort(found.begin(), found.end());
    return found;
  };

  for (std::uint64_t c = 0; c < count; ++c) {
    std::optional<std::uint64_t> typed;
    const auto provider = providers.providers.find(c);
    const std::string_view type = source.connectors[c].harness_type;
    // An unnamed provider or an untyped connector gets no typed provider. The empty result is
    // still appended below, so positions keep matching the connectors.
    if (provider != providers.providers.end() && !source.items[provider->second].name.empty() && !type.empty()) {
      const auto ports = matching_ports(source.items[provider->second].name);
      if (auto counted = state.cross_reference(std::max<std::uint64_t>(ports.size(), 1)); !counted) return counted;
      bool ambiguous = false;
      for (const std::uint64_t j : ports) {
        auto types = typed_port_types(state, j);
        if (!types) return platform::forward_error(types);
        std::vector<std::uint64_t> listing_j;
        const auto [low, high] = listing->equal_range(j);
        for (auto it = low; it != high; ++it) listing_j.push_back(it->second);
        bool matches = false;
        for (const std::string& t : *types) {
          if (auto counted = state.cross_reference(); !counted) return counted;
          if (!names_match(t, type)) continue;
          // The connectors of that type among those listing the port: one reference per
          // connector found, one when none is.
          if (auto counted = state.cross_reference(std::max<std::uint64_t>(listing_j.size(), 1)); !counted) {
            return counted;
          }
          // The port need not be a candidate of this connector. If connector 0 has type T and a
          // label named P as provider, and a port P that carries T is a candidate of connector 1,
          // also of type T, then the port is accepted for connector 0.
          matches = std::any_of(listing_j.begin(), listing_j.end(),
                                [&](std::uint64_t e) { return names_match(source.connectors[e].harness_type, t); });
          if (matches) break;
        }
        if (!matches) continue;
        // A second accepted port makes the name ambiguous. The search stops there and the first
        // one is withdrawn as well, since nothing here would justify choosing between them.
        if (typed) {
          ambiguous = true;
          break;
        }
        typed = j;
      }
      if (ambiguous) typed.reset();
    }
    providers.connector_typed_provider_indexes.push_back(typed);
  }
  return {};
}

// The naming candidate a harness member reached through a connector entry offers its net: the
// provider's, the member name read as a bus range.
DesignResult<void> record_harness_entry_member(AggregateCompileState& state, LocalNet& net, std::uint64_t connector,
                                               std::string_view entry_name, std::string_view member_name,
                                               const HarnessProviders& providers,
                                               std::optional<std::uint64_t> provider) {
  // Without a provider there is nothing to offer, and the net stays as it is. This counts as
  // success.
  if (!provider) return {};
  auto copy = charged_harness_provider(state, *provider);
  if (!copy) return platform::forward_error(copy);
  // The path has one segment, the bare entry name, while the member name passed beside it may
  // already carry the provider's name in front.
  std::vector<std::string> path;
  auto segment = copy_generated_string(state, entry_name);
  if (!segment) return platform::forward_error(segment);
  if (auto pushed = push_item(path, std::move(*segment), kLocalAggregatePhase, "harness_name_candidate_path");
      !pushed) {
    return pushed;
  }
  auto candidate = build_signal_harness_name_candidate(state, *copy, *provider, member_name, path,
                                                       providers.connected_harness_link_ids[connector], kPlainRangeSlot);
  if (!candidate) return platform::forward_error(candidate);
  return merge_signal_harness_name_candidate(state, net, std::move(*candidate));
}

}  // namespace

// The nets are changed in place, so an error returned midway leaves the changes made up to then.
DesignResult<void> compile_local_aggregates(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                            std::span<const std::uint8_t> item_roles, const RootNets& root_nets,
                                            std::span<const local_scalar::PortSegment> port_segments,
                                            const std::vector<ResolvedHarnessDefinition>& definitions) {
  const AggregateSource& source = *state.source;
  StageWireIndex wire(state, port_segments, "aggregate_harness_scalar_port_geometry");
  if (auto begun = wire.begin_stage(); !begun) return begun;

  // Only the connectors' entries ask which wire a point lies on and whether a net holds it, so a
  // sheet without connectors (most) maps neither; the maps refuse nothing but an allocation.
  std::map<ConnectivityPoint, std::string> wire_vertex_uids;
  // These are views into strings owned by the nets. The strings must stay in place until the entry
  // loop has made its last lookup.
  std::set<std::string_view> net_wire_uids;
  auto mapped = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    if (source.connectors.empty()) return {};
    site.mark("harness_wire_endpoint_identity", source.wires.size());
    for (const AggregateLine& line : source.wires) {
      if (!line.uid || line.uid->empty()) continue;
      // When two wires share a vertex, the later one takes it. Lookups need exactly equal
      // coordinates, with no tolerance.
      for (const ConnectivityPoint& point : line.points) wire_vertex_uids.insert_or_assign(point, *line.uid);
    }
    site.mark("net_wire_uids", nets.size());
    for (const LocalNet& net : nets) net_wire_uids.insert(net.wire_uids.begin(), net.wire_uids.end());
    return {};
  });
  if (!mapped) return mapped;

  // The typed search reads the providers and candidate lists made here, so the two calls cannot
  // change places.
  auto providers = find_providers(state, item_roles);
  if (!providers) return platform::forward_error(providers);
  if (auto typed = find_typed_providers(state, *providers); !typed) return typed;

  const std::vector<ResolvedHarnessDefinition>& context_definitions =
      state.in_project() ? *state.project_definitions() : definitions;
  // The context build goes on from the counts already used, and its totals are written back below.
  // If 40 references were used and the build adds 10, the state continues at 50; without the
  // write-back those 10 would escape the limit. Geometric tests start at zero instead.
  auto context = build_connected_harness_context(
      source, context_definitions, state.limits,
      {.geometric_candidate_tests = 0,
       .name_resolution_candidate_tests = state.name_resolution_candidate_tests.used,
       .total_cross_references = state.total_cross_references.used,
       .total_generated_string_bytes = state.total_generated_string_bytes.used});
  if (!context) return platform::forward_error(context);
  state.name_resolution_candidate_tests.used = context->counters.name_resolution_candidate_tests;
  state.total_cross_references.used = context->counters.total_cross_references;
  state.total_generated_string_bytes.used = context->counters.total_generated_string_bytes;

  ConnectedMemberContext members;
  // This points into the local context, and the seeds below keep the addresses of its leaves, so
  // the context has to outlive the members and must not be rebuilt.
  members.context = &*context;
  members.item_roles = item_roles;
  members.geometric_tests = harness_geometric_tests(state.limits.geometric_candidate_tests);

  SyntheticHarnessMembers synthetic;
  for (std::uint64_t c = 0; c < source.connectors.size(); ++c) {
    const AggregateConnector& connector = source.connectors[c];
    for (std::uint64_t e = 0; e < connector.entries.size(); ++e) {
      const AggregateConnectorEntry& entry = connector.entries[e];
      if (auto raised = AggregateCompileState::raise(state.harness_entry_visits); !raised) return raised;
      // Requested inside the loop, so a sheet whose connectors have no entries does not ask for
      // the wire index here.
      auto wire_index = wire.get();
      if (!wire_index) return platform::forward_error(wire_index);
      auto matches = connectivity::find_endpoint_matches((*wire_index)->index, entry.point, state.tolerance);
      if (!matches) return platform::forward_error(matches);
      // An entry that touches no wire adds nothing to the nets, but its visit has already been
      // counted.
      if (matches->empty()) continue;
      // The first match stands for all of them: its union-find root is the key that leads to the
      // net.
      auto root = (*wire_index)->union_find.ensure_key(matches->front());
      if (!root) return platform::forward_error(root);
      const auto net_of = root_nets.find(*root);
      // The wire has no usable net. The entry is kept for a synthetic wire only if it sits exactly
      // on a vertex of an identified wire and no net held that wire's identity when the set was
      // built; otherwise it is dropped. Either way no endpoint is attached here.
      if (net_of == root_nets.end() || net_of->second >= nets.size()) {
        const auto uid = wire_vertex_uids.find(entry.point);
        if (uid != wire_vertex_uids.end() && !net_wire_uids.contains(uid->second)) {
          auto copy = try_copy_string(uid->second, kLocalAggregatePhase, "synthetic_harness_entries_by_root");
          if (!copy) return platform::forward_error(copy);
          if (auto pushed = push_synthetic_harness_member(synthetic, std::move(*copy), SyntheticHarnessEntry{c, e},
                                                          "synthetic_harness_entries_by_root");
              !pushed) {
            return pushed;
          }
        }
        continue;
      }
      const std::uint64_t n = net_of->second;
      std::optional<std::uint64_t> provider;
      // The ranked provider comes first and the fallback only fills a gap, so a connector may
      // still have none.
      if (const auto chosen = providers->providers.find(c); chosen != providers->providers.end()) {
        provider = chosen->second;
      } else {
        provider = providers->connector_fallback_harness_providers[c];
      }
      // With a provider named P, the entry CLK becomes P.CLK; with no provider, or an unnamed one,
      // it stays CLK.
      auto member_name = provider && !source.items[*provider].name.empty()
                             ? join_generated_string(state, source.items[*provider].name, '.', entry.name)
                             : copy_generated_string(state, entry.name);
      if (!member_name) return platform::forward_error(member_name);
      auto ids = state.allocator(nets, n);
      if (!ids) return platform::forward_error(ids);
      // Read before the append: on a net with 3 endpoints this is 3, the slot of the new endpoint.
      // The anchor below stores it, so reading it afterwards would point one past the endpoint.
      const std::uint64_t position = nets[n].endpoints.size();
      if (auto attached = append_harness_entry_endpoint(nets[n], entry, *member_name, source.sheet, nullptr,
                                                        state.endpoints, **ids);
          !attached) {
        return attached;
      }
      if (auto followed = state.follow(nets, n); !followed) return followed;
      // Anchors serve to resolve component leaves, so without components neither the anchor nor
      // its reference charge is needed.
      if (!context->components.empty()) {
        if (auto counted = state.cross_reference(); !counted) return counted;
        auto anchored = members.add_anchor(source, {c, e, n, position});
        if (!anchored) return anchored;
      }
      if (auto recorded = record_harness_entry_member(state, nets[n], c, entry.name, *member_name, *providers, provider);
          !recorded) {
        return recorded;
      }
      // Reached only by entries attached to a net, unlike the visit count, which also covers the
      // skipped ones.
      if (auto raised = AggregateCompileState::raise(state.harness_entry_sequence); !raised) return raised;
    }
  }

  // Runs after the entry loop because resolving a leaf consults the members, whose anchors must be
  // complete by then. Masked components and those without a definition get no seeds.
  for (std::uint64_t c = 0; c < context->components.size(); ++c) {
    const HarnessComponent& component = context->components[c];
    if (component.masked || !component.definition) continue;
    for (const ResolvedHarnessLeaf& leaf : component.definition->leaves) {
      if (auto counted = state.cross_reference(); !counted) return counted;
      ConnectedMemberSeed seed{.leaf = &leaf, .component = c};
      auto outcome = resolve_connected_member(state, nets, members, leaf, c, seed.references);
      if (!outcome) return platform::forward_error(outcome);
      // A conflict is not an error here. It is stored as an unsupported seed, so later steps can
      // tell a leaf whose nets disagree from one that has no net yet.
      switch (outcome->kind) {
        case ConnectedMemberOutcome::Kind::Resolved:
          seed.kind = kSeedExistingNet;
          seed.net = outcome->net;
          break;
        case ConnectedMemberOutcome::Kind::Unresolved: seed.kind = kSeedNewNet; break;
        case ConnectedMemberOutcome::Kind::Conflicting: seed.kind = kSeedUnsupported; break;
      }
      auto stored = members.add_seed(std::move(seed));
      if (!stored) return stored;
    }
  }

  if (auto powered = connect_harness_power_networks(state, nets, item_roles, providers->connector_harness_indexes,
                                                    providers->providers);
      !powered) {
    return powered;
  }
  if (auto ported = append_harness_ports(state, nets); !ported) return ported;
  // Collected before synthetic wires are added, so the rows describe the nets as they stand after
  // the harness ports. The typed interface step below receives them.
  auto rows = collect_typed_carriers(nets);
  if (!rows) return platform::forward_error(rows);
  // Recorded before the remaining steps add their nets, so it marks where the nets of the stage so
  // far end.
  state.harness_stage_net_count = nets.size();

  // The vertices of the harness lines that carry an identity (a later line taking a shared
  // vertex), and the identities of the lines of masked harnesses.
  std::map<ConnectivityPoint, std::string> harness_vertices;
  std::set<std::string, std::less<>> excluded;
  auto collected = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("synthetic_harness_ports_by_wire", source.signal_harnesses.size());
    for (const AggregateLine& line : source.signal_harnesses) {
      if (!line.uid || line.uid->empty()) continue;
      for (const ConnectivityPoint& point : line.points) harness_vertices.insert_or_assign(point, *line.uid);
    }
    for (const HarnessComponent& component : context->components) {
      if (!component.masked) continue;
      // Identities are collected from all lines of a masked component. Their vertices are still in
      // the vertex map, so the port collection needs this set to tell them apart.
      for (const std::uint64_t l : component.harnesses) {
        const auto& uid = source.signal_harnesses[l].uid;
        if (uid && !uid->empty()) excluded.insert(*uid);
      }
    }
    return {};
  });
  if (!collected) return collected;
  if (auto ports = collect_synthetic_harness_ports(source, harness_vertices, excluded, synthetic); !ports) return ports;
  // Takes over the synthetic members, which by now hold both the entries kept in the connector
  // loop and the ports just collected. They must not be used after this call.
  if (auto wires = append_synthetic_harness_wires(state, nets, std::move(synthetic), *providers); !wires) return wires;
  if (auto matched = match_typed_interfaces(state, nets, definitions, providers->connector_harness_providers, *rows,
                                            members);
      !matched) {
    return matched;
  }
  // Comes last because it works from the stored seeds and appends to the net list that the steps
  // above have filled.
  return expand_single_component_members(state, nets, members);
}

}  // namespace norvex::design::internal::local_aggregate
