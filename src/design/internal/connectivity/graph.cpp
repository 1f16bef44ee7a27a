/*
 * Groups pins that lie within tolerance of each other into clusters and gives every cluster one
 * root point. Pins are first sorted by whole position to find neighbours cheaply, then joined in a
 * local parent array, then laid out as one row per cluster. Each row is next tied to the wires it
 * touches, joining their points in the caller's union-find, or gets a free point of its own when
 * it touches none. Clusters are handled in order, and each one sees the keys and floating roots
 * added by those before it.
 */
#include "design/internal/connectivity/graph.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/connectivity/free_point.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::connectivity {
namespace {

// The ends of the coordinate range, at which the neighbour search is cut off instead of
// overflowing.
constexpr std::int64_t kHighestWhole = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLowestWhole = std::numeric_limits<std::int64_t>::min();

// Fractions are left out on purpose: pins that differ only in their fractions share a position,
// and the exact distance is tested later.
struct WholePosition {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const WholePosition&) const = default;
};
struct WholePositionHash {
  std::size_t operator()(const WholePosition& p) const noexcept {
    return netlist::PointHash{}(ConnectivityPoint{p.x, p.y, 0, 0});
  }
};

// The pins by whole position: each position's pins ascending, so that the pins placed there
// before pin i are a prefix of its run.
struct PinPlaces {
  std::vector<std::uint32_t> by_position;  // pin indices sorted by (x, y, index)
  // Each position maps to a half-open range [first, end) of by_position.
  std::unordered_map<WholePosition, std::pair<std::uint32_t, std::uint32_t>, WholePositionHash> runs;
};

// For pins at (5,0), (2,0) and (5,0), by_position becomes {1, 0, 2}, with the run [0, 1) for (2,0)
// and [1, 3) for (5,0).
PinPlaces place_pins(std::span<const ConnectivityPoint> pins) {
  PinPlaces places;
  places.by_position.resize(pins.size());
  for (std::uint32_t i = 0; i < pins.size(); ++i) places.by_position[i] = i;
  std::sort(places.by_position.begin(), places.by_position.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (pins[a].x != pins[b].x) return pins[a].x < pins[b].x;
    if (pins[a].y != pins[b].y) return pins[a].y < pins[b].y;
    // The sort is not stable, so the index must break ties; the candidate search needs ascending
    // pins within a run.
    return a < b;
  });
  // Runs inside the graph's checked step, which reports a refusal of this growth.
  core::reserve_bounded(places.runs, pins.size());
  for (std::uint32_t k = 0; k < places.by_position.size();) {
    const ConnectivityPoint& p = pins[places.by_position[k]];
    std::uint32_t end = k + 1;
    while (end < places.by_position.size() && pins[places.by_position[end]].x == p.x &&
           pins[places.by_position[end]].y == p.y) {
      ++end;
    }
    places.runs.emplace(WholePosition{p.x, p.y}, std::pair{k, end});
    k = end;
  }
  return places;
}


}  // namespace

// Appends the pins to the root's group, creating it when absent. Pins already there stay in front,
// as happens when two clusters end at the same root.
DesignResult<void> extend_pin_group(PinGroups& pin_groups, const ConnectivityPoint& root,
                                    std::span<const std::uint32_t> pins) {
  return with_allocation_site(kGraphPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("pin_groups", pins.size());
    auto& list = pin_groups[root];
    std::uint64_t needed = 0;
    if (core::add_wraps(static_cast<std::uint64_t>(list.size()), pins.size(), &needed)) {
      return std::unexpected(allocation_failed(kGraphPhase, "pin_groups", std::numeric_limits<std::uint64_t>::max()));
    }
    // Growing to at least double keeps many small appends linear in total: a full list of 4 that
    // needs 5 goes to 8. The insert below then has its room already.
    if (needed > list.capacity()) {
      const std::uint64_t grown = std::max<std::uint64_t>({static_cast<std::uint64_t>(list.capacity()) * 2, needed, 4});
      if (!platform::try_reserve(list, grown)) return std::unexpected(allocation_failed(kGraphPhase, "pin_groups", needed));
    }
    list.insert(list.end(), pins.begin(), pins.end());
    return {};
  });
}

