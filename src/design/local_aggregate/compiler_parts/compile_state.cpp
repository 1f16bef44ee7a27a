/*
 * Carries the state of a local aggregate compile from one net to the next: running counts with
 * their limits, an index over the nets, and the allocators that give endpoints their ids. `begin`
 * sets the counts and the index from the nets already there, and later additions are followed by
 * an index update so that index and list stay in step. The net list stays with the caller and nets
 * are named by position, so the calls must be given the same list with its order unchanged.
 */
#include "design/local_aggregate/compiler_parts/compile_state.hpp"

#include <limits>

#include "design/allocation_site.hpp"
#include "design/local_aggregate/extract/aggregate_source.hpp"
#include "design/naming/name_order.hpp"

namespace norvex::design::local_aggregate {
namespace {

// The running counts of the stage overflow as one resource.
RunningCount counted(std::string_view resource, std::uint64_t limit) {
  return RunningCount{.rule = {.phase = kLocalAggregatePhase,
                               .resource = resource,
                               .overflow_resource = "aggregate_expansion",
                               .limit = limit}};
}

// A net with this many endpoints keeps its identity allocator between appends; a smaller one
// is looked at afresh, which costs less than keeping an allocator for every net of a sheet.
constexpr std::size_t kLargeNetEndpoints = 32;

}  // namespace

std::string_view item_kind_role(AggregateItemKind kind) {
  switch (kind) {
    case AggregateItemKind::NetLabel: return "net_label";
    case AggregateItemKind::PowerPort: return "power_port";
    case AggregateItemKind::Port: return "port";
    case AggregateItemKind::SheetEntry: return "sheet_entry";
  }
  // Reached only by a value outside the four kinds, which is then told as a net label.
  return "net_label";
}

bool names_match(std::string_view a, std::string_view b) { return naming::compare_ignore_case(a, b) == 0; }

// Inside the initialisers `limits` is the parameter, not the member it hides, so the counts do not
// depend on the order in which the members are declared.
AggregateCompileState::AggregateCompileState(const project::DesignLimits& limits)
    : limits(limits),
      total_cross_references(counted("total_cross_references", limits.total_cross_references)),
      name_resolution_candidate_tests(counted("name_resolution_candidate_tests", limits.name_resolution_candidate_tests)),
      total_generated_string_bytes(counted("total_generated_string_bytes", limits.total_generated_string_bytes)),
      total_bus_member_expansions(counted("total_bus_member_expansions", limits.total_bus_member_expansions)),
      total_harness_member_expansions(counted("total_harness_member_expansions", limits.total_harness_member_expansions)),
      compiled_nets(counted("compiled_nets", limits.compiled_nets)),
      endpoints(counted("endpoints", limits.endpoints)) {}

// The test comes before the increment because an unsigned count would wrap to 0; at the maximum
// the count is left as it is and the error returned. No design limit is compared here.
DesignResult<void> AggregateCompileState::raise(std::uint64_t& count) {
  if (count == std::numeric_limits<std::uint64_t>::max()) {
    return std::unexpected(arithmetic_overflow(kLocalAggregatePhase, "aggregate_expansion", kCheckedAdd));
  }
  ++count;
  return {};
}

DesignResult<void> AggregateCompileState::begin(const std::vector<LocalNet>& nets) {
  std::uint64_t endpoint_count = 0;
  for (const LocalNet& net : nets) {
    auto sum = checked_add(endpoint_count, net.endpoints.size(), kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return std::unexpected(std::move(sum.error()));
    endpoint_count = *sum;
  }
  // The counts are set, not added to, and only once the whole sum has succeeded: nets with 3, 0
  // and 5 endpoints give 3 nets and 8 endpoints.
  compiled_nets.used = nets.size();
  endpoints.used = endpoint_count;
  return index_.take_new_nets(nets);
}

// Returns the position of the new net, which the other calls take as `net`. When the index fails,
// the net is already in the list.
DesignResult<std::uint64_t> AggregateCompileState::push_net(std::vector<LocalNet>& nets, LocalNet net) {
  if (auto room = reserve_more(nets, 1, kLocalAggregatePhase, "compiled_nets"); !room) {
    return std::unexpected(std::move(room.error()));
  }
  nets.push_back(std::move(net));
  if (auto taken = index_.take_new_nets(nets); !taken) return std::unexpected(std::move(taken.error()));
  return nets.size() - 1;
}

// A result for a small net points into the single `small_allocator_` and lasts only until the next
// small net is asked for. A net with 31 endpoints is read afresh on each call; from 32 on its
// allocator is kept.
DesignResult<EndpointIdAllocator*> AggregateCompileState::allocator(const std::vector<LocalNet>& nets,
                                                                     std::uint64_t net) {
  const LocalNet& row = nets[net];
  // A kept allocator may lag behind endpoints added since its last use, so it catches up with the
  // row before it is handed out.
  if (const auto kept = large_allocators_.find(net); kept != large_allocators_.end()) {
    if (auto followed = kept->second->follow(row); !followed) return std::unexpected(std::move(followed.error()));
    return kept->second.get();
  }
  auto made = EndpointIdAllocator::for_net(row);
  if (!made) return std::unexpected(std::move(made.error()));
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<EndpointIdAllocator*> {
    site.mark("endpoint_id_allocators", 1);
    auto owned = std::make_unique<EndpointIdAllocator>(std::move(*made));
    if (row.endpoints.size() < kLargeNetEndpoints) {
      small_allocator_ = std::move(owned);
      return small_allocator_.get();
    }
    // The allocator is built before its slot, so a failed allocation leaves no null entry for a
    // later lookup to follow.
    auto& kept = large_allocators_[net];
    kept = std::move(owned);
    return kept.get();
  });
}

DesignResult<void> AggregateCompileState::append_endpoint(std::vector<LocalNet>& nets, std::uint64_t net,
                                                          const AggregateItem& item,
                                                          const AggregateEndpointRequest& request) {
  auto ids = allocator(nets, net);
  if (!ids) return std::unexpected(std::move(ids.error()));
  if (auto appended = append_aggregate_endpoint(nets[net], **ids, item, request, endpoints); !appended) {
    return appended;
  }
  // Told only after a successful append, since the index reads the new endpoint from the net
  // itself.
  return index_.take_new_endpoints(nets, net);
}

DesignResult<void> AggregateCompileState::follow(const std::vector<LocalNet>& nets, std::uint64_t net) {
  return index_.take_new_endpoints(nets, net);
}

// Without a kept allocator nothing is recorded, so the id counts as taken later only if the net
// holds it by then.
DesignResult<void> AggregateCompileState::occupy(const std::vector<LocalNet>& nets, std::uint64_t net,
                                                 std::string_view id) {
  // A small net's allocator is made from what the net holds, so only a kept one must be told.
  if (const auto kept = large_allocators_.find(net); kept != large_allocators_.end()) {
    if (auto followed = kept->second->follow(nets[net]); !followed) return followed;
    return kept->second->occupy(id);
  }
  return {};
}

}  // namespace norvex::design::local_aggregate
