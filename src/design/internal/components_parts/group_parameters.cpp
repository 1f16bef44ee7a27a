/*
 * Picks the member whose index stands for a component group and selects which of the members'
 * parameters the group keeps. Both functions trade in indices into the caller's `sources`, so a
 * result has meaning only beside that same span. The selection sorts the members by part id,
 * totals and checks the budget, reserves storage, then makes one pass in which a key map remembers
 * the ordinary names already taken.
 */
#include "design/internal/components_parts/group_parameters.hpp"

#include <algorithm>
#include <new>

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/components_parts/components_phase.hpp"
#include "design/internal/components_parts/parameter_key_map.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {
namespace {

constexpr std::string_view kGroupPhase = "components";

// Case is ignored, so "RULE" is special just as "Rule" is.
bool special_parameter(std::string_view name) {
  for (const std::string_view special :
       {"Rule", "ClassName", "CompClassName", "DifferentialPair", "DifferentialPairClassName"}) {
    if (naming::compare_ignore_case(name, special) == 0) return true;
  }
  return false;
}

}  // namespace

DesignResult<std::size_t> choose_group_representative(std::span<const std::size_t> members,
                                                      std::span<const ComponentGroupSource> sources) {
  // `members` must not be empty: the first one is read before any check.
  std::size_t chosen = members.front();
  for (std::size_t i = 1; i < members.size(); ++i) {
    auto order = naming::compare_alpha_numeric(sources[members[i]].footprint, sources[chosen].footprint);
    if (!order) return std::unexpected(in_components_phase(std::move(order.error())));
    // Strictly less, so a later member with an equal footprint does not displace the earlier one.
    if (*order < 0) chosen = members[i];
  }
  return chosen;
}

DesignResult<GroupParameterSelection> collect_group_parameters(std::span<const std::size_t> members,
                                                               std::span<const ComponentGroupSource> sources,
                                                               std::uint64_t parameter_limit,
                                                               std::uint64_t key_byte_limit) {
  std::vector<std::size_t> ordered;
  if (auto r = reserve_items(ordered, members.size(), kGroupPhase, "component_parameter_parts"); !r) {
    return platform::forward_error(r);
  }
  ordered.assign(members.begin(), members.end());
  // Stable, so members that share a part id stay in the caller's order and the result is
  // repeatable.
  std::stable_sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) {
    return sources[a].current_part_id < sources[b].current_part_id;
  });
  GroupParameterSelection selection;
  for (const std::size_t member : ordered) {
    // Unnamed and repeated parameters count here too, which makes the total an upper bound on the
    // pairs rather than their number.
    auto sum = checked_add(selection.total, sources[member].parameters.size(), kGroupPhase, "component_parameters", "count");
    if (!sum) return platform::forward_error(sum);
    selection.total = *sum;
  }
  // An empty group has no front to read; it passes through with a total of 0 and no pairs.
  if (!ordered.empty()) {
    auto sum = checked_add(selection.total, sources[ordered.front()].builtin_parameter_names.size(), kGroupPhase,
                           "component_parameters", "count");
    if (!sum) return platform::forward_error(sum);
    selection.total = *sum;
  }
  // Checked before the reservations below, so an oversized group is refused without allocating for
  // it.
  if (selection.total > parameter_limit) {
    return std::unexpected(limit_exceeded(kGroupPhase, "component_parameters", selection.total, parameter_limit));
  }
  if (auto r = reserve_items(selection.pairs, selection.total, kGroupPhase, "component_parameters"); !r) {
    return platform::forward_error(r);
  }
  ParameterKeyMap recorded;
  if (!platform::try_allocating([&] {
    recorded.reserve(selection.total);
  })) {
    return std::unexpected(allocation_failed(kGroupPhase, "component_parameter_index", selection.total));
  }
  auto selected = allocating_step(
      [&]() -> DesignResult<void> {
        for (std::size_t m = 0; m < ordered.size(); ++m) {
          const ComponentGroupSource& source = sources[ordered[m]];
          for (std::size_t j = 0; j < source.parameters.size(); ++j) {
            const std::string& name = source.parameters[j].name;
            if (name.empty()) continue;
            // The key is made before the special test, so a special name beyond the byte limit
            // fails the whole selection as well.
            auto key = components_name_key(name, key_byte_limit, "component_parameter_key");
            if (!key) return platform::forward_error(key);
            // Special names bypass `recorded`, so repeats are kept even within one part.
            if (special_parameter(name)) {
              selection.pairs.emplace_back(ordered[m], j);
            } else if (recorded.insert(*key, 0)) {
              selection.pairs.emplace_back(ordered[m], j);
            }
          }
          if (m != 0) continue;
          // Reserved only after the first member's own parameters: its own "Comment" is kept,
          // while a "comment" on a later member finds the name taken.
          for (const std::string_view builtin : source.builtin_parameter_names) {
            auto key = components_name_key(builtin, key_byte_limit, "component_parameter_key");
            if (!key) return platform::forward_error(key);
            recorded.insert(*key, 0);
          }
        }
        return {};
      },
      [&] { return allocation_failed(kGroupPhase, "component_parameter_index", selection.total); });
  if (!selected) return platform::forward_error(selected);
  return selection;
}

}  // namespace norvex::design::internal::components_parts
