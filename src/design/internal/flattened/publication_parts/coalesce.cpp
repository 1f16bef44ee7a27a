/*
 * Merges label-only bus nets that share a name, working in place on the published list. One pass
 * classifies each net; nets that stay are compacted towards the front, and a repeated bus label
 * net is emptied into the first one kept under its name. The lookup table stores views of names
 * inside the list together with their positions, so the list must not reallocate and a kept net
 * must not move again while the pass runs. Any budget or allocation failure ends the pass at once
 * with the list partly processed.
 */
#include "design/internal/flattened/publication_parts/coalesce.hpp"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <utility>

#include "design/internal/flattened/publication_parts/ordinal_lists.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// A net with terminals is turned down before its name is parsed. The explicit check for no
// endpoints matters because all_of is true for an empty range and would otherwise accept a net
// without labels.
DesignResult<bool> is_bus_label_net(const CompiledNet& net, const PublicationBudget& budget) {
  if (!net.terminals.empty()) return false;
  auto range = publication_bus_range(net.net_name, budget);
  if (!range) return platform::forward_error(range);
  if (!*range || net.endpoints.empty()) return false;
  return std::all_of(net.endpoints.begin(), net.endpoints.end(),
                     [](const CompiledEndpoint& e) { return e.endpoint_role == "net_label"; });
}

// Works in two stages: first the absorbed lists are appended behind the target's own, then each
// joined list is made unique. The net name is left alone, which the caller relies on, since its
// lookup table holds a view of it.
DesignResult<void> fold_into(CompiledNet& target, CompiledNet& absorbed, PublicationBudget& budget) {
  if (auto r = append_moved(target.physical_documents, absorbed.physical_documents, "coalesced_physical_documents"); !r) {
    return r;
  }
  if (auto r = append_moved(target.source_net_ids, absorbed.source_net_ids, "coalesced_source_nets"); !r) return r;
  if (auto r = append_moved(target.endpoints, absorbed.endpoints, "coalesced_endpoints"); !r) return r;
  // The rare lists are edited out of their nets and set back once both are done.
  compiled_net::CompiledNetRareMembers target_rare = target.take_rare_members();
  compiled_net::CompiledNetRareMembers absorbed_rare = absorbed.take_rare_members();
  // The resource text travels with each pair of lists so that a failed allocation names the list
  // it happened in.
  for (auto [into, from, resource] :
       {std::tuple{&target.active_items, &absorbed.active_items, "coalesced_active_items"},
        std::tuple{&target.removed_items, &absorbed.removed_items, "coalesced_removed_items"},
        std::tuple{&target_rare.removed_harness_entries, &absorbed_rare.removed_harness_entries,
                   "coalesced_removed_harness_entries"},
        std::tuple{&target.lines, &absorbed.lines, "coalesced_lines"},
        std::tuple{&target_rare.graphical_artifacts, &absorbed_rare.graphical_artifacts,
                   "coalesced_graphical_artifacts"}}) {
    if (auto r = append_moved(*into, *from, resource); !r) return r;
  }
  if (auto r = append_moved(target.aliases, absorbed.aliases, "coalesced_aliases"); !r) return r;

  // Each list is moved into the helper and assigned back from its result, so nothing may read it
  // between the two steps.
  for (auto* list : {&target.physical_documents, &target.source_net_ids}) {
    auto unique = unique_coalesced_strings(std::move(*list));
    if (!unique) return platform::forward_error(unique);
    *list = std::move(*unique);
  }
  auto endpoints = unique_coalesced_endpoints(std::move(target.endpoints));
  if (!endpoints) return platform::forward_error(endpoints);
  target.endpoints = std::move(*endpoints);
  for (auto* list : {&target.active_items, &target.removed_items, &target_rare.removed_harness_entries, &target.lines,
                     &target_rare.graphical_artifacts}) {
    auto unique = unique_coalesced_items(std::move(*list));
    if (!unique) return platform::forward_error(unique);
    *list = std::move(*unique);
  }
  // Handing the rare lists back can itself need memory, so the outcome is checked. The absorbed
  // net gets its emptied lists back as well.
  if (!target.set_rare_members(std::move(target_rare)) || !absorbed.set_rare_members(std::move(absorbed_rare))) {
    return std::unexpected(allocation_failed(kPublicationPhase, "coalesced_rare_members", 1));
  }
  // Duplicates are dropped before the sort, so the budget given to the sort is not spent on
  // repeated aliases.
  auto aliases = unique_coalesced_strings(std::move(target.aliases));
  if (!aliases) return platform::forward_error(aliases);
  target.aliases = std::move(*aliases);
  return sort_aliases_by_net_key(target.aliases, budget);
}

}  // namespace

DesignResult<void> coalesce_bus_label_nets(std::vector<CompiledNet>& published, PublicationBudget& budget) {
  // The list is folded in place: a net that stays moves down to the next kept position, so no
  // second list stands beside it. Every fold target is a kept position below the net folded.
  // The bus label nets already kept by name (case ignored): a net whose name is met again folds
  // into the first of them, found by one lookup instead of a walk over the kept nets.
  std::unordered_map<std::string_view, std::size_t, naming::IgnoreCaseHash, naming::IgnoreCaseEqual> targets;
  // Positions below `kept` are final. For example, if nets 0 and 2 are bus label nets whose names
  // differ in case only and net 1 is something else, 0 and 1 stay, 2 folds into 0, and a further
  // kept net 3 moves down to position 2.
  std::size_t kept = 0;
  const auto keep = [&](std::size_t at) {
    // The check avoids moving a net onto itself while nothing has been folded yet.
    if (at != kept) published[kept] = std::move(published[at]);
    ++kept;
  };
  for (std::size_t at = 0; at < published.size(); ++at) {
    CompiledNet& net = published[at];
    auto bus_label = is_bus_label_net(net, budget);
    if (!bus_label) return platform::forward_error(bus_label);
    if (!*bus_label) {
      keep(at);
      continue;
    }
    std::optional<std::size_t> target;
    // The first bus label net has nothing to be compared with, so it costs no test.
    if (!targets.empty()) {
      if (auto charged = budget.test(); !charged) return charged;
      if (const auto found = targets.find(net.net_name); found != targets.end()) target = found->second;
    }
    if (!target) {
      keep(at);
      // The key must view the name at its final place: `net` may just have been moved from, and a
      // view of its old string would not survive.
      if (!platform::try_allocating([&] { targets.emplace(published[kept - 1].net_name, kept - 1); })) {
        return std::unexpected(allocation_failed(kPublicationPhase, "coalesced_flattened_nets", 1));
      }
      continue;
    }
    // The absorbed net is not kept; its slot is either overwritten by a later kept net or erased
    // at the end.
    if (auto r = fold_into(published[*target], net, budget); !r) return r;
  }
  published.erase(published.begin() + static_cast<std::ptrdiff_t>(kept), published.end());
  return {};
}

}  // namespace norvex::design::internal::flattened
