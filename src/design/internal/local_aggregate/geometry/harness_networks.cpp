/*
 * Groups the lines of a sheet by contact once, then answers from those groups which lines are
 * connected to a point. join_harness_networks floods outward from a line not yet reached, taking
 * candidates from the PolylineIndex and confirming them with exact geometry tests. The two point
 * queries reuse its result: touched_harness_networks finds network numbers, and
 * collect_connected_harnesses expands them into line positions. Index, lines and networks must
 * describe the same lines in the same order, since they refer to one another by position alone.
 * The shared RunningCount is charged ahead of the exact tests and can end the work with an error.
 */
#include "design/internal/local_aggregate/geometry/harness_networks.hpp"

#include <algorithm>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Each lookup charges its candidates before they are tested, at least one.
DesignResult<void> charge_lookup(RunningCount& tests, std::uint64_t candidates) {
  return tests.charge(std::max<std::uint64_t>(candidates, 1));
}

}  // namespace

DesignResult<HarnessNetworks> join_harness_networks(const PolylineIndex& index, std::span<const AggregateLine> lines,
                                                    std::int64_t tolerance, RunningCount& tests) {
  const std::uint64_t n = lines.size();
  HarnessNetworks out;
  if (auto room = reserve_items(out.network_of, n, kLocalAggregatePhase, "connected_harness_flags"); !room) {
    return platform::forward_error(room);
  }
  out.network_of.assign(n, HarnessNetworks::kNone);
  std::vector<std::uint32_t> pending;
  // Room for n is enough for the whole run: a line gets its network number in the same step that
  // queues it, and numbered lines are filtered out of later candidates, so no line is queued
  // twice.
  if (auto room = reserve_items(pending, n, kLocalAggregatePhase, "pending_harnesses"); !room) {
    return platform::forward_error(room);
  }
  auto joined = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    std::vector<std::uint32_t> candidates;
    const auto add = [&](const DesignResult<std::vector<std::uint32_t>>& found) -> DesignResult<void> {
      if (!found) return platform::forward_error(found);
      // The mark is an upper bound taken before the growth, as lines that already have a network
      // are dropped below.
      site.mark("harness_candidates", candidates.size() + found->size());
      for (const std::uint32_t k : *found) {
        if (out.network_of[k] == HarnessNetworks::kNone) candidates.push_back(k);
      }
      return {};
    };
    for (std::uint64_t s = 0; s < n; ++s) {
      // A line with fewer than two vertices never starts a network, though one with a single
      // vertex can still be reached from another line through its end entry in the index.
      if (lines[s].points.size() < 2 || out.network_of[s] != HarnessNetworks::kNone) continue;
      // The number is read before the network is appended, so it equals the new position. It
      // cannot equal kNone: the index refuses more than 2^32 - 1 lines, which keeps the highest
      // number at 2^32 - 2.
      const auto network = static_cast<std::uint32_t>(out.networks.size());
      site.mark("connected_harnesses", out.networks.size() + 1);
      out.networks.emplace_back();
      // The lines the seed's first point touches (the seed among them), then all they reach.
      candidates.clear();
      if (auto added = add(index.lines_near_point(lines[s].points.front(), tolerance)); !added) return added;
      if (auto charged = charge_lookup(tests, candidates.size()); !charged) return charged;
      for (const std::uint32_t k : candidates) {
        if (point_touches_polyline(lines[s].points.front(), lines[k].points, tolerance)) {
          out.network_of[k] = network;
          pending.push_back(k);
        }
      }
      while (!pending.empty()) {
        // Taking from the back makes this a depth-first walk; the order does not affect which
        // lines are reached, only when.
        const std::uint32_t j = pending.back();
        pending.pop_back();
        const auto& points = lines[j].points;
        candidates.clear();
        // A line touches j when one of its ends touches j, or one of j's ends touches it.
        if (auto added = add(index.lines_near_point(points.front(), tolerance)); !added) return added;
        if (auto added = add(index.lines_near_point(points.back(), tolerance)); !added) return added;
        // These lookups find lines that end in the middle of j, which the two lookups at j's own
        // ends could miss.
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
          if (auto added = add(index.lines_ending_near(points[k], points[k + 1], tolerance)); !added) return added;
        }
        // The same line can come back from several of the lookups above. Without removing repeats
        // it would be charged, tested and queued more than once.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        // One charge covers the merged set for j, counting only lines without a network: if five
        // lines are found and three are already numbered, two tests are charged.
        if (auto charged = charge_lookup(tests, candidates.size()); !charged) return charged;
        for (const std::uint32_t k : candidates) {
          if (polylines_touch(points, lines[k].points, tolerance)) {
            out.network_of[k] = network;
            pending.push_back(k);
          }
        }
      }
    }
    return {};
  });
  if (!joined) return platform::forward_error(joined);
  // Each network's lines, ascending.
  auto listed = with_allocation_site(kLocalAggregatePhase, [&](AllocationSite& site) -> DesignResult<void> {
    // Walking the positions upwards leaves each list sorted without a sort, and
    // collect_connected_harnesses depends on that order.
    for (std::uint64_t k = 0; k < n; ++k) {
      if (out.network_of[k] == HarnessNetworks::kNone) continue;
      auto& network = out.networks[out.network_of[k]];
      site.mark("connected_harnesses", network.size() + 1);
      network.push_back(k);
    }
    return {};
  });
  if (!listed) return platform::forward_error(listed);
  return out;
}