namespace {

DesignResult<ConnectivityGraph> build_graph(std::span<const ConnectivityPoint> pins, UnionFind& union_find,
                                            ConnectivityIndex& index, std::int64_t tolerance,
                                            std::uint64_t net_items) {
  if (pins.size() > net_items) return std::unexpected(limit_exceeded(kGraphPhase, "net_items", pins.size(), net_items));
  const auto n = static_cast<std::uint32_t>(pins.size());
  std::vector<std::uint32_t> parents;
  if (auto room = reserve_items(parents, n, kGraphPhase, "pin_cluster_parents"); !room) {
    return platform::forward_error(room);
  }
  // Every pin starts as the root of its own cluster.
  for (std::uint32_t i = 0; i < n; ++i) parents.push_back(i);

  // Pins on one spot cluster: with a tolerance, pins at the neighbouring whole positions are
  // looked at too. Only pins placed before a pin are its candidates, in position order.
  auto clustered = with_allocation_site(kGraphPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("pin_cluster_candidates", n);
    const PinPlaces places = place_pins(pins);
    // Any nonzero tolerance widens the search from one whole position to the 3 by 3 block around
    // it.
    const std::int64_t w = tolerance != 0 ? 1 : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      const ConnectivityPoint& p = pins[i];
      // The comparison comes before the subtraction, so a pin at the very end of the range gets a
      // clamped bound rather than a signed overflow. The other three bounds work the same way.
      const std::int64_t x_low = p.x >= kLowestWhole + w ? p.x - w : kLowestWhole;
      const std::int64_t x_high = p.x <= kHighestWhole - w ? p.x + w : kHighestWhole;
      const std::int64_t y_low = p.y >= kLowestWhole + w ? p.y - w : kLowestWhole;
      const std::int64_t y_high = p.y <= kHighestWhole - w ? p.y + w : kHighestWhole;
      // Both loops leave by a break on the last value. A condition such as x <= x_high would need
      // a step past the maximum when the bound is the end of the range.
      for (std::int64_t x = x_low;; ++x) {
        for (std::int64_t y = y_low;; ++y) {
          if (const auto run = places.runs.find({x, y}); run != places.runs.end()) {
            std::uint32_t end = run->second.first;
            while (end < run->second.second && places.by_position[end] < i) ++end;
            // Charged before the distances are tested, so candidates that turn out too far away
            // count as well. Since only earlier pins are candidates, each pair is tested once and
            // no pin meets itself.
            if (auto charged = index.candidate_tests.charge(end - run->second.first); !charged) return charged;
            for (std::uint32_t k = run->second.first; k < end; ++k) {
              const std::uint32_t j = places.by_position[k];
              const ConnectivityPoint& q = pins[j];
              if (netlist::within_tolerance(p, q, tolerance)) {
                // Roots are looked up again for each match because the previous match may have
                // moved pin i's root. Clusters are transitive: two pins out of tolerance still
                // join through a third between them.
                const std::uint32_t ri = netlist::find_root_compressing(parents, i);
                const std::uint32_t rj = netlist::find_root_compressing(parents, j);
                // The root need not be the lowest pin. If pin 2 touches pins 0 and 1, met in that
                // order, it goes under 0, and then 0 goes under 1.
                if (ri != rj) parents[ri] = rj;
              }
            }
          }
          if (y == y_high) break;
        }
        if (x == x_high) break;
      }
    }
    return {};
  });
  if (!clustered) return platform::forward_error(clustered);

  // The clusters, by their root pin ascending, pins ascending within each.
  std::vector<std::uint32_t> row_starts;
  std::vector<std::uint32_t> row_pins;
  // A counting sort by root. With roots {0, 2, 0} the counts {0, 2, 0, 1} sum up to starts {0, 2,
  // 2, 3} and row_pins is {0, 2, 1}; row 1 is empty because pin 1 is no root.
  auto rows = with_allocation_site(kGraphPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("pin_cluster_row", n);
    std::vector<std::uint32_t> roots(n);
    row_starts.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::uint32_t j = 0; j < n; ++j) {
      roots[j] = netlist::find_root_compressing(parents, j);
      ++row_starts[roots[j] + 1];
    }
    for (std::uint32_t r = 0; r < n; ++r) row_starts[r + 1] += row_starts[r];
    row_pins.resize(n);
    // A separate copy serves as the write cursors, since row_starts is still needed to delimit the
    // rows afterwards.
    std::vector<std::uint32_t> fill(row_starts.begin(), row_starts.end() - 1);
    for (std::uint32_t j = 0; j < n; ++j) row_pins[fill[roots[j]]++] = j;
    return {};
  });
  if (!rows) return platform::forward_error(rows);

  ConnectivityGraph graph;
  if (auto room = reserve_items(graph.pin_roots, n, kGraphPhase, "pin_roots"); !room) {
    return platform::forward_error(room);
  }
  graph.pin_roots.assign(n, ConnectivityPoint{});
  // Lives across all clusters so that stretches walked for one floating cluster are skipped for
  // the next.
  FreePointSearch free_points(-1, kGraphPhase, "floating_pin_root", "checked_sub");
  std::vector<ConnectivityPoint> wire_points;
  std::unordered_set<ConnectivityPoint, netlist::PointHash> seen;
  for (std::uint32_t r = 0; r < n; ++r) {
    // An empty row belongs to a pin that is not the root of its cluster.
    if (row_starts[r] == row_starts[r + 1]) continue;
    const std::span<const std::uint32_t> row(row_pins.data() + row_starts[r], row_starts[r + 1] - row_starts[r]);
    wire_points.clear();
    // Points left from an earlier large cluster would make this one drop contacts it has not
    // recorded yet.
    if (!seen.empty()) seen.clear();
    for (const std::uint32_t pin : row) {
      auto contacts = find_wire_contacts_strict(index, pins[pin], tolerance);
      if (!contacts) return platform::forward_error(contacts);
      for (const ConnectivityPoint& contact : *contacts) {
        // A cluster usually touches a point or two; a large one is de-duplicated by a set.
        if (wire_points.size() < 16) {
          if (std::find(wire_points.begin(), wire_points.end(), contact) != wire_points.end()) continue;
        } else {
          // An empty set means the switch has just happened, so it first takes over the 16 points
          // gathered by linear search. From then on the insert alone tells whether a contact is
          // new.
          if (seen.empty()) seen.insert(wire_points.begin(), wire_points.end());
          if (!seen.insert(contact).second) continue;
        }
        if (auto pushed = push_item(wire_points, contact, kGraphPhase, "pin_wire_points", wire_points.size() + 1);
            !pushed) {
          return platform::forward_error(pushed);
        }
      }
    }
    ConnectivityPoint root;
    if (!wire_points.empty()) {
      // Joining each point to the first is enough to put them all in one set; a single contact
      // needs no join.
      for (std::size_t k = 1; k < wire_points.size(); ++k) {
        if (auto joined = union_find.unite(wire_points.front(), wire_points[k]); !joined) {
          return platform::forward_error(joined);
        }
      }
      auto found = union_find.ensure_key(wire_points.front());
      if (!found) return platform::forward_error(found);
      root = *found;
    } else {
      // A cluster that touches nothing floats: it takes its first pin's point, lowered while
      // that point is taken by a key or by an earlier floating root.
      auto free = free_points.find(pins[row.front()], [&](const ConnectivityPoint& point) {
        // Both lookups see the current state. If the pin's point (3,7) is already a key and (3,6)
        // is free, the root becomes (3,6).
        return union_find.contains(point) || graph.floating_roots.contains(point);
      });
      if (!free) return platform::forward_error(free);
      if (auto reserved = union_find.reserve(1); !reserved) return platform::forward_error(reserved);
      if (auto added = union_find.ensure_key(*free); !added) return platform::forward_error(added);
      root = *free;
    }
    if (auto extended = extend_pin_group(graph.pin_groups, root, row); !extended) {
      return platform::forward_error(extended);
    }
    // Written by pin index, so pin_roots runs parallel to the input pins whatever order the
    // clusters come in.
    for (const std::uint32_t pin : row) graph.pin_roots[pin] = root;
    // No contacts means the root came from the free point search; recording it keeps later
    // floating clusters off this point.
    if (wire_points.empty()) {
      auto inserted = with_allocation_site(kGraphPhase, [&](AllocationSite& site) -> DesignResult<void> {
        site.mark("floating_roots", graph.floating_roots.size() + 1);
        graph.floating_roots.insert(root);
        return {};
      });
      if (!inserted) return platform::forward_error(inserted);
    }
  }
  return graph;
}

}  // namespace

// The union-find and the index's test counter are changed in place as the clusters are worked
// through. After an error they keep the joins, keys and charges made up to that point.
DesignResult<ConnectivityGraph> build_connectivity_graph(std::span<const ConnectivityPoint> pins,
                                                         UnionFind& union_find, ConnectivityIndex& index,
                                                         std::int64_t tolerance, std::uint64_t net_items) {
  // What the steps do not reserve themselves (the working sets of a large cluster) is reported
  // under the pins' groups.
  return with_allocation_site(kGraphPhase, [&](AllocationSite& site) {
    site.mark("pin_groups", pins.size());
    return build_graph(pins, union_find, index, tolerance, net_items);
  });
}

}  // namespace norvex::design::internal::connectivity
