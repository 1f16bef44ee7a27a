/*
 * Prepares the two inputs of scalar linking: the set of nets that may be linked, chosen by the
 * roles of their endpoints, and the union-find in which the joins are made. Both forms of the
 * closure start with each net as its own root and differ only in where the identity index comes
 * from.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/link_set.hpp"

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

ScalarLinkSet collect_scalar_link_nets(const std::vector<compiled_net::CompiledNet>& nets) {
  ScalarLinkSet set;
  set.lay_over(nets);
  for (const compiled_net::CompiledNet& net : nets) {
    bool member = false;
    bool excluded = false;
    for (const compiled_net::CompiledEndpoint& endpoint : net.endpoints) {
      const std::string_view role = endpoint.endpoint_role;
      if (role == "bus_entry_member" || role == "bus_member") member = true;
      if (role == "signal_harness" || role == "harness_port" || role == "bus") excluded = true;
    }
    // An excluding role outweighs a member role: a net with both a "bus_member" and a "bus"
    // endpoint stays out. A net without the bus item flag needs no member, so one with no
    // endpoints is taken.
    if (excluded || (net.bus_entry_member && !member)) continue;
    set.insert(net);
  }
  return set;
}

namespace {

// Every position its own parent.
DesignResult<void> own_parents(MergeClosure& closure, std::size_t count) {
  // No room is asked for when there are no nets; the closure then stays empty.
  if (count != 0) {
    if (auto room = reserve_items(closure.parents, count, kScalarPhase, "merge_closure_parents", 1); !room) {
      return platform::forward_error(room);
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) closure.parents.push_back(i);
  return {};
}

}  // namespace

DesignResult<MergeClosure> merge_closure_parents(const std::vector<compiled_net::CompiledNet>& nets,
                                                 FirstIdIndex identities) {
  MergeClosure closure;
  if (auto owned = own_parents(closure, nets.size()); !owned) return platform::forward_error(owned);
  closure.identities = std::move(identities);
  return closure;
}

DesignResult<MergeClosure> merge_closure_parents(const std::vector<compiled_net::CompiledNet>& nets) {
  MergeClosure closure;
  if (auto owned = own_parents(closure, nets.size()); !owned) return platform::forward_error(owned);
  // Entered from the end, so that an identity two nets share keeps the later one.
  if (!platform::try_allocating([&] {
        closure.identities.reserve(nets.size());
        // For the identities X, Y, X the positions go in as 2, 1, 0, and X stays at 2. The test
        // before the decrement ends the loop at position 0 and skips it for an empty list.
        for (std::size_t i = nets.size(); i-- > 0;) closure.identities.insert(nets[i].net_id, i);
      })) {
    return std::unexpected(allocation_failed(kScalarPhase, "merge_closure_identities", nets.size()));
  }
  return closure;
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
