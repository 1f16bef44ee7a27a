/*
 * Builds one published row from one flat group, or an empty optional when the row has no terminals
 * and its facts do not admit it. The sources are mapped to places in the physical net index and
 * put in order, then the evidence of the sources, and after it that of the links, is gathered and
 * reduced to lists without duplicates. Building consumes its input: source ids move out of the
 * group, and the row pointer of each index entry used is cleared, so a net cannot enter two rows.
 * The budget is shared by all these steps, and exceeding it ends the build with an error.
 */
#include "design/internal/flattened/publication_parts/group_rows.hpp"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include "design/internal/components_parts/alpha_numeric_sort.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/flattened/publication_parts/ordinal_lists.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {

// The first four clauses are implications: if the fact on the left holds, one of those beside it
// must hold too. The last demands at least one of facts 4, 6 and 9, so a row with no facts is
// rejected. With facts 2 and 9 alone the second clause fails; adding fact 3 satisfies it and the
// row is published.
bool terminal_less_row_is_published(const TerminalLessFacts& f) {
  return (!f[0] || f[6]) && (!f[2] || f[3] || f[4]) && (!f[1] || f[3] || f[5]) && (!f[7] || f[8]) &&
         (f[4] || f[6] || f[9]);
}

// Ports without a name are skipped, and having no named port at all is an error, so callers must
// check first. Each named port after the first costs one test: "b" then "A" gives "A" for one
// test. Among names equal apart from case the first spelling stays. The result views the
// endpoint's own string.
DesignResult<std::string_view> least_port_name(const std::vector<CompiledEndpoint>& endpoints,
                                               PublicationBudget& budget) {
  std::optional<std::string_view> least;
  for (const CompiledEndpoint& endpoint : endpoints) {
    if (endpoint.endpoint_role != "port" || endpoint.endpoint_name.empty()) continue;
    if (!least) {
      least = endpoint.endpoint_name;
      continue;
    }
    if (auto charged = budget.test(); !charged) return platform::forward_error(charged);
    if (naming::compare_ignore_case(endpoint.endpoint_name, *least) < 0) least = endpoint.endpoint_name;
  }
  if (!least) return std::unexpected(publication_invariant("port source has no port name"));
  return *least;
}

