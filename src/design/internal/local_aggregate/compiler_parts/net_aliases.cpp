/*
 * Keeps a net's alias list free of duplicates by pairing it with a hash set that catches up with
 * the list before it is asked. One set must stay with one net, since it remembers only how many
 * aliases it has taken in.
 */
#include "design/internal/local_aggregate/compiler_parts/net_aliases.hpp"

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<void> NetAliasSet::follow(const local_scalar::LocalNet& net) {
  if (net.net_aliases.size() < followed_) *this = NetAliasSet();  // the list was rebuilt
  for (; followed_ < net.net_aliases.size(); ++followed_) {
    // The count advances only after a successful insert, so a failed alias is tried again by the
    // next call.
    if (auto inserted = insert(net.net_aliases[followed_]); !inserted) return inserted;
  }
  return {};
}

DesignResult<void> NetAliasSet::insert(std::string_view alias) {
  return with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("net_aliases", 1);
    aliases_.emplace(alias);
    return {};
  });
}

DesignResult<void> add_net_alias(local_scalar::LocalNet& net, NetAliasSet& aliases, std::string_view alias) {
  // Aliases that other stages pushed straight onto the net must be in the set before the duplicate
  // test.
  if (auto followed = aliases.follow(net); !followed) return followed;
  if (alias == net.name || aliases.contains(alias)) return {};
  if (auto room = reserve_more(net.net_aliases, 1, kLocalAggregatePhase, "net_aliases"); !room) return room;
  auto copy = try_copy_string(alias, kLocalAggregatePhase, "net_alias");
  if (!copy) return platform::forward_error(copy);
  net.net_aliases.push_back(std::move(*copy));
  return aliases.follow(net);
}

}  // namespace norvex::design::internal::local_aggregate
