/*
 * Moves each net named with a bus range to just before the first earlier net that lists that name
 * as an alias. Aliases are indexed by hash, every moving net is put in the bucket of the net it
 * goes before, and a walk over the buckets yields the new order as a list of old positions. The
 * nets themselves are moved only after that list has proved to hold every position once.
 */
#include "design/internal/local_aggregate/compiler_parts/bus_carrier_order.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<void> order_bus_carriers(AggregateCompileState& state, std::vector<LocalNet>& nets) {
  const std::uint64_t n = nets.size();
  if (n == 0) return {};
  // buckets[r] holds the nets to be placed directly before net r, ascending because they are added
  // in list order. A net enters at most one bucket, and moved marks those that did.
  std::vector<std::vector<std::uint64_t>> buckets;
  std::vector<std::uint8_t> moved;
  if (auto room = reserve_items(buckets, n, kLocalAggregatePhase, "bus_carrier_order_buckets"); !room) return room;
  if (auto room = reserve_items(moved, n, kLocalAggregatePhase, "bus_carrier_order_moved"); !room) return room;
  buckets.resize(n);
  moved.assign(n, 0);

  // The nets that list each alias, ignoring case, ascending: the first earlier net that lists a
  // bus-range name is found by one look instead of a walk over every alias of every earlier net.
  std::unordered_multimap<std::uint64_t, std::uint64_t> by_alias;
  auto indexed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("bus_carrier_order_aliases", n);
    for (std::uint64_t r = 0; r < n; ++r) {
      for (const std::string& alias : nets[r].net_aliases) by_alias.emplace(naming::hash_ignore_case(alias), r);
    }
    return {};
  });
  if (!indexed) return indexed;

  for (std::uint64_t i = 0; i < n; ++i) {
    auto range = parse_bus_range(nets[i].name, state.limits.bus_members_per_expression, kLocalAggregatePhase);
    if (!range) return platform::forward_error(range);
    if (!*range) continue;
    std::optional<std::uint64_t> first;
    std::uint64_t candidates = 0;
    const auto [low, high] = by_alias.equal_range(naming::hash_ignore_case(nets[i].name));
    for (auto it = low; it != high; ++it) {
      const std::uint64_t r = it->second;
      // Only earlier nets count, so each link leads to a smaller index. That rules out cycles and
      // means every chain of moved nets ends at one that stays.
      if (r >= i) continue;
      // Different names can share a hash, so the alias is compared in full before it counts.
      const bool listed = std::any_of(nets[r].net_aliases.begin(), nets[r].net_aliases.end(), [&](const std::string& a) {
        return naming::compare_ignore_case(a, nets[i].name) == 0;
      });
      if (!listed) continue;
      ++candidates;
      // Equal hashes come back in no order to rely on, so the smallest index is picked explicitly.
      if (!first || r < *first) first = r;
    }
    // A lookup is charged as at least one name test, even when nothing matched.
    if (auto tested = state.name_test(std::max<std::uint64_t>(candidates, 1)); !tested) return tested;
    if (!first) continue;
    if (auto pushed = push_item(buckets[*first], i, kLocalAggregatePhase, "bus_carrier_order_bucket"); !pushed) {
      return pushed;
    }
    moved[i] = 1;
  }

  std::uint64_t stack_size = 0;
  // Each net is pushed once to be opened and once to be emitted, so 2n entries cover the whole
  // walk.
  if (core::mul_wraps(n, std::uint64_t{2}, &stack_size)) {
    return std::unexpected(arithmetic_overflow(kLocalAggregatePhase, "bus_carrier_order_stack", "checked_mul"));
  }
  std::vector<std::pair<std::uint64_t, bool>> stack;
  std::vector<std::uint64_t> order;
  if (auto room = reserve_items(stack, stack_size, kLocalAggregatePhase, "bus_carrier_order_stack"); !room) return room;
  if (auto room = reserve_items(order, n, kLocalAggregatePhase, "bus_carrier_order"); !room) return room;
  for (std::uint64_t k = 0; k < n; ++k) {
    // A moved net is reached through its bucket; starting from it here as well would emit it
    // twice.
    if (moved[k]) continue;
    stack.emplace_back(k, false);
    while (!stack.empty()) {
      const auto [u, expanded] = stack.back();
      stack.pop_back();
      // On its second visit everything placed before the net has been emitted, so the net follows.
      // If net 0 lists net 1's name and net 1 lists net 2's, the order is 2, 1, 0.
      if (expanded) {
        if (order.size() == n) {
          return std::unexpected(invariant_failed(kLocalAggregatePhase, "bus-carrier order reused a source row"));
        }
        order.push_back(u);
        continue;
      }
      stack.emplace_back(u, true);
      // Pushed in reverse because the stack returns the last entry first; nets sharing a bucket
      // thus keep their relative order.
      for (auto c = buckets[u].rbegin(); c != buckets[u].rend(); ++c) stack.emplace_back(*c, false);
    }
  }
  if (order.size() != n) {
    return std::unexpected(invariant_failed(kLocalAggregatePhase, "bus-carrier order did not retain every source row"));
  }
  bool identity = true;
  for (std::uint64_t k = 0; k < n && identity; ++k) identity = order[k] == k;
  if (identity) return {};

  // Checked whole before any net moves, so that a broken order leaves the list as it was.
  std::fill(moved.begin(), moved.end(), 0);
  // The list has n entries, so finding no repeat proves that no net is left out either.
  for (const std::uint64_t k : order) {
    if (moved[k]) return std::unexpected(invariant_failed(kLocalAggregatePhase, "bus-carrier order reused a source row"));
    moved[k] = 1;
  }
  std::vector<std::optional<LocalNet>> slots;
  // Reserving comes before the first move, so a failure here still leaves the nets untouched.
  if (auto room = reserve_items(slots, n, kLocalAggregatePhase, "bus_carrier_order_slots"); !room) return room;
  for (LocalNet& net : nets) slots.emplace_back(std::move(net));
  for (std::uint64_t k = 0; k < n; ++k) {
    if (!slots[order[k]]) {
      return std::unexpected(invariant_failed(kLocalAggregatePhase, "bus-carrier order reused a source row"));
    }
    // All nets were moved out to the slots beforehand, so filling position k cannot overwrite one
    // that is still needed.
    nets[k] = std::move(*slots[order[k]]);
    slots[order[k]].reset();
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