namespace {

// A net's name waits here with its flags, because whether it may become an alias depends on labels
// that a later net of the group may still bring.
struct NameAliasCandidate {
  std::string name;
  bool auto_named = false;
  bool has_sheet_entry = false;
};

// The lists of views view the nets gathered, which stay in their lists for the whole row; the
// aliases also take the names of the nets, moved in, and are copies.
struct FlattenedEvidence {
  OrdinalList<const std::string*> physical_documents;
  OrdinalList<std::string> aliases;
  OrdinalList<const CompiledTerminal*> terminals;
  OrdinalList<const CompiledEndpoint*> endpoints;
  OrdinalList<const CompiledNetItem*> active_items;
  OrdinalList<const CompiledNetItem*> removed_items;
  OrdinalList<const CompiledNetItem*> removed_harness_entries;
  OrdinalList<const CompiledNetItem*> lines;
  OrdinalList<const CompiledNetItem*> graphical_artifacts;
  OrdinalList<compiled_net::VisitedObject> visited_objects;
  // Filled from link nets alone; physical nets add documents and terminals instead.
  OrdinalList<const std::string*> link_ids;
  std::vector<NameAliasCandidate> alias_candidates;
  // The one physical net a row made of that net alone is built from: its lists are read where
  // they stand, in their order, instead of being gathered into the lists above.
  const CompiledNet* only = nullptr;
  // Merged from the index entries of the sources; links do not contribute to it.
  TerminalLessFacts facts;
  bool has_sources = false;
  bool has_net_label = false;
};

// `only`: the net is the row's one source and no link joins it (see FlattenedEvidence::only).
DesignResult<void> merge_flattened_evidence(FlattenedEvidence& evidence, const CompiledNet& net, bool physical,
                                            bool full, bool only = false) {
  evidence.has_sources = true;
  const bool has_sheet_entry = has_role(net, {"sheet_entry"});
  // The flag covers the whole group, links included, and one labelled net is enough to set it.
  if (has_role(net, {"net_label"})) evidence.has_net_label = true;
  if (auto room = reserve_more(evidence.alias_candidates, 1, kPublicationPhase, "name_alias_candidates"); !room) {
    return std::unexpected(allocation_failed(kPublicationPhase, "name_alias_candidates", 1));
  }
  if (!platform::try_allocating([&] {
    evidence.alias_candidates.push_back({net.net_name, net.auto_named, has_sheet_entry});
  })) {
    return std::unexpected(allocation_failed(kPublicationPhase, "name_alias_candidates", 1));
  }
  // Aliases are gathered even for a row made of one net, since they still have to be mixed with
  // net names and filtered against the group's name.
  if (auto r = append_ordinal(evidence.aliases, net.aliases); !r) return r;
  if (only) {
    // Returning here saves building the other lists. It works because the net outlives the build
    // and no second net will add to them.
    evidence.only = &net;
    return {};
  }
  if (physical) {
    if (auto r = append_ordinal(evidence.physical_documents, net.physical_documents); !r) return r;
    if (auto r = append_ordinal(evidence.terminals, net.terminals); !r) return r;
  } else {
    if (auto r = append_ordinal(evidence.link_ids, net.link_ids); !r) return r;
  }
  // A link that is not a full one stops here, having given its name, aliases and link ids but none
  // of its endpoints, items or visited objects.
  if (!full) return {};
  if (auto r = append_ordinal(evidence.endpoints, net.endpoints); !r) return r;
  for (auto [list, items] : {std::pair{&evidence.active_items, &net.active_items},
                             std::pair{&evidence.removed_items, &net.removed_items},
                             std::pair{&evidence.removed_harness_entries, &net.removed_harness_entries()},
                             std::pair{&evidence.lines, &net.lines},
                             std::pair{&evidence.graphical_artifacts, &net.graphical_artifacts()}}) {
    if (auto r = append_ordinal(*list, *items); !r) return r;
  }
  return append_ordinal(evidence.visited_objects, net.visited_objects);
}

// The single-net case reads the terminals in place and the other consumes the gathered views, so
// this can be called once per row.
DesignResult<std::vector<CompiledTerminal>> unique_terminals(FlattenedEvidence& evidence, PublicationBudget& budget) {
  auto result = evidence.only != nullptr ? unique_listed_terminals(evidence.only->terminals)
                                         : unique_viewed_terminals(std::move(evidence.terminals));
  if (!result) return result;
  // Fewer than two terminals need no comparison. Otherwise the sort counts its comparisons in the
  // same counter as the name tests and stops at the same limit.
  if (result->size() >= 2) {
    if (auto r = components_parts::sort_alpha_numeric_budgeted(
            *result, sort_depth_budget(result->size()), budget.counters().name_resolution_candidate_tests,
            budget.limits().name_resolution_candidate_tests);
        !r) {
      return platform::forward_error(r);
    }
  }
  return result;
}

// The name of a net's first named power port.
std::optional<std::string_view> power_name(const CompiledNet& net) {
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    if (endpoint.endpoint_role == "power_port" && !endpoint.endpoint_name.empty()) return endpoint.endpoint_name;
  }
  return std::nullopt;
}

// A lower class sorts earlier. Power is checked over the whole net first, so a net with both a
// named power port and a named port is class 0. Ports without a name do not count, which
// guarantees that least_port_name succeeds for class 1.
int source_class(const CompiledNet& net) {
  if (power_name(net)) return 0;
  for (const CompiledEndpoint& endpoint : net.endpoints) {
    if (endpoint.endpoint_role == "port" && !endpoint.endpoint_name.empty()) return 1;
  }
  return 2;
}

// Orders the sources of one group for the modes that are not hierarchical: power nets first, then
// nets with named ports, then the rest. It holds references to the index and the budget, so both
// must outlive it, and an instance serves one group because the primary power name is kept as
// state.
class SourceOrder {
 public:
  SourceOrder(OwnedNetIndex& index, PublicationBudget& budget) : index_(index), budget_(budget) {}

  DesignResult<const OwnedNet*> source(std::size_t position) const {
    // The row pointer is null once a net has been used for a row, so a group that names such a net
    // fails here.
    if (position >= index_.size() || !index_[position].row) {
      return std::unexpected(publication_invariant("flattened source row is unavailable"));
    }
    return &index_[position];
  }

