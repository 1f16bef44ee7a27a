/*
 * Joins the points of a sheet that share a name and collects the names proposed for the resulting
 * nets. Net labels, power ports and connectors, visible pins, sheet entries and ports, and hidden
 * pins are handled in turn, and a last step joins equal names across kinds. The steps share the
 * union-find, the anchored items' attachments and the trace, and later steps rely on what earlier
 * ones wrote there. Names are grouped by their key, while candidates keep the name as written.
 */
#include "design/internal/local_scalar/trace/trace.hpp"

#include <utility>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_scalar/trace/pin_naming.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::trace {
namespace {

using connectivity::ConnectivityGraph;
using netlist::UnionFind;

// Chains neighbours, so three points take two unions. The bound is written as k + 1 so that an
// empty list does not wrap around; a list of one point joins nothing.
DesignResult<void> join_points(UnionFind& union_find, const std::vector<ConnectivityPoint>& points) {
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    if (auto joined = union_find.unite(points[k], points[k + 1]); !joined) return joined;
  }
  return {};
}

template <class Map>
DesignResult<void> join_groups(UnionFind& union_find, const Map& groups) {
  // The maps passed here are ordered by key, so the unions run in key order, and within one key in
  // the order the points were collected.
  for (const auto& [key, points] : groups) {
    if (auto joined = join_points(union_find, points); !joined) return joined;
  }
  return {};
}

// The root of the item's point, written to the item.
DesignResult<ConnectivityPoint> trace_item(UnionFind& union_find, AnchoredNamedItem& item) {
  auto root = union_find.ensure_key(item.point);
  // A snapshot: later unions do not update `item.root`, so code that needs the current root has to
  // ask the union-find again.
  if (root) item.root = *root;
  return root;
}

// Requires `named_item` to be a valid index into the sheet's named items.
const NamedItem& item_of(const LocalScalarContext& context, const AnchoredNamedItem& anchored) {
  return context.sources->named_items[anchored.named_item];
}

NetNameCandidate item_candidate(const LocalScalarContext& context, const AnchoredNamedItem& anchored) {
  const NamedItem& item = item_of(context, anchored);
  return {NameSourceKind::NamedItem, anchored.named_item, item.name, name_source_rank(item.kind, context.options)};
}

// A name of white space alone counts as none. The trimming serves this test only; candidates carry
// the untrimmed name.
bool has_hidden_net_name(const LocalPin& pin) {
  return pin.hidden && !core::trim_unicode_white_space(pin.hidden_net_name).empty();
}

// The pins of a floating cluster that name their net by a hidden net name, as indices in `pins`.
template <class Visit>
void for_each_named_hidden_pin(const LocalScalarContext& context, const ConnectivityGraph& graph, Visit&& visit) {
  for (const ConnectivityPoint& floating : graph.floating_roots) {
    const auto group = graph.pin_groups.find(floating);
    if (group == graph.pin_groups.end()) continue;
    for (const std::uint32_t graph_pin : group->second) {
      // Groups hold positions in the active pin list, not in `pins`. With active indices {0, 2,
      // 5}, graph pin 1 is `pins[2]`.
      const std::uint64_t pin = context.active_pin_indices[graph_pin];
      if (has_hidden_net_name(context.sources->pins[pin])) visit(floating, pin);
    }
  }
}

// Besides joining and proposing names, this turns floating power ports into attached ones. The
// cross-category step depends on that, since it leaves floating power ports out of its power side.
DesignResult<void> trace_power_ports(LocalScalarContext& context, UnionFind& union_find,
                                     std::vector<AnchoredNamedItem>& anchored, NetNameOrder& order) {
  // The kind is part of the key, so a power port and a cross-sheet connector of one name are not
  // joined with each other here.
  std::map<std::pair<NamedItemKind, std::string>, std::vector<ConnectivityPoint>> groups;
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    if (source.kind != NamedItemKind::PowerPort && source.kind != NamedItemKind::CrossSheetConnector) continue;
    auto root = trace_item(union_find, item);
    if (!root) return platform::forward_error(root);
    auto key = name_key(context, source.name, "local_scalar_power_name_key");
    if (!key) return platform::forward_error(key);
    groups[{source.kind, std::move(*key)}].push_back(*root);
    if (auto recorded = record_net_name_candidate(order, *root, item_candidate(context, item)); !recorded) {
      return recorded;
    }
    // Power ports and cross-sheet connectors are attached by their names.
    if (item.attachment == AnchoredNamedItem::kFloating) item.attachment = AnchoredNamedItem::kNamedItem;
  }
  return join_groups(union_find, groups);
}

