/*
 * Buckets the segments and end vertices of polylines into square cells, so that a query gathers
 * nearby lines without scanning the whole sheet. build walks the lines twice, first counting the
 * entries of each cell and then placing them, and both walks have to visit the same cells in the
 * same order. Segments too large for the grid go to a side list that lines_near_point adds to its
 * answer. Both queries turn coordinates into whole units rounded down and widen the search by the
 * tolerance, so they return candidates that still need an exact test.
 */
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"

#include <algorithm>
#include <limits>

#include "design/internal/allocation_site.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Cells of 10 whole units (100 mils, a common drawing grid): a line of a sheet lists itself in a
// few dozen cells at most.
constexpr std::int64_t kCellSize = 10;
// A segment covering more cells than this (a line drawn across a vast sheet) is kept apart, and
// so is every segment once the grid holds this many entries, so that the grid stays small
// whatever the file holds; such segments are candidates of every question.
constexpr std::uint64_t kMostCellsPerSegment = 4096;
// This is 16,777,216 entries, counted over the segment grid only; the end grid takes at most two
// per line.
constexpr std::uint64_t kMostGridEntries = std::uint64_t{1} << 24;
constexpr std::string_view kIndexResource = "polyline_index";

// The whole part of a composed coordinate rounded down, so that two points within a tolerance
// of each other lie within its whole units of each other however their fractions are written.
std::int64_t floor_whole(__int128 composed) {
  // Division truncates toward zero, so a negative value with a remainder needs one step down:
  // -150000 gives -1 and then -2, while -200000 stays at -2. The clamp keeps the narrowing to 64
  // bits from wrapping.
  __int128 whole = composed / 100000;
  if (composed % 100000 != 0 && composed < 0) --whole;
  return static_cast<std::int64_t>(
      std::clamp<__int128>(whole, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}
// Rounds down for the same reason: whole units -5 and 5 fall in cells -1 and 0. Plain division
// would put both in cell 0 and make that cell almost twice as wide as the others.
std::int64_t floor_cell(std::int64_t whole) {
  std::int64_t q = whole / kCellSize;
  if (whole % kCellSize != 0 && whole < 0) --q;
  return q;
}

struct WholePoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
};
WholePoint whole_of(const ConnectivityPoint& p) {
  return {floor_whole(netlist::composed_x(p)), floor_whole(netlist::composed_y(p))};
}
connectivity::GridCell cell_of(const WholePoint& p) { return {floor_cell(p.x), floor_cell(p.y)}; }

// The corners are inclusive, so a real span covers at least one cell and a count of 0 is free to
// mean too many.
struct CellSpan {
  connectivity::GridCell low;
  connectivity::GridCell high;
  std::uint64_t count = 0;  // 0 when beyond counting
};
// The span is the segment's bounding box, not just the cells it crosses. From (5, 5) to (25, -3)
// in whole units it runs over x cells 0 to 2 and y cells -1 to 0, which is 6 cells. A diagonal of
// 65 by 64 cells comes to 4160 and is reported as 0.
CellSpan cells_of(const ConnectivityPoint& a, const ConnectivityPoint& b) {
  const connectivity::GridCell ca = cell_of(whole_of(a));
  const connectivity::GridCell cb = cell_of(whole_of(b));
  CellSpan span{{std::min(ca.x, cb.x), std::min(ca.y, cb.y)}, {std::max(ca.x, cb.x), std::max(ca.y, cb.y)}, 0};
  // Widening before the subtraction keeps the width, and then the product, from overflowing when
  // the coordinates lie at opposite extremes.
  const auto width = static_cast<unsigned __int128>(static_cast<__int128>(span.high.x) - span.low.x + 1);
  const auto height = static_cast<unsigned __int128>(static_cast<__int128>(span.high.y) - span.low.y + 1);
  const unsigned __int128 count = width * height;
  span.count = count > kMostCellsPerSegment ? 0 : static_cast<std::uint64_t>(count);
  return span;
}

// Callers must skip spans whose count is 0, as those could take an enormous number of steps. The
// fixed order, x outside and y inside, is what lets the placing walk repeat the counting walk.
template <class Visit>
void for_each_cell(const CellSpan& span, Visit&& visit) {
  for (std::int64_t x = span.low.x; x <= span.high.x; ++x) {
    for (std::int64_t y = span.low.y; y <= span.high.y; ++y) visit(connectivity::GridCell{x, y});
  }
}

// Used for window edges, where adding the tolerance to a coordinate near the 64-bit limit would
// otherwise wrap to the far side.
std::int64_t saturating(__int128 value) {
  return static_cast<std::int64_t>(
      std::clamp<__int128>(value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

DesignResult<PolylineIndex> PolylineIndex::build(std::span<const AggregateLine> lines, std::string_view phase) {
  PolylineIndex index;
  index.phase_ = phase;
  index.line_count_ = lines.size();
  std::uint64_t segments = 0;
  for (const AggregateLine& line : lines) segments += line.points.size() < 2 ? 0 : line.points.size() - 1;
  // Lines and segments are stored as 32-bit numbers, so larger totals are refused before anything
  // is numbered.
  if (lines.size() > std::numeric_limits<std::uint32_t>::max() || segments > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(allocation_failed(phase, kIndexResource, segments));
  }
  if (auto room = reserve_items(index.segment_lines_, segments, phase, kIndexResource); !room) {
    return platform::forward_error(room);
  }
  std::vector<bool> wide;
  if (auto room = reserve_items(wide, segments, phase, kIndexResource); !room) return platform::forward_error(room);

  // Counting walk: which segments are kept apart, and how many entries each cell takes.
  std::uint64_t entries = 0;
  for (std::uint32_t l = 0; l < lines.size(); ++l) {
    const auto& points = lines[l].points;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      index.segment_lines_.push_back(l);
      const CellSpan span = cells_of(points[k], points[k + 1]);
      // The sum cannot overflow, since a span counts at most 4096. A segment refused for lack of
      // room adds nothing to entries, so a smaller one after it may still fit.
      const bool apart = span.count == 0 || entries + span.count > kMostGridEntries;
      wide.push_back(apart);
      if (apart) continue;
      entries += span.count;
      DesignResult<void> counted;
      for_each_cell(span, [&](const connectivity::GridCell& cell) {
        // The visitor cannot stop the cell loop, so after the first failure the remaining cells
        // are passed over and the error is returned afterwards.
        if (counted) counted = index.segment_grid_.count(cell, kIndexResource);
      });
      if (!counted) return platform::forward_error(counted);
    }
    if (points.empty()) continue;
    const auto first = cell_of(whole_of(points.front()));
    const auto last = cell_of(whole_of(points.back()));
    if (auto counted = index.end_grid_.count(first, kIndexResource); !counted) return platform::forward_error(counted);
    // A closed or short line with both ends in one cell gets one entry there. The placing walk
    // repeats this comparison so that its entries match the counts.
    if (last != first) {
      if (auto counted = index.end_grid_.count(last, kIndexResource); !counted) {
        return platform::forward_error(counted);
      }
    }
  }
  if (auto started = index.segment_grid_.start_placing(kIndexResource); !started) {
    return platform::forward_error(started);
  }
  if (auto started = index.end_grid_.start_placing(kIndexResource); !started) {
    return platform::forward_error(started);
  }
  // s numbers the segments exactly as the first walk did, so it indexes both wide and
  // segment_lines_.
  std::uint32_t s = 0;
  for (std::uint32_t l = 0; l < lines.size(); ++l) {
    const auto& points = lines[l].points;
    for (std::size_t k = 0; k + 1 < points.size(); ++k, ++s) {
      // The stored flag is reused because the choice also depended on the running entry total,
      // which the segment alone does not reveal.
      if (wide[s]) {
        if (auto pushed = push_item(index.wide_segments_, s, phase, kIndexResource); !pushed) {
          return platform::forward_error(pushed);
        }
        continue;
      }
      // place is given no cell, so it relies on the order of visits: the spans are recomputed from
      // the same points and walked as they were counted.
      for_each_cell(cells_of(points[k], points[k + 1]),
                    [&](const connectivity::GridCell&) { index.segment_grid_.place(s); });
    }
    if (points.empty()) continue;
    const auto first = cell_of(whole_of(points.front()));
    const auto last = cell_of(whole_of(points.back()));
    index.end_grid_.place(l);
    if (last != first) index.end_grid_.place(l);
  }
  return index;
}

DesignResult<std::vector<std::uint32_t>> PolylineIndex::lines_near_point(const ConnectivityPoint& point,
                                                                            std::int64_t tolerance) const {
  const WholePoint at = whole_of(point);
  auto segments = connectivity::grid_cell_range(kCellSize, at.x, at.y, connectivity::tolerance_units(tolerance),
                                                segment_grid_);
  if (!segments) return segments;
  return with_allocation_site(phase_, [&](AllocationSite& site) -> DesignResult<std::vector<std::uint32_t>> {
    site.mark(kIndexResource, segments->size() + wide_segments_.size());
    std::vector<std::uint32_t> out;
    out.reserve(segments->size() + wide_segments_.size());
    for (const std::uint32_t s : *segments) out.push_back(segment_lines_[s]);
    for (const std::uint32_t s : wide_segments_) out.push_back(segment_lines_[s]);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  });
}

DesignResult<std::vector<std::uint32_t>> PolylineIndex::lines_ending_near(const ConnectivityPoint& start,
                                                                             const ConnectivityPoint& end,
                                                                             std::int64_t tolerance) const {
  const WholePoint a = whole_of(start);
  const WholePoint b = whole_of(end);
  const std::int64_t u = connectivity::tolerance_units(tolerance);
  // The window is the segment's bounding box grown on each side: (5, 5) to (25, -3) with a
  // tolerance of 1 whole unit searches x 4 to 26 and y -4 to 6. The side list is not needed here,
  // because the end grid has an entry for every line that has a vertex.
  return connectivity::grid_window_range(
      kCellSize, saturating(static_cast<__int128>(std::min(a.x, b.x)) - u),
      saturating(static_cast<__int128>(std::min(a.y, b.y)) - u), saturating(static_cast<__int128>(std::max(a.x, b.x)) + u),
      saturating(static_cast<__int128>(std::max(a.y, b.y)) + u), end_grid_);
}

// A nonzero used starts the count partway, so separate stages can draw on one limit.
RunningCount harness_geometric_tests(std::uint64_t limit, std::uint64_t used) {
  return RunningCount{.rule = {.phase = kLocalAggregatePhase,
                               .resource = "geometric_candidate_tests",
                               .overflow_resource = "geometric_candidate_tests",
                               .limit = limit},
                      .used = used};
}

}  // namespace norvex::design::internal::local_aggregate
