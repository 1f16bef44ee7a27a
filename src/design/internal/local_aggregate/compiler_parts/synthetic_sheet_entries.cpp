/*
 * Makes nets for sheet entries that share a wire group but are in no net yet, and holds the
 * building steps that other synthetic nets use as well. Entries already present as endpoints are
 * left out, the others are placed on wires by their first point and gathered by the root of their
 * wire group. The groups are then sorted by wire name, so the nets come out in an order that does
 * not depend on the roots. Each net is filled on its own count and handed to the list of nets only
 * at the end.
 */
#include "design/internal/local_aggregate/compiler_parts/synthetic_sheet_entries.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_set>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_identity.hpp"
#include "design/internal/local_aggregate/compiler_parts/bus_entry_members.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_entry_endpoints.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// The test that `points` is not empty is a precondition of the caller, which reads
// `points.front()` without testing again.
bool qualifies(const AggregateItem& item) {
  return item.kind == AggregateItemKind::SheetEntry && !item.element_id.empty() && !item.authored_parent.empty() &&
         !item.parent_document_name.empty() && !item.points.empty();
}

// Both members only refer to data held elsewhere: the name to the wire index and the items to a
// node of `by_root`. Neither may change while groups are in use.
struct EntryGroup {
  std::string_view wire_name;
  const std::vector<std::uint64_t>* items = nullptr;
};

}  // namespace

// The net's own endpoint count gets the largest possible limit, so the document's limit plays no
// part while the net is being built. The allocator is made last, from a net that already has its
// identity but no endpoints yet.
DesignResult<SyntheticNet> start_synthetic_net(AggregateCompileState& state, std::string_view name,
                                               std::string_view kind, std::string_view name_resource) {
  SyntheticNet made{.endpoints = {.rule = {.phase = kLocalAggregatePhase,
                                           .resource = "endpoints",
                                           .overflow_resource = "aggregate_expansion",
                                           .limit = std::numeric_limits<std::uint64_t>::max()}}};
  auto copy = try_copy_string(name, kLocalAggregatePhase, name_resource);
  if (!copy) return platform::forward_error(copy);
  made.net.name = std::move(*copy);
  auto identity = format_aggregate_identity(state, kind);
  if (!identity) return platform::forward_error(identity);
  made.net.identity = std::move(*identity);
  auto ids = new_endpoint_id_allocator(made.net);
  if (!ids) return platform::forward_error(ids);
  made.ids = std::move(*ids);
  return made;
}

DesignResult<void> keep_synthetic_net(AggregateCompileState& state, std::vector<LocalNet>& nets, SyntheticNet& made,
                                      std::uint64_t& kept) {
  // A net with 0 or 1 endpoints is dropped without an error, and neither the budget nor `kept`
  // changes. Callers can therefore pass on whatever they built.
  if (made.net.endpoints.size() < 2) return {};
  // Both charges come before the push, so a net that exceeds a budget never enters `nets`. The
  // endpoint count must also be read here, before the net is moved away.
  if (auto counted = state.endpoints.charge(made.net.endpoints.size()); !counted) return counted;
  if (auto counted = state.compiled_nets.charge(); !counted) return counted;
  auto pushed = state.push_net(nets, std::move(made.net));
  if (!pushed) return platform::forward_error(pushed);
  return AggregateCompileState::raise(kept);
}

DesignResult<void> assign_synthetic_endpoint_id(std::vector<LocalEndpoint>& endpoints, std::string_view wire_name,
                                                std::uint64_t position) {
  if (endpoints.empty()) {
    return std::unexpected(invariant_failed(kLocalAggregatePhase, "synthetic wire endpoint was not appended"));
  }
  LocalEndpoint& last = endpoints.back();
  // The 2 is for the two colons. Role "sheet_entry", wire "W7" and position 10 need 11 + 2 + 2 + 2
  // = 17 characters, for "sheet_entry:W7:10".
  auto id = reserve_text(last.endpoint_role.size() + wire_name.size() + 2 + decimal_length(position),
                         kLocalAggregatePhase, "endpoint_id");
  if (!id) return platform::forward_error(id);
  id->append(last.endpoint_role).append(":").append(wire_name).append(":");
  append_decimal(*id, position);
  last.endpoint_id = std::move(*id);
  return {};
}

