/*
 * Turns the harness lines of a sheet into nets made of the ports and connector entries that sit on
 * them. Ports are gathered by matching their points against the vertices of the lines, and share
 * one map, keyed by wire identity, with the connector entries. The last stage walks that map and
 * builds a net per wire, member by member, with the start and keep steps that the sheet entry
 * wires use too. A net reaches the output list only after its endpoints have been made, and an
 * error ends the stage at once.
 */
#include "design/internal/local_aggregate/compiler_parts/synthetic_harness_wires.hpp"

#include <limits>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"
#include "design/internal/local_aggregate/compiler_parts/expansion_strings.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_candidates.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"
#include "design/internal/local_aggregate/compiler_parts/synthetic_sheet_entries.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

// The key is looked up before it is inserted, so `wire` is moved from only when it is new to the
// map, and nothing may read it after that. Later members go to the end of the list; the order
// matters because the first member gives the net its name.
DesignResult<void> push_synthetic_harness_member(SyntheticHarnessMembers& members, std::string wire,
                                                 const SyntheticHarnessMember& member, std::string_view resource) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark(resource, 1);
    auto found = members.find(wire);
    if (found == members.end()) found = members.emplace(std::move(wire), std::vector<SyntheticHarnessMember>()).first;
    found->second.push_back(member);
    return {};
  });
}

DesignResult<void> collect_synthetic_harness_ports(const AggregateSource& source,
                                                   const std::map<ConnectivityPoint, std::string>& vertices,
                                                   const std::set<std::string, std::less<>>& excluded,
                                                   SyntheticHarnessMembers& members) {
  if (source.connectors.empty() || source.items.empty() || vertices.empty()) return {};
  for (std::uint64_t i = 0; i < source.items.size(); ++i) {
    const AggregateItem& item = source.items[i];
    if (item.kind != AggregateItemKind::Port) continue;
    // Points are tested one by one, so a port with two points on vertices is pushed twice, even
    // when both belong to one wire. Such a port gives that wire two members by itself.
    for (const ConnectivityPoint& point : item.points) {
      const auto wire = vertices.find(point);
      if (wire == vertices.end() || excluded.contains(wire->second)) continue;
      auto copy = try_copy_string(wire->second, kLocalAggregatePhase, "synthetic_harness_ports_by_wire");
      if (!copy) return platform::forward_error(copy);
      if (auto pushed = push_synthetic_harness_member(members, std::move(*copy), SyntheticHarnessPort{i, point},
                                                      "synthetic_harness_ports_by_wire");
          !pushed) {
        return pushed;
      }
    }
  }
  return {};
}

DesignResult<void> record_synthetic_endpoint_id(std::vector<LocalEndpoint>& endpoints, EndpointIdAllocator& allocator,
                                                std::string_view wire, std::uint64_t position) {
  // `position` is the endpoint count taken before the append, so an equal size means that nothing
  // was added. With 3 endpoints before and 4 after, the new one is at index 3; with 3 and 3, index
  // 3 would be out of range below.
  if (endpoints.size() == position) return {};
  if (auto named = assign_synthetic_endpoint_id(endpoints, wire, position); !named) return named;
  return allocator.occupy(endpoints[position].endpoint_id);
}

DesignResult<void> append_synthetic_harness_wires(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  SyntheticHarnessMembers members, const HarnessProviders& providers) {
  const AggregateSource& source = *state.source;
  const HarnessProviderGroups groups{providers.connected_harness_link_ids, providers.connector_harness_providers,
                                     &providers.providers};
  for (const auto& [wire, list] : members) {
    // This counts members, not endpoints. An append may add no endpoint, so keep_synthetic_net
    // tests the finished net again.
    if (list.size() < 2) continue;
    const std::string_view first_name =
        std::holds_alternative<SyntheticHarnessPort>(list.front())
            ? std::string_view(source.items[std::get<SyntheticHarnessPort>(list.front()).item].name)
            : std::string_view(source.connectors[std::get<SyntheticHarnessEntry>(list.front()).connector]
                                   .entries[std::get<SyntheticHarnessEntry>(list.front()).entry]
                                   .name);
    auto made = start_synthetic_net(state, first_name, "harness-wire", "synthetic_harness_name");
    if (!made) return platform::forward_error(made);
    LocalNet& net = made->net;
    for (const SyntheticHarnessMember& member : list) {
      const std::uint64_t k = net.endpoints.size();
      if (const auto* port = std::get_if<SyntheticHarnessPort>(&member)) {
        AggregateItem at_contact = source.items[port->item];
        // The copy is cut down to the one point that met this wire, since the item may have other
        // points that lie elsewhere.
        at_contact.points = {port->point};
        const AggregateEndpointRequest request{
            .name = at_contact.name, .role = "port", .source_sheet = source.sheet, .use_connection_point = true};
        if (auto appended = append_aggregate_endpoint(net, made->ids, at_contact, request, made->endpoints); !appended) {
          return appended;
        }
        if (auto recorded = record_synthetic_endpoint_id(net.endpoints, made->ids, wire, k); !recorded) return recorded;
        continue;
      }
      const auto& [c, e] = std::get<SyntheticHarnessEntry>(member);
      const AggregateConnectorEntry& entry = source.connectors[c].entries[e];
      // The chosen provider comes before the fallback one, and the fallback list may be shorter
      // than the connectors. With a provider named "BUS" the entry "SDA" is called "BUS.SDA"; with
      // no provider, or one whose name is empty, it stays "SDA".
      std::optional<std::uint64_t> provider;
      if (const auto chosen = providers.providers.find(c); chosen != providers.providers.end()) {
        provider = chosen->second;
      } else if (c < providers.connector_fallback_harness_providers.size()) {
        provider = providers.connector_fallback_harness_providers[c];
      }
      auto endpoint_name = provider && !source.items[*provider].name.empty()
                               ? join_generated_string(state, source.items[*provider].name, '.', entry.name)
                               : copy_generated_string(state, entry.name);
      if (!endpoint_name) return platform::forward_error(endpoint_name);
      const AggregateItem* typed = nullptr;
      // The list of typed providers may also end before `c` or hold no value there; `typed` then
      // stays null and the entry is appended without a typed item.
      if (c < providers.connector_typed_provider_indexes.size() && providers.connector_typed_provider_indexes[c]) {
        typed = &source.items[*providers.connector_typed_provider_indexes[c]];
      }
      if (auto appended = append_harness_entry_endpoint(net, entry, *endpoint_name, source.sheet, typed,
                                                        made->endpoints, made->ids);
          !appended) {
        return appended;
      }
      if (auto recorded = record_synthetic_endpoint_id(net.endpoints, made->ids, wire, k); !recorded) return recorded;
      if (auto named = add_group_name_candidates(state, net, c, entry.name, entry.name, *endpoint_name, groups);
          !named) {
        return named;
      }
    }
    if (auto kept = keep_synthetic_net(state, nets, *made, state.synthetic_harness_wire_nets); !kept) return kept;
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
