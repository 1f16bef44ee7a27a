/*
 * Prepares typed sheet entries and endpoint lookups for harness work. The port step adds endpoints
 * to existing nets, the carrier step takes a list of positions over the endpoints, and the listing
 * step turns per-list item numbers into a lookup by item. Endpoints added after the carrier step
 * are absent from its list, so a caller that needs the ports there must append them first.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_ports.hpp"

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<void> append_harness_ports(AggregateCompileState& state, std::vector<LocalNet>& nets) {
  const AggregateSource& source = *state.source;
  for (const AggregateItem& item : source.items) {
    if (item.kind != AggregateItemKind::SheetEntry || item.harness_type.empty() || item.element_id.empty()) continue;
    // The nets holding the entry, each once, in net order.
    const std::vector<EndpointRef> holding =
        state.index().endpoints(nets, LocalNetIndex::Key::SheetEntryElement, item.element_id);
    // Comparing with the previous net alone is enough because references to one net are adjacent:
    // nets 2, 2, 5 give one port on 2 and one on 5. The references sit in their own vector, so
    // appending endpoints inside the loop does not disturb the walk.
    std::uint64_t last = AggregateCompileState::kNoNet;
    for (const EndpointRef& ref : holding) {
      if (ref.net == last) continue;
      last = ref.net;
      const AggregateEndpointRequest request{.name = item.name, .role = "harness_port", .source_sheet = source.sheet};
      if (auto appended = state.append_endpoint(nets, ref.net, item, request); !appended) return appended;
    }
  }
  return {};
}

DesignResult<std::unordered_multimap<std::uint64_t, std::uint64_t>> connectors_listing(
    std::span<const std::vector<std::uint64_t>> lists) {
  return with_allocation_site(kLocalAggregatePhase,
                              [&](AllocationSite& site) -> DesignResult<std::unordered_multimap<std::uint64_t, std::uint64_t>> {
                                site.mark("connector_item_listing", lists.size());
                                std::unordered_multimap<std::uint64_t, std::uint64_t> listing;
                                // Inverts the lists: {4, 7} and {4} become 4 to 0, 7 to 0 and 4 to
                                // 1. An item repeated inside one list is entered once per repeat.
                                for (std::uint64_t k = 0; k < lists.size(); ++k) {
                                  for (const std::uint64_t item : lists[k]) listing.emplace(item, k);
                                }
                                return listing;
                              });
}

DesignResult<std::vector<TypedCarrier>> collect_typed_carriers(const std::vector<LocalNet>& nets) {
  // Counting first lets the vector be reserved once, so a failed allocation comes back as an error
  // and the later push_back calls stay within capacity.
  std::uint64_t count = 0;
  for (const LocalNet& net : nets) count += net.endpoints.size();
  std::vector<TypedCarrier> carriers;
  if (auto room = reserve_items(carriers, count, kLocalAggregatePhase, "typed_carriers"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t n = 0; n < nets.size(); ++n) {
    for (std::uint64_t e = 0; e < nets[n].endpoints.size(); ++e) carriers.push_back(TypedCarrier{{n, e}});
  }
  return carriers;
}

}  // namespace norvex::design::internal::local_aggregate