// Proposes one name per pin group, taken from the visible pin that `compare_pins_for_naming` puts
// first.
DesignResult<void> name_pins_automatically(LocalScalarContext& context, const ConnectivityGraph& graph,
                                           NetNameOrder& order) {
  const LocalScalarSources& sources = *context.sources;
  for (const auto& [root, graph_pins] : graph.pin_groups) {
    const LocalPin* choice = nullptr;
    std::uint64_t choice_index = 0;
    for (const std::uint32_t graph_pin : graph_pins) {
      const std::uint64_t index = context.active_pin_indices[graph_pin];
      const LocalPin& pin = sources.pins[index];
      // A group with only hidden pins ends with no choice and gets no automatic name.
      if (pin.hidden) continue;
      if (choice == nullptr) {
        choice = &pin;
        choice_index = index;
        continue;
      }
      // The first visible pin is taken without a test, so four visible pins charge three.
      if (auto charged = context.charge_candidate_test(); !charged) return charged;
      auto order_of = compare_pins_for_naming(pin, *choice, sources.components);
      if (!order_of) return platform::forward_error(order_of);
      if (*order_of < 0) {
        choice = &pin;
        choice_index = index;
      }
    }
    if (choice == nullptr) continue;
    // An index outside the component list gives an empty designator, and pin "3" is then named
    // "Net_3".
    const std::string_view component = choice->component < sources.components.size()
                                           ? std::string_view(sources.components[choice->component].designator)
                                           : std::string_view();
    NetNameCandidate candidate{NameSourceKind::Pin, choice_index, automatic_pin_name(component, choice->designator),
                               pin_name_rank(context.options)};
    // `root` is the group's key in the graph, not looked up again after the label and power joins.
    // Candidates of one net may therefore sit under several points until `final_net_name_order`
    // gathers them.
    if (auto recorded = record_net_name_candidate(order, root, std::move(candidate)); !recorded) return recorded;
  }
  return {};
}

// Sheet entries only propose names here, while ports are also joined by name.
DesignResult<void> trace_sheet_entries_and_ports(LocalScalarContext& context, UnionFind& union_find,
                                                 std::vector<AnchoredNamedItem>& anchored, NetNameOrder& order) {
  for (AnchoredNamedItem& item : anchored) {
    if (item_of(context, item).kind != NamedItemKind::SheetEntry) continue;
    auto root = trace_item(union_find, item);
    if (!root) return platform::forward_error(root);
    // Checked after the trace, so the entry's root is written even when entries may not name nets.
    if (!context.options.allow_sheet_entry_net_names) continue;
    if (auto recorded = record_net_name_candidate(order, *root, item_candidate(context, item)); !recorded) {
      return recorded;
    }
  }
  // Ports of one name are joined whether or not ports may name nets.
  std::map<std::string, std::vector<ConnectivityPoint>> ports;
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    if (source.kind != NamedItemKind::Port) continue;
    auto root = trace_item(union_find, item);
    if (!root) return platform::forward_error(root);
    auto key = name_key(context, source.name, "local_scalar_port_name_key");
    if (!key) return platform::forward_error(key);
    ports[std::move(*key)].push_back(*root);
    if (!context.options.allow_port_net_names) continue;
    if (auto recorded = record_net_name_candidate(order, *root, item_candidate(context, item)); !recorded) {
      return recorded;
    }
  }
  return join_groups(union_find, ports);
}