  DesignResult<void> order(std::vector<std::size_t>& positions) {
    // Must come first: comparing two power sources needs the primary name that this step stores.
    if (auto r = find_primary_power_name(positions); !r) return r;
    // Sources of different classes compare without a test: the positions are grouped by class
    // first, each class keeping its order, and each class is then sorted by insertion.
    std::vector<std::size_t> classes[3];
    // For positions 4, 2 and 7, where 2 has a power port and the others have ports, the classes
    // are {2}, {4, 7} and {}. The result is 2, 4, 7, or 2, 7, 4 if the port name of 7 is the
    // smaller one.
    for (const std::size_t position : positions) {
      auto owned = source(position);
      if (!owned) return platform::forward_error(owned);
      classes[source_class(*(*owned)->row)].push_back(position);
    }
    positions.clear();
    for (int k = 0; k < 3; ++k) {
      std::vector<std::size_t>& members = classes[k];
      // A hand-written insertion sort is used because each comparison can fail on the budget,
      // which a standard comparator could not report. Input that is already in order costs one
      // comparison per member after the first.
      for (std::size_t i = 1; i < members.size(); ++i) {
        for (std::size_t j = i; j > 0; --j) {
          auto precedes = precedes_within(k, members[j], members[j - 1]);
          if (!precedes) return platform::forward_error(precedes);
          if (!*precedes) break;
          std::swap(members[j], members[j - 1]);
        }
      }
      positions.insert(positions.end(), members.begin(), members.end());
    }
    return {};
  }

 private:
  // Keeps the smaller of two names, case ignored. The first name offered is taken free of charge,
  // and a tie keeps the earlier one.
  DesignResult<void> offer(std::optional<std::string_view>& best, std::string_view name) {
    if (!best) {
      best = name;
      return {};
    }
    if (auto charged = budget_.test(); !charged) return charged;
    if (naming::compare_ignore_case(name, *best) < 0) best = name;
    return {};
  }

  // Chooses one power name for the group to put first. A net that also has a net label competes
  // twice, among all names and among the labelled ones, and may be charged for both.
  DesignResult<void> find_primary_power_name(const std::vector<std::size_t>& positions) {
    std::optional<std::string_view> best;
    std::optional<std::string_view> best_labelled;
    for (const std::size_t position : positions) {
      auto owned = source(position);
      if (!owned) return platform::forward_error(owned);
      const CompiledNet& net = *(*owned)->row;
      const auto name = power_name(net);
      if (!name) continue;
      if (auto r = offer(best, *name); !r) return r;
      if (has_role(net, {"net_label"})) {
        if (auto r = offer(best_labelled, *name); !r) return r;
      }
    }
    // A labelled name wins over a smaller one without a label: with "GND" unlabelled and "VCC"
    // labelled, "VCC" becomes primary. Without power ports this stays empty, and class 0 is then
    // empty as well.
    primary_ = best_labelled ? best_labelled : best;
    return {};
  }

  // Tells whether `moving` belongs before `left`, both being of the class given. Names decide
  // first, and class 2 goes straight to the ordinals.
  DesignResult<bool> precedes_within(int source_class, std::size_t moving, std::size_t left) {
    auto c = source(moving);
    if (!c) return platform::forward_error(c);
    auto p = source(left);
    if (!p) return platform::forward_error(p);
    const CompiledNet& c_net = *(*c)->row;
    const CompiledNet& p_net = *(*p)->row;
    if (source_class == 0) {
      if (!primary_) return std::unexpected(publication_invariant("power source has no name"));
      const auto c_name = power_name(c_net);
      const auto p_name = power_name(p_net);
      if (!c_name || !p_name) return std::unexpected(publication_invariant("power source has no primary name"));
      // Both comparisons are charged in advance. Just the match with the primary name counts: if
      // "GND" is primary, "VCC" with ordinal 3 stays ahead of "VAA" with ordinal 5, because
      // neither matches.
      if (auto charged = budget_.test(2); !charged) return platform::forward_error(charged);
      const bool c_primary = naming::compare_ignore_case(*c_name, *primary_) == 0;
      const bool p_primary = naming::compare_ignore_case(*p_name, *primary_) == 0;
      if (c_primary != p_primary) return c_primary;
    } else if (source_class == 1) {
      auto c_port = least_port_name(c_net.endpoints, budget_);
      if (!c_port) return platform::forward_error(c_port);
      auto p_port = least_port_name(p_net.endpoints, budget_);
      if (!p_port) return platform::forward_error(p_port);
      if (auto charged = budget_.test(); !charged) return platform::forward_error(charged);
      const auto order = naming::compare_ignore_case(*c_port, *p_port);
      if (order != 0) return order < 0;
    }
    // The ordinal settles ties, so equal names still come out in a fixed order.
    return (*c)->ordinal < (*p)->ordinal;
  }