DesignResult<void> append_synthetic_sheet_entry_wires(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                      const RootNets& root_nets) {
  const AggregateSource& source = *state.source;
  std::uint64_t endpoint_total = 0;
  for (const LocalNet& net : nets) {
    auto sum = add_checked(endpoint_total, net.endpoints.size(), kLocalAggregatePhase, "aggregate_expansion");
    if (!sum) return platform::forward_error(sum);
  }
  using Pair = std::pair<std::string_view, std::string_view>;
  std::unordered_set<Pair, core::TextViewPairHash> represented;
  auto filled = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("represented_sheet_entries", endpoint_total);
    represented.reserve(endpoint_total);
    for (const LocalNet& net : nets) {
      for (const LocalEndpoint& e : net.endpoints) {
        // The pairs are views of strings inside `nets`. The set is last read in the search for
        // entries below, before any new net is pushed and could move those strings.
        if (e.endpoint_role == "sheet_entry") represented.emplace(e.endpoint_object_id, e.endpoint_element_id);
      }
    }
    return {};
  });
  if (!filled) return filled;

  // The index of the wires is made when the first entry left out of the nets asks of it: most
  // sheets have none. It holds the first rows of the index of the wires with the ports, with
  // nothing more, so it meets no ceiling that one does not; and that one the bus stage made
  // before, or the scalar compile's index showed to meet none (see
  // AggregateCompileState::ports_indexed_by_scalar_compile).
  std::optional<connectivity::ConnectivityIndexBuild> wire;
  std::map<ConnectivityPoint, std::vector<std::uint64_t>> by_root;
  for (std::uint64_t j = 0; j < source.items.size(); ++j) {
    const AggregateItem& item = source.items[j];
    // Object and element identity must both be equal for an entry to count as represented; a match
    // on one of them leaves it in.
    if (!qualifies(item) || represented.contains(Pair{item.object_id, item.element_id})) continue;
    if (!wire) {
      auto lines = state.wire_lines("synthetic_sheet_entry_wires");
      if (!lines) return platform::forward_error(lines);
      auto built =
          connectivity::build_connectivity_index(*lines, {}, {}, state.tolerance, state.cell_size, state.limits);
      if (!built) return platform::forward_error(built);
      wire.emplace(std::move(*built));
    }
    // Only the first point of the entry is looked up, and only the first match decides its root,
    // so an entry joins at most one group.
    auto matches = connectivity::find_endpoint_matches(wire->index, item.points.front(), state.tolerance);
    if (!matches) return platform::forward_error(matches);
    if (matches->empty()) continue;
    auto root = wire->union_find.ensure_key(matches->front());
    if (!root) return platform::forward_error(root);
    // This wire group already has a net in `root_nets`; a second one would join the same entries
    // twice.
    if (root_nets.contains(*root)) continue;
    // Items are visited in ascending order, so each list is ascending too, and its front is the
    // entry with the lowest index.
    if (auto pushed = push_item(by_root[*root], j, kLocalAggregatePhase, "synthetic_sheet_entries_by_root"); !pushed) {
      return pushed;
    }
  }

  std::vector<EntryGroup> groups;
  // A root gets into `by_root` only after the wire index was built, so `wire` holds a value
  // whenever this loop runs its body.
  for (const auto& [root, items] : by_root) {
    if (items.size() < 2) continue;
    const auto wires = wire->wire_ids_by_root.find(root);
    if (wires == wire->wire_ids_by_root.end() || wires->second.empty()) continue;
    // The least identity names the group, so the name does not depend on the order in which the
    // wires are stored. Wires "W9" and "W12" give "W12", since the comparison is by characters and
    // not by number.
    const std::string_view least = *std::min_element(wires->second.begin(), wires->second.end());
    if (auto pushed = push_item(groups, EntryGroup{least, &items}, kLocalAggregatePhase, "synthetic_sheet_entry_groups");
        !pushed) {
      return pushed;
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const EntryGroup& a, const EntryGroup& b) { return a.wire_name < b.wire_name; });

  for (const EntryGroup& group : groups) {
    auto made = start_synthetic_net(state, source.items[group.items->front()].name, "sheet-entry-wire",
                                    "synthetic_sheet_entry_name");
    if (!made) return platform::forward_error(made);
    LocalNet& net = made->net;
    for (const std::uint64_t j : *group.items) {
      const AggregateItem& item = source.items[j];
      const std::uint64_t before = net.endpoints.size();
      const AggregateEndpointRequest request{
          .name = item.name, .role = "sheet_entry", .source_sheet = source.sheet, .use_connection_point = true};
      if (auto appended = append_aggregate_endpoint(net, made->ids, item, request, made->endpoints); !appended) {
        return appended;
      }
      // When nothing was appended, the last endpoint belongs to an earlier item, and naming it
      // here would overwrite that item's identity.
      if (net.endpoints.size() == before) continue;
      if (auto named = assign_synthetic_endpoint_id(net.endpoints, group.wire_name, before); !named) return named;
      if (auto occupied = made->ids.occupy(net.endpoints.back().endpoint_id); !occupied) return occupied;
      LocalEndpoint& added = net.endpoints.back();
      // The element identity is not empty in the source item, as qualifies() requires it, and
      // stands in where the endpoint has no object identity.
      if (added.endpoint_object_id.empty()) {
        auto copy = try_copy_string(added.endpoint_element_id, kLocalAggregatePhase, "sheet_entry_fallback_object_id");
        if (!copy) return platform::forward_error(copy);
        added.endpoint_object_id = std::move(*copy);
      }
    }
    for (LocalNetItem& row : net.net_items) row.occurrence_id.clear();
    if (auto kept = keep_synthetic_net(state, nets, *made, state.synthetic_sheet_entry_nets); !kept) return kept;
  }
  return {};
}

}  // namespace norvex::design::internal::local_aggregate
