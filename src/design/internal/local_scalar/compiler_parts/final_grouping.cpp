/*
 * Turns the joined points of a sheet into its finished list of nets. Tracing by name comes first
 * and works on the shared union-find; pins, wire ids, ports and named items are then grouped again
 * under the roots that hold after it. From these groups the net rows and the nets are built, put
 * in order and renumbered. Last, the saved wire and port roots are looked up among the renumbered
 * nets, which is why those lookups cannot move any earlier.
 */
#include "design/internal/local_scalar/compiler_parts/final_grouping.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_scalar/compiler_parts/identities.hpp"
#include "design/internal/local_scalar/compiler_parts/local_nets.hpp"
#include "design/internal/local_scalar/compiler_parts/managed_order.hpp"
#include "design/internal/local_scalar/compiler_parts/net_rows.hpp"
#include "design/internal/local_scalar/trace/trace.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using netlist::UnionFind;

// The largest value in all eight places, so a wire id without a key sorts behind those that have
// one.
constexpr WireSortKey kNoSortKey = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};

// Each fraction follows directly after its whole part, so x is settled completely before y is
// looked at.
auto point_words(const ConnectivityPoint& p) { return std::tuple(p.x, p.x_frac, p.y, p.y_frac); }

// Takes the smallest segment of the wire, with the lower end of each segment written first, so the
// direction in which the wire was drawn does not matter. For the points (5,0), (0,0), (0,3) the
// segments become (0,0)-(5,0) and (0,0)-(0,3), and the second wins because its far x is 0 rather
// than 5. A wire with fewer than two points has no segment and gives no key.
std::optional<WireSortKey> wire_sort_key(const ConnectivityWire& wire) {
  std::optional<WireSortKey> best;
  // Written as k + 1 so that an empty wire ends the loop at once; size() - 1 would wrap around to
  // a huge unsigned number.
  for (std::size_t k = 0; k + 1 < wire.points.size(); ++k) {
    ConnectivityPoint low = wire.points[k];
    ConnectivityPoint high = wire.points[k + 1];
    if (point_words(high) < point_words(low)) std::swap(low, high);
    const WireSortKey key{low.x, low.x_frac, low.y, low.y_frac, high.x, high.x_frac, high.y, high.y_frac};
    if (!best || key < *best) best = key;
  }
  return best;
}

