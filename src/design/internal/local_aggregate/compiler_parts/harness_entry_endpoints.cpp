/*
 * Builds one harness entry endpoint together with its source row and adds both to a net.
 * Everything that can fail before that (text copies, the id, the count, room in the lists) is done
 * on local values first, so an early error adds nothing to the net. The allocator follows the net
 * before it gives out an id and again after the endpoint is in, which lets one allocator serve
 * several calls in a row.
 */
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"

#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<void> append_harness_entry_endpoint(LocalNet& net, const AggregateConnectorEntry& entry,
                                                 std::string_view endpoint_name, std::string_view document_name,
                                                 const AggregateItem* typed_provider, RunningCount& endpoints,
                                                 EndpointIdAllocator& allocator) {
  if (auto followed = allocator.follow(net); !followed) return followed;
  // Without a typed provider this row stays at its defaults but is still appended, since endpoints
  // and net_items are matched by position.
  LocalNetItem source;
  if (typed_provider) {
    auto occurrence =
        try_copy_string(typed_provider->source_occurrence_id, kLocalAggregatePhase, "harness_entry_source_occurrence_id");
    if (!occurrence) return platform::forward_error(occurrence);
    source.occurrence_id = std::move(*occurrence);
    if (auto room = reserve_items(source.harness_entries_path, 1, kLocalAggregatePhase, "harness_entry_source_path");
        !room) {
      return room;
    }
    auto name = try_copy_string(entry.name, kLocalAggregatePhase, "harness_entry_source_path_value");
    if (!name) return platform::forward_error(name);
    source.harness_entries_path.push_back(std::move(*name));
  }
  const std::string_view key = entry.uid.empty() ? std::string_view(entry.name) : std::string_view(entry.uid);
  // 14 is the length of the "harness_entry:" prefix, so a uid of four characters reserves 18.
  auto base = reserve_text(14 + key.size(), kLocalAggregatePhase, "harness_entry_endpoint_id");
  if (!base) return platform::forward_error(base);
  base->append("harness_entry:").append(key);
  auto id = allocator.allocate(*base);
  if (!id) return platform::forward_error(id);
  if (auto counted = endpoints.charge(); !counted) return counted;
  // Room is made in both lists before either grows, so that one cannot gain an element while the
  // other fails to.
  if (auto room = reserve_more(net.endpoints, 1, kLocalAggregatePhase, "net_endpoints"); !room) return room;
  if (auto room = reserve_more(net.net_items, 1, kLocalAggregatePhase, "net_endpoint_sources"); !room) return room;

  LocalEndpoint endpoint;
  endpoint.endpoint_id = std::move(*id);
  endpoint.endpoint_role = "harness_entry";
  // Without a uid the element id falls back to the endpoint name, while the endpoint id above
  // falls back to the entry's name. The object id has no fallback and stays empty.
  const std::string_view element = entry.uid.empty() ? endpoint_name : std::string_view(entry.uid);
  for (const auto& [target, text, resource] :
       {std::tuple{&endpoint.endpoint_element_id, element, std::string_view("harness_entry_element_id")},
        std::tuple{&endpoint.endpoint_object_id, std::string_view(entry.uid), std::string_view("harness_entry_object_id")},
        std::tuple{&endpoint.endpoint_name, endpoint_name, std::string_view("harness_entry_endpoint_name")},
        std::tuple{&endpoint.endpoint_source_sheet, document_name, std::string_view("harness_entry_source_sheet")}}) {
    auto copy = try_copy_string(text, kLocalAggregatePhase, resource);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  endpoint.place() = {{local_scalar::kNoPosition, 0, 0}, {local_scalar::kNoPosition, 0, 0}};
  endpoint.set_electrical_type(local_scalar::kPassiveElectricalType);
  net.endpoints.push_back(std::move(endpoint));
  net.net_items.push_back(std::move(source));
  return allocator.follow(net);
}

}  // namespace norvex::design::internal::local_aggregate