// Joins floating clusters whose hidden pins carry one net name, then proposes a single candidate
// for the joined net.
DesignResult<void> trace_hidden_pins(LocalScalarContext& context, UnionFind& union_find, const ConnectivityGraph& graph,
                                     NetNameOrder& order) {
  const LocalScalarSources& sources = *context.sources;
  std::map<std::string, std::vector<std::pair<ConnectivityPoint, std::uint64_t>>> groups;
  DesignResult<void> keyed;
  for_each_named_hidden_pin(context, graph, [&](const ConnectivityPoint& floating, std::uint64_t pin) {
    // The visitor cannot stop the walk, so after the first failure the remaining calls return at
    // once and `keyed` keeps that first error.
    if (!keyed) return;
    auto key = name_key(context, sources.pins[pin].hidden_net_name, "local_scalar_hidden_pin_name_key");
    if (!key) {
      keyed = platform::forward_error(key);
      return;
    }
    groups[std::move(*key)].emplace_back(floating, pin);
  });
  if (!keyed) return keyed;
  const std::int64_t rank = pin_name_rank(context.options);
  for (const auto& [key, entries] : groups) {
    std::vector<ConnectivityPoint> roots;
    if (auto reserved = reserve_items(roots, entries.size(), kLocalScalarPhase, "hidden_pin_roots"); !reserved) {
      return platform::forward_error(reserved);
    }
    for (const auto& entry : entries) roots.push_back(entry.first);
    // Joined before the root is asked for below, so the candidate is filed under the root of the
    // whole group.
    if (auto joined = join_points(union_find, roots); !joined) return joined;
    // A group exists only because an entry was added to it, so `front()` is valid.
    NetNameCandidate choice{NameSourceKind::HiddenPin, entries.front().second,
                            sources.pins[entries.front().second].hidden_net_name, rank};
    for (std::size_t k = 1; k < entries.size(); ++k) {
      if (auto charged = context.charge_candidate_test(); !charged) return charged;
      const std::uint64_t pin = entries[k].second;
      NetNameCandidate candidate{NameSourceKind::HiddenPin, pin, sources.pins[pin].hidden_net_name, rank};
      // The ranks are equal, so only the text decides between spellings that share a key.
      auto better = is_better_name_candidate(candidate, choice);
      if (!better) return platform::forward_error(better);
      if (*better) choice = std::move(candidate);
    }
    // Each entry passed this same test when it was collected, so a failure means the choice no
    // longer points at one of them. It has to run before `choice` is moved from below.
    if (!has_hidden_net_name(sources.pins[choice.source_index])) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "hidden-pin group lost its authored name"));
    }
    auto root = union_find.ensure_key(entries.front().first);
    if (!root) return platform::forward_error(root);
    if (auto recorded = record_net_name_candidate(order, *root, std::move(choice)); !recorded) return recorded;
  }
  return {};
}

// The cross-category step runs last because it reads the floating label groups left by the label
// step and the attachments set by the power port step. The first error ends the trace.
DesignResult<LocalNameTrace> trace_names(LocalScalarContext& context, UnionFind& union_find,
                                         const ConnectivityGraph& graph, std::vector<AnchoredNamedItem>& anchored) {
  LocalNameTrace trace;
  if (auto traced = trace_net_labels(context, union_find, anchored, trace); !traced) {
    return platform::forward_error(traced);
  }
  if (auto traced = trace_power_ports(context, union_find, anchored, trace.net_name_order); !traced) {
    return platform::forward_error(traced);
  }
  if (auto named = name_pins_automatically(context, graph, trace.net_name_order); !named) {
    return platform::forward_error(named);
  }
  if (auto traced = trace_sheet_entries_and_ports(context, union_find, anchored, trace.net_name_order); !traced) {
    return platform::forward_error(traced);
  }
  if (auto traced = trace_hidden_pins(context, union_find, graph, trace.net_name_order); !traced) {
    return platform::forward_error(traced);
  }
  if (auto joined = join_cross_category_names(context, union_find, graph, anchored, trace); !joined) {
    return platform::forward_error(joined);
  }
  return trace;
}

}  // namespace

