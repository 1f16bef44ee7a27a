/*
 * Joins harness power ports to the nets of the harness networks they touch. For each port, the
 * touched connector groups yield provider names and line identities, and these lead to nets
 * through their harness entries or their pin links. The port is then appended as an endpoint to
 * each net found, once per net even when several routes lead there. Work is charged to the state
 * as it goes, and an error stops the pass with the endpoints added so far still in place.
 */
#include "design/internal/local_aggregate/compiler_parts/power_networks.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_carriers.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<void> connect_harness_power_networks(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::span<const std::uint8_t> item_roles,
                                                  std::span<const std::vector<std::uint64_t>> connector_groups,
                                                  const std::map<std::uint64_t, std::uint64_t>& providers) {
  const AggregateSource& source = *state.source;
  // The nets by the link identities of their items, looked up instead of walked for every port.
  std::unordered_multimap<std::string_view, std::uint64_t, core::StringHash, std::equal_to<>> nets_by_link;
  // The link table is built for the first port that has link identities and reused for later
  // ports, so a sheet without such a port never pays for it.
  bool links_indexed = false;

  for (std::uint64_t i = 0; i < source.items.size() && i < item_roles.size(); ++i) {
    const AggregateItem& item = source.items[i];
    if (item_roles[i] != kHarnessCarrierRole || item.kind != AggregateItemKind::PowerPort || item.points.empty()) {
      continue;
    }
    // Only the first point of the port is tested against the harness lines.
    const ConnectivityPoint& port = item.points.front();
    std::vector<std::uint64_t> touched;
    if (auto room = reserve_items(touched, connector_groups.size(), kLocalAggregatePhase,
                                  "power_network_connector_indexes");
        !room) {
      return room;
    }
    std::uint64_t line_total = 0;
    for (std::uint64_t g = 0; g < connector_groups.size(); ++g) {
      for (const std::uint64_t line : connector_groups[g]) {
        // The charge is made per line tested, before the test, and testing stops at the first hit.
        // A group of 4 lines touched at its second costs 2 references, yet adds 4 to line_total,
        // because the links of the whole group are gathered later.
        if (auto counted = state.cross_reference(); !counted) return counted;
        if (point_touches_polyline(port, source.signal_harnesses[line].points, state.tolerance)) {
          touched.push_back(g);
          auto sum = add_checked(line_total, connector_groups[g].size(), kLocalAggregatePhase, "aggregate_expansion");
          if (!sum) return platform::forward_error(sum);
          break;
        }
      }
    }
    std::vector<std::string> names;
    std::vector<std::string> link_ids;
    if (auto room = reserve_items(names, touched.size(), kLocalAggregatePhase, "power_network_names"); !room) {
      return room;
    }
    if (auto room = reserve_items(link_ids, line_total, kLocalAggregatePhase, "power_network_link_ids"); !room) {
      return room;
    }
    for (const std::uint64_t g : touched) {
      // A touched group without a provider gives no name but still contributes the identities of
      // its lines.
      if (const auto provider = providers.find(g); provider != providers.end()) {
        auto name = try_copy_string(source.items[provider->second].name, kLocalAggregatePhase, "power_network_name");
        if (!name) return platform::forward_error(name);
        names.push_back(std::move(*name));
      }
      for (const std::uint64_t line : connector_groups[g]) {
        const auto& uid = source.signal_harnesses[line].uid;
        // A line without an identity cannot lead to a net. Skipping it means link_ids may end up
        // shorter than the room reserved.
        if (!uid || uid->empty()) continue;
        auto link = try_copy_string(*uid, kLocalAggregatePhase, "power_network_link_id");
        if (!link) return platform::forward_error(link);
        link_ids.push_back(std::move(*link));
      }
    }

    // The nets that carry an entry of a network: a "harness_entry" endpoint named after the
    // network, "." and more, one reference per endpoint found (one per name that finds none).
    std::set<std::uint64_t> by_name;
    for (const std::string& name : names) {
      const auto found = state.index().endpoints(nets, LocalNetIndex::Key::HarnessEntryPrefix, name);
      if (auto counted = state.cross_reference(std::max<std::uint64_t>(found.size(), 1)); !counted) return counted;
      // The set collapses repeats: a net with three entries of the network is charged three
      // references but joined once.
      for (const EndpointRef& ref : found) by_name.insert(ref.net);
    }
    std::set<std::uint64_t> by_link;
    if (!link_ids.empty()) {
      if (!links_indexed) {
        auto indexed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
          site.mark("power_network_link_index", nets.size());
          for (std::uint64_t n = 0; n < nets.size(); ++n) {
            for (const local_scalar::PinLink& link : nets[n].pin_links) {
              // The table's keys are views into the nets' own link identities, so those strings
              // must stay where they are while the table is in use.
              if (!link.link_id.empty()) nets_by_link.emplace(link.link_id, n);
            }
          }
          return {};
        });
        if (!indexed) return indexed;
        links_indexed = true;
      }
      for (const std::string& link : link_ids) {
        const auto [low, high] = nets_by_link.equal_range(link);
        if (auto counted = state.cross_reference(std::max<std::uint64_t>(std::distance(low, high), 1)); !counted) {
          return counted;
        }
        for (auto it = low; it != high; ++it) {
          // Nets already found by name are left out, which keeps the two sets disjoint, so the
          // joined list below has no duplicates.
          if (!by_name.contains(it->second)) by_link.insert(it->second);
        }
      }
    }
    std::vector<std::uint64_t> joined(by_name.begin(), by_name.end());
    joined.insert(joined.end(), by_link.begin(), by_link.end());
    // Sorting merges both routes into ascending net order, so the order of appending does not
    // depend on which route found a net.
    std::sort(joined.begin(), joined.end());
    for (const std::uint64_t n : joined) {
      const AggregateEndpointRequest request{
          .name = item.name, .role = "harness_power", .source_sheet = source.sheet, .use_connection_point = true};
      if (auto appended = state.append_endpoint(nets, n, item, request); !appended) return appended;
      // The counter rises once per endpoint appended, so a port joined to two nets counts as two
      // connections.
      if (auto raised = AggregateCompileState::raise(state.harness_power_connections); !raised) return raised;
    }
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