  OwnedNetIndex& index_;
  PublicationBudget& budget_;
  std::optional<std::string_view> primary_;
};

// The kind of a link is read from its id. Links with either marker contribute all their evidence;
// the others bring names, aliases and link ids.
bool full_link(std::string_view id) {
  return id.find(":bus_member_link:") != std::string_view::npos || id.find(":bus_wide_link:") != std::string_view::npos;
}

// The places in the index of the group's sources, in the group's order, each charged as a
// cross-reference and found by `find` (from the source's position in the group and its id).
template <class Find>
DesignResult<std::vector<std::size_t>> claim_sources(FlatGroup& group, OwnedNetIndex& physical_nets,
                                                     PublicationBudget& budget, Find find) {
  std::vector<std::size_t> positions;
  if (auto r = reserve_items(positions, group.sources.size(), kPublicationPhase, "ordered_physical_sources"); !r) {
    return platform::forward_error(r);
  }
  for (std::size_t k = 0; k < group.sources.size(); ++k) {
    // Taken by reference, because its address is stored in the index entry and the id is later
    // moved out through it. The group's source list must not change until then.
    std::string& source = group.sources[k];
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    DesignResult<OwnedNet*> owned = find(k, source);
    if (!owned) return platform::forward_error(owned);
    (*owned)->group_source = &source;
    // `find` has to return a pointer into `physical_nets`; the difference from its start is the
    // position the later steps work with.
    positions.push_back(static_cast<std::size_t>(*owned - physical_nets.data()));
  }
  return positions;
}

// Declared ahead because both public overloads end here once they have their positions, and they
// differ only in how a source is found.
DesignResult<std::optional<CompiledNet>> build_claimed_row(FlatGroup& group, std::vector<std::size_t> positions,
                                                           OwnedNetIndex& physical_nets, OwnedNetIndex& link_nets,
                                                           std::string_view hierarchy_mode, PublicationBudget& budget);

}  // namespace

// Finds each source by its id. An empty optional in the result means that the group gives no row,
// which is different from an error.
DesignResult<std::optional<CompiledNet>> build_flat_net_row(FlatGroup& group, OwnedNetIndex& physical_nets,
                                                            OwnedNetIndex& link_nets, std::string_view hierarchy_mode,
                                                            PublicationBudget& budget) {
  auto positions = claim_sources(group, physical_nets, budget, [&](std::size_t, const std::string& source) {
    return find_owned_net(physical_nets, source);
  });
  if (!positions) return platform::forward_error(positions);
  return build_claimed_row(group, std::move(*positions), physical_nets, link_nets, hierarchy_mode, budget);
}

// Takes the place of each source from the caller and so avoids the lookup by id. `places` runs
// parallel to the group's sources.
DesignResult<std::optional<CompiledNet>> build_flat_net_row(FlatGroup& group, std::span<const std::uint64_t> places,
                                                            OwnedNetIndex& physical_nets, OwnedNetIndex& link_nets,
                                                            std::string_view hierarchy_mode,
                                                            PublicationBudget& budget) {
  // Checked before any place is read, since places[k] is indexed by the source's position in the
  // group.
  if (places.size() != group.sources.size()) {
    return std::unexpected(publication_invariant("flattened group source places are not aligned"));
  }
  auto positions = claim_sources(group, physical_nets, budget, [&](std::size_t k, const std::string&) {
    return owned_net_at(physical_nets, places[k]);
  });
  if (!positions) return platform::forward_error(positions);
  return build_claimed_row(group, std::move(*positions), physical_nets, link_nets, hierarchy_mode, budget);
}