DesignResult<void> trace_net_labels(LocalScalarContext& context, UnionFind& union_find,
                                    std::vector<AnchoredNamedItem>& anchored, LocalNameTrace& trace) {
  std::map<std::string, std::vector<ConnectivityPoint>> labels_by_name;
  // Keyed by the roots as they were before any label was joined. `labelled_roots` lists the same
  // keys in order of first sight, so they still find their candidates after the unions.
  std::map<ConnectivityPoint, std::vector<NetNameCandidate>> candidates_by_root;
  std::vector<ConnectivityPoint> labelled_roots;
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    if (source.kind != NamedItemKind::NetLabel) continue;
    auto root = trace_item(union_find, item);
    if (!root) return platform::forward_error(root);
    auto key = name_key(context, source.name, "local_scalar_label_name_key");
    if (!key) return platform::forward_error(key);
    NetNameCandidate candidate = item_candidate(context, item);
    if (item.attachment != AnchoredNamedItem::kFloating) {
      labels_by_name[std::move(*key)].push_back(*root);
      // Labels "A" and "B" on one net share a root: one entry with two candidates, and the root is
      // listed once.
      auto [entry, created] = candidates_by_root.try_emplace(*root);
      if (created) labelled_roots.push_back(*root);
      entry->second.push_back(std::move(candidate));
      continue;
    }
    auto [group, created] = trace.floating_label_groups.try_emplace(std::move(*key));
    if (created) {
      group->second.candidate = std::move(candidate);
    } else {
      auto better = is_better_name_candidate(candidate, group->second.candidate);
      if (!better) return platform::forward_error(better);
      if (*better) group->second.candidate = std::move(candidate);
    }
    // Every floating label of the name is listed, including those whose candidate lost.
    group->second.members.push_back(item.named_item);
  }
  if (auto joined = join_groups(union_find, labels_by_name); !joined) return joined;

  // A floating label joins the net of a connected label of its name.
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    if (source.kind != NamedItemKind::NetLabel || item.attachment != AnchoredNamedItem::kFloating) continue;
    auto key = name_key(context, source.name, "local_scalar_floating_label_attachment_key");
    if (!key) return platform::forward_error(key);
    const auto labels = labels_by_name.find(*key);
    // Stays floating for now; the cross-category step may still attach it to a power name.
    if (labels == labels_by_name.end()) continue;
    // One union is enough, because the connected labels of this name have just been joined with
    // one another.
    if (auto joined = union_find.unite(item.point, labels->second.front()); !joined) return joined;
    item.attachment = AnchoredNamedItem::kNamedItem;
  }
  // The header has no increment: `erase` already returns the next group. Groups left afterwards
  // are the names that no connected label carries.
  for (auto group = trace.floating_label_groups.begin(); group != trace.floating_label_groups.end();) {
    const auto labels = labels_by_name.find(group->first);
    if (labels == labels_by_name.end()) {
      ++group;
      continue;
    }
    // The first label's root already has an entry in `candidates_by_root` and is in
    // `labelled_roots`, so the floating group's best name competes in the loop below.
    if (!labels->second.empty()) candidates_by_root[labels->second.front()].push_back(group->second.candidate);
    group = trace.floating_label_groups.erase(group);
  }

  // Say "A" labels P and Q, and "B" also labels Q. P offers "A", Q offers the better of "A" and
  // "B", which is "A", and both are recorded under the one root that P and Q now share.
  for (const ConnectivityPoint& labelled : labelled_roots) {
    const std::vector<NetNameCandidate>& candidates = candidates_by_root[labelled];
    // Each root was listed together with its first candidate, so an empty list means the two have
    // come apart.
    if (candidates.empty()) {
      return std::unexpected(invariant_failed(kLocalScalarPhase, "label root has no naming candidate"));
    }
    const NetNameCandidate* best = &candidates.front();
    for (std::size_t k = 1; k < candidates.size(); ++k) {
      auto better = is_better_name_candidate(candidates[k], *best);
      if (!better) return platform::forward_error(better);
      if (*better) best = &candidates[k];
    }
    auto root = union_find.ensure_key(labelled);
    if (!root) return platform::forward_error(root);
    if (auto recorded = record_net_name_candidate(trace.net_name_order, *root, *best); !recorded) return recorded;
  }
  return {};
}