DesignResult<std::vector<std::uint32_t>> touched_harness_networks(const HarnessNetworks& networks,
                                                                  const PolylineIndex& index,
                                                                  std::span<const AggregateLine> lines,
                                                                  const ConnectivityPoint& point,
                                                                  std::int64_t tolerance, RunningCount& tests) {
  auto candidates = index.lines_near_point(point, tolerance);
  if (!candidates) return candidates;
  // Charging first means that an exhausted limit stops the query before it does any exact test.
  if (auto charged = charge_lookup(tests, candidates->size()); !charged) return platform::forward_error(charged);
  std::vector<std::uint32_t> touched;
  for (const std::uint32_t k : *candidates) {
    if (point_touches_polyline(point, lines[k].points, tolerance)) {
      // Candidates here have at least one segment, so they were seeds or were reached during the
      // join and carry a real network number.
      if (auto pushed = push_item(touched, networks.network_of[k], kLocalAggregatePhase, "connected_harness_indexes");
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }
  // Several touched lines may share a network: {2, 0, 2} becomes {0, 2}. A repeat left in would
  // make collect_connected_harnesses list that network's lines twice.
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  return touched;
}

DesignResult<std::vector<std::uint64_t>> collect_connected_harnesses(const HarnessNetworks& networks,
                                                                     const PolylineIndex& index,
                                                                     std::span<const AggregateLine> lines,
                                                                     const ConnectivityPoint& point,
                                                                     std::int64_t tolerance, RunningCount& tests) {
  auto touched = touched_harness_networks(networks, index, lines, point, tolerance, tests);
  if (!touched) return platform::forward_error(touched);
  std::uint64_t count = 0;
  for (const std::uint32_t network : *touched) count += networks.networks[network].size();
  std::vector<std::uint64_t> out;
  if (auto room = reserve_items(out, count, kLocalAggregatePhase, "connected_harnesses"); !room) {
    return platform::forward_error(room);
  }
  for (const std::uint32_t network : *touched) {
    out.insert(out.end(), networks.networks[network].begin(), networks.networks[network].end());
  }
  // A line belongs to one network at most, so the joined lists hold no repeats, but they may
  // interleave: {0, 3} and {1, 2} give 0, 3, 1, 2 until sorted. A single list is already
  // ascending.
  if (touched->size() > 1) std::sort(out.begin(), out.end());
  return out;
}

}  // namespace norvex::design::internal::local_aggregate