// Takes the build and the anchored items by value, because the union-find is worked on further and
// the wire texts are moved out of it. The graph is only read, and its points therefore have to be
// looked up again for their current root.
DesignResult<LocalNetGrouping> finalize(LocalScalarContext& context, connectivity::ConnectivityIndexBuild build,
                                        const connectivity::ConnectivityGraph& graph,
                                        std::vector<AnchoredNamedItem> anchored, AllocationSite& site) {
  const LocalScalarSources& sources = *context.sources;
  UnionFind& union_find = build.union_find;

  // Must run before the roots below are looked up. Names can join points that no wire connects,
  // and a root taken earlier could then no longer be the one its net goes by.
  auto trace = trace::trace_local_names(context, union_find, graph, anchored);
  if (!trace) return platform::forward_error(trace);

  std::vector<std::pair<ConnectivityPoint, std::uint64_t>> placed_pins;
  if (auto room = reserve_items(placed_pins, context.active_pin_indices.size(), kLocalScalarPhase, "final_pin_groups");
      !room) {
    return platform::forward_error(room);
  }
  site.mark("final_pin_groups", 1);
  for (const auto& [point, graph_pins] : graph.pin_groups) {
    auto root = union_find.ensure_key(point);
    if (!root) return platform::forward_error(root);
    for (const std::uint32_t graph_pin : graph_pins) {
      // The graph numbers the active pins alone, so its number is translated to the pin's index in
      // the sheet's sources before it is stored.
      placed_pins.emplace_back(*root, context.active_pin_indices[graph_pin]);
    }
  }
  auto pin_groups = FinalPinGroups::from_pairs(std::move(placed_pins), kLocalScalarPhase, "final_pin_groups");
  if (!pin_groups) return platform::forward_error(pin_groups);

  // Counts the single texts and not the groups, because the list below holds one pair per text.
  std::uint64_t wire_texts = 0;
  for (const auto& [point, texts] : build.wire_ids_by_root) wire_texts += texts.size();
  std::vector<std::pair<ConnectivityPoint, std::string>> placed_wires;
  if (auto room = reserve_items(placed_wires, wire_texts, kLocalScalarPhase, "final_wire_id_groups"); !room) {
    return platform::forward_error(room);
  }
  site.mark("final_wire_id_groups", 1);
  for (auto& [point, texts] : build.wire_ids_by_root) {
    // Two groups that were separate when the wires were indexed may now have the same root, and
    // their texts then meet in one final group.
    auto root = union_find.ensure_key(point);
    if (!root) return platform::forward_error(root);
    for (std::string& text : texts) placed_wires.emplace_back(*root, std::move(text));
  }
  // The texts were moved away, so what is left in the groups no longer holds usable ids.
  build.wire_ids_by_root.clear();
  auto wire_groups = FinalWireIdGroups::from_pairs(std::move(placed_wires), kLocalScalarPhase, "final_wire_id_groups");
  if (!wire_groups) return platform::forward_error(wire_groups);

  site.mark("wire_sort_keys", sources.wires.size());
  WireSortKeys sort_keys;
  sort_keys.reserve(sources.wires.size());
  for (const ConnectivityWire& wire : sources.wires) {
    // A repeated uid keeps the key of its first wire with at least two points. The test for two
    // points also guarantees that the key dereferenced below exists.
    if (!wire.wire_uid || wire.points.size() < 2 || sort_keys.contains(*wire.wire_uid)) continue;
    sort_keys.emplace(*wire.wire_uid, *wire_sort_key(wire));
  }
  for (auto& [root, texts] : *wire_groups) {
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const std::string& a, const std::string& b) { return wire_id_less(sort_keys, a, b); });
  }

  // Holds one entry for each wire, empty for a wire without points, so that the position in this
  // list remains the wire's index in the sheet.
  std::vector<std::optional<ConnectivityPoint>> wire_roots;
  if (auto room = reserve_items(wire_roots, sources.wires.size(), kLocalScalarPhase, "wire_occurrence_roots"); !room) {
    return platform::forward_error(room);
  }
  for (const ConnectivityWire& wire : sources.wires) {
    if (wire.points.empty()) {
      wire_roots.emplace_back();
      continue;
    }
    // The first point answers for the whole wire, so the others need no lookup.
    auto root = union_find.ensure_key(wire.points.front());
    if (!root) return platform::forward_error(root);
    wire_roots.emplace_back(*root);
  }

  std::vector<std::optional<ConnectivityPoint>> port_roots;
  if (auto room = reserve_items(port_roots, sources.port_segments.size(), kLocalScalarPhase, "port_segment_roots");
      !room) {
    return platform::forward_error(room);
  }
  for (const PortSegment& port : sources.port_segments) {
    // The binary search needs the active indices in ascending order. A port whose named item is
    // not active gets an empty root instead of being skipped, which keeps this list in step with
    // the port segments.
    if (!std::binary_search(context.active_named_item_indices.begin(), context.active_named_item_indices.end(),
                            port.named_item)) {
      port_roots.emplace_back();
      continue;
    }
    auto root = union_find.ensure_key(port.segment.start);
    if (!root) return platform::forward_error(root);
    port_roots.emplace_back(*root);
  }

  // Named items that touched something (and every port and sheet entry), bucketed by kind and
  // root, buckets in the order first seen. The buckets are runs of one sorted list: a stable sort
  // by key keeps each bucket's items in their order with its first item ahead, and the runs are
  // then taken by the position of that first item.
  using BucketKey = std::pair<NamedItemKind, ConnectivityPoint>;
  // Refers to the anchored item by index, so sorting the buckets moves small rows and not the
  // items with their texts.
  struct Bucketed {
    BucketKey key;
    std::uint64_t item = 0;
  };
  std::vector<Bucketed> bucketed;
  if (auto room = reserve_items(bucketed, anchored.size(), kLocalScalarPhase, "named_item_bucket_order"); !room) {
    return platform::forward_error(room);
  }
  site.mark("named_item_bucket_rows", 1);
  for (std::uint64_t i = 0; i < anchored.size(); ++i) {
    const AnchoredNamedItem& item = anchored[i];
    const NamedItemKind kind = sources.named_items[item.named_item].kind;
    if (item.attachment == AnchoredNamedItem::kFloating && kind != NamedItemKind::Port &&
        kind != NamedItemKind::SheetEntry) {
      continue;
    }
    // An item without a root is filed under its own point. That point is looked up in the
    // union-find further down, like the others.
    bucketed.push_back({BucketKey{kind, item.root ? *item.root : item.point}, i});
  }
  std::stable_sort(bucketed.begin(), bucketed.end(),
                   [](const Bucketed& a, const Bucketed& b) { return a.key < b.key; });
  // One bucket as the half-open range from begin to end in the sorted list.
  struct Run {
    std::uint64_t first_item = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  // If items 0, 1 and 2 have the keys A, B and A, the sorted list holds items 0, 2, 1. The runs
  // are then items 0 and 2, starting with 0, and item 1 alone. Taken by first item, they are
  // placed as 0, 2, 1.
  std::vector<Run> runs;
  for (std::size_t k = 0; k < bucketed.size();) {
    std::size_t end = k + 1;
    while (end < bucketed.size() && !(bucketed[k].key < bucketed[end].key)) ++end;
    runs.push_back({bucketed[k].item, k, end});
    k = end;
  }
  // No two runs share a first item, so this sort needs no tie rule and does not have to be stable.
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.first_item < b.first_item; });
  std::vector<std::pair<ConnectivityPoint, AnchoredNamedItem>> placed_items;
  if (auto room = reserve_items(placed_items, anchored.size(), kLocalScalarPhase, "final_named_item_groups"); !room) {
    return platform::forward_error(room);
  }
  site.mark("final_named_item_groups", 1);
  for (const Run& run : runs) {
    // One lookup serves the whole run, because its items share the same point in their key. Runs
    // of different kinds can still end under the same root, one after the other.
    auto root = union_find.ensure_key(bucketed[run.begin].key.second);
    if (!root) return platform::forward_error(root);
    for (std::size_t k = run.begin; k < run.end; ++k) placed_items.emplace_back(*root, anchored[bucketed[k].item]);
  }
  auto named_item_groups =
      FinalNamedItemGroups::from_pairs(std::move(placed_items), kLocalScalarPhase, "final_named_item_groups");
  if (!named_item_groups) return platform::forward_error(named_item_groups);

  site.mark("final_floating_roots", graph.floating_roots.size());
  FloatingRootSet floating_roots;
  // Floating points that were joined since the graph was built come to the same root here, so they
  // are looked up again before the rows are built.
  for (const ConnectivityPoint& point : graph.floating_roots) {
    auto root = union_find.ensure_key(point);
    if (!root) return platform::forward_error(root);
    floating_roots.insert(*root);
  }

  auto order = trace::final_net_name_order(union_find, trace->net_name_order.roots, trace->net_name_order);
  if (!order) return platform::forward_error(order);
  auto rows = build_local_net_rows(context, *trace, *order, *pin_groups, *named_item_groups, floating_roots);
  if (!rows) return platform::forward_error(rows);
  // Checked before the nets are built, so a sheet with too many nets is refused before that work
  // is done. Exactly as many rows as the limit allows still pass.
  if (rows->size() > context.limits.compiled_nets) {
    return std::unexpected(
        limit_exceeded(kLocalScalarPhase, "compiled_nets", rows->size(), context.limits.compiled_nets));
  }
  auto local_nets = build_local_nets(context, std::move(*rows), *pin_groups, *named_item_groups, *wire_groups);
  if (!local_nets) return platform::forward_error(local_nets);
  // The nets move once, from where they were built straight into their order and final place.
  auto net_order = managed_local_net_order(*local_nets, context);
  if (!net_order) return platform::forward_error(net_order);
  // The removed items go in as well, because a row for a duplicate pin carries the id of its net
  // and has to show the final number.
  auto renumbered = renumber_local_nets(*local_nets, *net_order, context.removed_local_items);
  if (!renumbered) return platform::forward_error(renumbered);

  LocalNetGrouping grouping;
  grouping.ordered_local_nets = std::move(renumbered->ordered_local_nets);
  if (auto room = reserve_items(grouping.wire_net_indices, wire_roots.size(), kLocalScalarPhase, "wire_net_indices");
      !room) {
    return platform::forward_error(room);
  }
  for (const auto& root : wire_roots) {
    // Stays empty for a wire without points and for one whose root has no net in the final list,
    // so each wire keeps its place.
    grouping.wire_net_indices.push_back(root ? renumbered->position_of(*root) : std::nullopt);
  }
  if (auto room = reserve_items(grouping.port_segment_net_indices, port_roots.size(), kLocalScalarPhase,
                                "port_segment_net_indices");
      !room) {
    return platform::forward_error(room);
  }
  for (std::size_t s = 0; s < port_roots.size(); ++s) {
    // Unlike the wires, ports without a net are left out here. The position is therefore no guide
    // to the port, and each entry carries its own segment.
    if (!port_roots[s]) continue;
    if (const auto position = renumbered->position_of(*port_roots[s])) {
      grouping.port_segment_net_indices.push_back({sources.port_segments[s].segment, *position});
    }
  }

  std::uint64_t active = 0;
  // Summing gives the number of active components as long as a set flag is 1.
  for (const std::uint8_t flag : context.active_component_flags) active += flag;
  if (auto room = reserve_items(grouping.local_components, active, kLocalScalarPhase, "local_components"); !room) {
    return platform::forward_error(room);
  }
  site.mark("local_components", active);
  // Flags and components are matched by index. A component beyond the end of the flags counts as
  // inactive and is left out, not read past the end.
  for (std::size_t c = 0; c < sources.components.size() && c < context.active_component_flags.size(); ++c) {
    if (context.active_component_flags[c] == 0) continue;
    const LocalComponent& component = sources.components[c];
    // Made in its place: a row is six texts to move.
    grouping.local_components.emplace_back(component.designator, component.display_value, component.footprint,
                                           component.library_ref, component.description, component.uid,
                                           component.component_kind, component.excluded_kind);
  }
  return grouping;
}

}  // namespace

// Orders wire ids by where their wires lie, and by text when the keys are equal, so two different
// ids never tie. Ids without a key come last and are compared as plain text among themselves,
// where "W10" goes before "W2".
bool wire_id_less(const WireSortKeys& keys, std::string_view a, std::string_view b) {
  const auto ka = keys.find(a);
  const auto kb = keys.find(b);
  const WireSortKey& key_a = ka != nullptr ? *ka : kNoSortKey;
  const WireSortKey& key_b = kb != nullptr ? *kb : kNoSortKey;
  if (key_a != key_b) return key_a < key_b;
  return a < b;
}

DesignResult<LocalNetGrouping> finalize_local_scalar_nets(LocalScalarContext& context,
                                                          connectivity::ConnectivityIndexBuild build,
                                                          const connectivity::ConnectivityGraph& graph,
                                                          std::vector<AnchoredNamedItem> anchored) {
  // The body may run just once, because it moves the build and the anchored items out of the
  // parameters and a second run would find them emptied.
  return with_allocation_site(kLocalScalarPhase, [&](AllocationSite& site) {
    return finalize(context, std::move(build), graph, std::move(anchored), site);
  });
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