// Joins equal names within two sides that are kept apart: connected labels, power ports and hidden
// pins on one, cross-sheet connectors and ports on the other. A power port "VCC" and a connected
// label "VCC" become one net, while a port "VCC" is not joined to them by its name.
DesignResult<void> join_cross_category_names(LocalScalarContext& context, UnionFind& union_find,
                                             const ConnectivityGraph& graph, std::vector<AnchoredNamedItem>& anchored,
                                             LocalNameTrace& trace) {
  std::map<std::string, std::vector<ConnectivityPoint>> power_side;
  std::map<std::string, std::vector<ConnectivityPoint>> port_side;
  // Names from power ports and hidden pins only. A name known just from connected labels is not
  // needed, since the label step has already joined its floating labels.
  std::set<std::string, std::less<>> power_names;
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    auto key = name_key(context, source.name, "local_scalar_cross_category_name_key");
    if (!key) return platform::forward_error(key);
    const bool port_side_kind = source.kind == NamedItemKind::CrossSheetConnector || source.kind == NamedItemKind::Port;
    const bool power_side_kind = (source.kind == NamedItemKind::NetLabel || source.kind == NamedItemKind::PowerPort) &&
                                 item.attachment != AnchoredNamedItem::kFloating;
    // Drops sheet entries and the labels still floating; those labels are looked at again once
    // `power_names` is complete.
    if (!port_side_kind && !power_side_kind) continue;
    // Asked anew rather than read from `item.root`, which may predate later unions.
    auto root = union_find.ensure_key(item.point);
    if (!root) return platform::forward_error(root);
    if (port_side_kind) {
      port_side[std::move(*key)].push_back(*root);
      continue;
    }
    // Inserted as a copy, before the next line moves the key away.
    if (source.kind == NamedItemKind::PowerPort) power_names.insert(*key);
    power_side[std::move(*key)].push_back(*root);
  }

  const LocalScalarSources& sources = *context.sources;
  DesignResult<void> keyed;
  for_each_named_hidden_pin(context, graph, [&](const ConnectivityPoint& floating, std::uint64_t pin) {
    if (!keyed) return;
    auto key = name_key(context, sources.pins[pin].hidden_net_name, "local_scalar_hidden_cross_category_name_key");
    if (!key) {
      keyed = platform::forward_error(key);
      return;
    }
    power_names.insert(*key);
    power_side[std::move(*key)].push_back(floating);
  });
  if (!keyed) return keyed;

  // A floating label carrying a power name joins that power net and names it with the rest.
  for (AnchoredNamedItem& item : anchored) {
    const NamedItem& source = item_of(context, item);
    if (source.kind != NamedItemKind::NetLabel || item.attachment != AnchoredNamedItem::kFloating) continue;
    auto key = name_key(context, source.name, "local_scalar_floating_label_name_key");
    if (!key) return platform::forward_error(key);
    if (!power_names.contains(*key)) continue;
    auto root = union_find.ensure_key(item.point);
    if (!root) return platform::forward_error(root);
    if (auto recorded = record_net_name_candidate(trace.net_name_order, *root, item_candidate(context, item));
        !recorded) {
      return recorded;
    }
    // The name no longer counts as floating. For a second floating label of the same name the
    // group is already gone and this erases nothing. The key is still needed here, so the move
    // comes after.
    trace.floating_label_groups.erase(*key);
    power_side[std::move(*key)].push_back(*root);
    item.attachment = AnchoredNamedItem::kNamedItem;
  }
  if (auto joined = join_groups(union_find, power_side); !joined) return joined;
  return join_groups(union_find, port_side);
}

// The union-find and the anchored items are changed in place, so on an error they keep whatever
// was joined or attached before it.
DesignResult<LocalNameTrace> trace_local_names(LocalScalarContext& context, UnionFind& union_find,
                                               const ConnectivityGraph& graph,
                                               std::vector<AnchoredNamedItem>& anchored) {
  // The working maps grow without reservations of their own; running out of memory there is
  // reported under the trace.
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) {
    // Marked before the work starts, so that an allocation failing inside the trace is reported
    // under this name.
    site.mark("local_name_trace", anchored.size());
    return trace_names(context, union_find, graph, anchored);
  });
}

}  // namespace norvex::design::internal::local_scalar::trace