namespace {

DesignResult<std::optional<CompiledNet>> build_claimed_row(FlatGroup& group, std::vector<std::size_t> positions,
                                                           OwnedNetIndex& physical_nets, OwnedNetIndex& link_nets,
                                                           std::string_view hierarchy_mode, PublicationBudget& budget) {
  if (flat_modes(hierarchy_mode).hierarchical) {
    // In the hierarchical modes a linked group keeps the order of its source list. An unlinked one
    // is sorted by ordinal, and equal ordinals keep their relative order.
    if (!group.linked && positions.size() >= 2) {
      std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return physical_nets[a].ordinal < physical_nets[b].ordinal;
      });
    }
  } else {
    SourceOrder order(physical_nets, budget);
    if (auto r = order.order(positions); !r) return platform::forward_error(r);
  }

  CompiledNet row;
  row.scope = compiled_net::kCompiledFlatScope;
  if (auto r = reserve_items(row.source_net_ids, positions.size(), kPublicationPhase, "flattened_source_net_id"); !r) {
    return platform::forward_error(r);
  }
  for (const std::size_t position : positions) {
    if (position >= physical_nets.size()) return std::unexpected(publication_invariant("flattened source position is invalid"));
    OwnedNet& owned = physical_nets[position];
    // The length charged comes from the index key, before the id itself is moved out of the group
    // into the row.
    if (auto charged = budget.add_generated_text(owned.key.size()); !charged) return platform::forward_error(charged);
    // A net the group names twice is refused below, before the row is kept.
    row.source_net_ids.push_back(std::move(*owned.group_source));
  }

  FlattenedEvidence evidence;
  // A group with one source and no links can be built straight from that net's lists.
  const bool only = positions.size() == 1 && group.links.empty();
  for (const std::size_t position : positions) {
    if (position >= physical_nets.size()) return std::unexpected(publication_invariant("flattened source position is invalid"));
    OwnedNet& owned = physical_nets[position];
    // The cleared pointer doubles as a mark of use: if the group lists a net twice, the second
    // visit finds null and the build ends here. The net itself is untouched, so the reference
    // taken below stays good.
    if (!owned.row) return std::unexpected(publication_invariant("flattened group references one net more than once"));
    const CompiledNet& net = *owned.row;
    owned.row = nullptr;
    evidence.facts.merge(owned.facts);
    if (auto r = merge_flattened_evidence(evidence, net, true, true, only); !r) return platform::forward_error(r);
  }
  for (const std::string& link : group.links) {
    // Links are gathered after all sources, so their evidence follows that of the sources in each
    // list.
    if (auto charged = budget.cross_reference(); !charged) return platform::forward_error(charged);
    auto owned = find_owned_net(link_nets, link);
    if (!owned) return platform::forward_error(owned);
    const CompiledNet& net = *(*owned)->row;
    (*owned)->row = nullptr;
    if (auto r = merge_flattened_evidence(evidence, net, false, full_link(link)); !r) {
      return platform::forward_error(r);
    }
  }
  if (!evidence.has_sources) return std::unexpected(publication_invariant("flattened group has no source rows"));

  for (NameAliasCandidate& candidate : evidence.alias_candidates) {
    if (candidate.name.empty() || candidate.name == group.name ||
        (candidate.auto_named && candidate.has_sheet_entry && evidence.has_net_label)) {
      continue;
    }
    if (auto room = reserve_more(evidence.aliases, 1, kPublicationPhase, "flattened_strings"); !room) {
      return std::unexpected(allocation_failed(kPublicationPhase, "flattened_strings", 1));
    }
    // The current list size serves as the ordinal, which places net names after the aliases the
    // nets brought along.
    const std::uint64_t ordinal = evidence.aliases.size();
    evidence.aliases.push_back({std::move(candidate.name), ordinal});
  }
  // The loop above filtered net names; this removes empty aliases and the group's own name from
  // what the nets themselves listed.
  std::erase_if(evidence.aliases,
                [&](const Ordinal<std::string>& alias) { return alias.value.empty() || alias.value == group.name; });
  auto aliases = unique_ordinal_strings(std::move(evidence.aliases));
  if (!aliases) return platform::forward_error(aliases);
  // Sorting follows the removal of duplicates, so repeated aliases add no work to it.
  if (auto r = sort_aliases_by_net_key(*aliases, budget); !r) return platform::forward_error(r);
  row.aliases = std::move(*aliases);

  auto terminals = unique_terminals(evidence, budget);
  if (!terminals) return platform::forward_error(terminals);
  row.terminals = std::move(*terminals);
  // A row without terminals that is not published is left before its other lists are built:
  // nothing after this charges the budget.
  if (row.terminals.empty() && !terminal_less_row_is_published(evidence.facts)) return std::optional<CompiledNet>();

  const CompiledNet* only_net = evidence.only;
  auto documents = only_net != nullptr ? unique_listed_strings(only_net->physical_documents)
                                       : unique_viewed_strings(std::move(evidence.physical_documents));
  if (!documents) return platform::forward_error(documents);
  row.physical_documents = std::move(*documents);
  auto endpoints = only_net != nullptr ? unique_listed_endpoints(only_net->endpoints)
                                       : unique_viewed_endpoints(std::move(evidence.endpoints));
  if (!endpoints) return platform::forward_error(endpoints);
  row.endpoints = std::move(*endpoints);
  // The members few rows have are gathered apart and handed to the row at the end.
  compiled_net::CompiledNetRareMembers rare;
  // Two helpers are needed because some lists are plain members while the rare ones are reached
  // through accessor functions. Both return null for a row of several nets, which tells the loop
  // below to use the gathered views.
  const auto own = [&](const std::vector<CompiledNetItem>& (CompiledNet::*list)() const) {
    return only_net != nullptr ? &(only_net->*list)() : nullptr;
  };
  const auto own_list = [&](std::vector<CompiledNetItem> CompiledNet::*list) {
    return only_net != nullptr ? &(only_net->*list) : nullptr;
  };
  for (auto [target, list, listed] :
       {std::tuple{&row.active_items, &evidence.active_items, own_list(&CompiledNet::active_items)},
        std::tuple{&row.removed_items, &evidence.removed_items, own_list(&CompiledNet::removed_items)},
        std::tuple{&rare.removed_harness_entries, &evidence.removed_harness_entries,
                   own(&CompiledNet::removed_harness_entries)},
        std::tuple{&row.lines, &evidence.lines, own_list(&CompiledNet::lines)},
        std::tuple{&rare.graphical_artifacts, &evidence.graphical_artifacts, own(&CompiledNet::graphical_artifacts)}}) {
    auto items = listed != nullptr ? unique_listed_items(*listed) : unique_viewed_items(std::move(*list));
    if (!items) return platform::forward_error(items);
    *target = std::move(*items);
  }
  auto visited = only_net != nullptr ? unique_listed_visited(only_net->visited_objects)
                                     : unique_ordinal_visited(std::move(evidence.visited_objects));
  if (!visited) return platform::forward_error(visited);
  row.visited_objects = std::move(*visited);
  // There is no single-net case here: such a row has no links, so the list is empty.
  auto link_ids = unique_viewed_strings(std::move(evidence.link_ids));
  if (!link_ids) return platform::forward_error(link_ids);
  row.link_ids = std::move(*link_ids);

  auto name = copy_generated(group.name, budget);
  if (!name) return platform::forward_error(name);
  row.net_name = std::move(*name);
  auto original = copy_generated(group.original_name, budget);
  if (!original) return platform::forward_error(original);
  row.original_name = std::move(*original);
  // An override left unset in the group stays unset in the row; it is not replaced by the name.
  if (group.override_name) {
    auto override_name = copy_generated(*group.override_name, budget);
    if (!override_name) return platform::forward_error(override_name);
    rare.override_name = std::move(*override_name);
  }
  row.auto_named = group.auto_named;
  // Counted after duplicates are gone, so one terminal reported by two sources still makes a
  // single-pin net.
  row.single_pin = row.terminals.size() == 1;
  // Done last, once the harness entries, artifacts and override are all in place, since `rare` is
  // moved into the row. A failure discards the row.
  if (!row.set_rare_members(std::move(rare))) {
    return std::unexpected(allocation_failed(kPublicationPhase, "flattened_rare_members", 1));
  }
  return std::optional<CompiledNet>(std::move(row));
}

}  // namespace

}  // namespace norvex::design::internal::flattened
