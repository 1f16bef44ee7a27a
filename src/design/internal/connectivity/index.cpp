/*
 * Builds a grid index over the points and segments of wires, joins touching wires in a union-find,
 * and answers which wire points and segments lie near a given point. The build counts the geometry
 * against the limits, counts and then fills two grids, keys the wire points, joins them at
 * junctions and meeting places, and last files the wire identities under their roots. A query
 * turns its tolerance into whole units, collects candidates from the grid cells in reach, charges
 * them to a budget and only then measures. The scratch list and the budget live in the index,
 * shared by build and queries.
 */
#include "design/internal/connectivity/index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/netlist/netlist_contract.hpp"
#include "core/seeded_hash.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::connectivity {
namespace {

// Index entries are 32 bits wide; the net_items and graphical_artifact_links ceilings are far
// below that.
constexpr std::uint64_t kIndexWidth = 0xFFFFFFFFULL;

DesignError geometry_count_overflow() {
  return arithmetic_overflow(kIndexPhase, "geometry_index_count", "checked_add_or_multiply");
}

// Rounds toward minus infinity for a positive `b`. Plain division would take -1 / 100 to 0 and
// make the cell at zero nearly twice as wide; here -1 and -100 go to cell -1, and -101 goes to -2.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// Only the whole parts of the coordinates pick the cell. Fractions play no part, which is why
// searches widen their reach by `tolerance_units` and not by the tolerance itself.
GridCell cell_of(const ConnectivityPoint& p, std::int64_t cell_size) {
  return {floor_div(p.x, cell_size), floor_div(p.y, cell_size)};
}

__int128 absolute(__int128 v) { return v < 0 ? -v : v; }

// Removes repeated points, keeping the first of each, in order.
void drop_repeats(std::vector<ConnectivityPoint>& points, std::size_t from = 0) {
  if (points.size() - from < 2) return;
  // Short lists are compared pair by pair in place, which needs no further memory; longer ones go
  // through a sorted list of positions.
  if (points.size() <= 16) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      bool seen = false;
      for (std::size_t j = 0; j < kept && !seen; ++j) seen = points[j] == points[i];
      if (!seen) points[kept++] = points[i];
    }
    points.resize(kept);
    return;
  }
  std::vector<std::uint32_t> order(points.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return points[a] < points[b]; });
  std::vector<bool> repeated(points.size(), false);
  // The stable sort keeps equal points in their old order, so the first of a run stays unmarked
  // and each later one equals its neighbour before it. For A, B, A with A < B the order is 0, 2,
  // 1, position 2 is marked, and A, B remain.
  for (std::size_t i = 1; i < order.size(); ++i) repeated[order[i]] = points[order[i]] == points[order[i - 1]];
  std::size_t kept = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!repeated[i]) points[kept++] = points[i];
  }
  points.resize(kept);
}

// The cell rectangle of a segment and the number of its cells.
struct CellRect {
  // Both corners belong to the rectangle, so equal corners mean one cell, not none.
  GridCell low;
  GridCell high;
};
// The rectangle spans both ends whatever their order, so a sloped segment is also listed in cells
// it does not pass through. With cells of 100, (0, 0) to (250, 120) covers x 0 to 2 and y 0 to 1,
// six cells.
CellRect segment_cells(const ConnectivityPoint& a, const ConnectivityPoint& b, std::int64_t cell_size) {
  const GridCell ca = cell_of(a, cell_size);
  const GridCell cb = cell_of(b, cell_size);
  return {{std::min(ca.x, cb.x), std::min(ca.y, cb.y)}, {std::max(ca.x, cb.x), std::max(ca.y, cb.y)}};
}
DesignResult<std::uint64_t> cell_count(const CellRect& rect) {
  // Subtracting as unsigned gives the right distance even where the signed difference would
  // overflow. The number of cells is one more than the distance, so the largest distance is
  // refused before the + 1 can wrap it to zero.
  const std::uint64_t width = static_cast<std::uint64_t>(rect.high.x) - static_cast<std::uint64_t>(rect.low.x);
  const std::uint64_t height = static_cast<std::uint64_t>(rect.high.y) - static_cast<std::uint64_t>(rect.low.y);
  std::uint64_t cells = 0;
  if (width == std::numeric_limits<std::uint64_t>::max() || height == std::numeric_limits<std::uint64_t>::max() ||
      core::mul_wraps(width + 1, height + 1, &cells)) {
    return std::unexpected(geometry_count_overflow());
  }
  return cells;
}
template <class Visit>
void for_each_cell(const CellRect& rect, Visit&& visit) {
  // The bound is tested after the visit and not in the loop head, because with a high corner at
  // the largest int64 the increment would overflow. Cells come column by column, y rising within
  // x; counting and placing both rely on getting the same order from here.
  for (std::int64_t x = rect.low.x;; ++x) {
    for (std::int64_t y = rect.low.y;; ++y) {
      visit(GridCell{x, y});
      if (y == rect.high.y) break;
    }
    if (x == rect.high.x) break;
  }
}

// `mask` is the slot count less one, so the count has to be a power of two for every slot to be
// reachable.
std::uint64_t cell_slot(const GridCell& cell, std::uint64_t mask) {
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(cell.x), static_cast<std::uint64_t>(cell.y)};
  return core::hash_words(words) & mask;
}

}  // namespace

// The reach in whole units that covers the tolerance, rounded up. 20000 gives 1, because x 10 with
// fraction 90000 and x 11 with fraction 10000 are only 20000 apart and yet differ by a whole unit;
// 150000 gives 2. Zero and negative tolerances give 0, and the largest int64 is cut from
// 92233720368548 to the ceiling.
std::int64_t tolerance_units(std::int64_t tolerance) {
  constexpr std::int64_t kCeiling = 92233720368547;
  if (tolerance < 1) return 0;
  return std::min(tolerance / 100000 + (tolerance % 100000 != 0 ? 1 : 0), kCeiling);
}

// ---- CellGrid ----

CellGrid::Probe CellGrid::probe(const GridCell& cell) const {
  if (slots_.empty()) return {};
  const std::uint64_t mask = slots_.size() - 1;
  for (std::uint64_t slot = cell_slot(cell, mask);; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) return {std::nullopt, slot};
    if (cells_[entry - 1] == cell) return {entry - 1, slot};
  }
}

// Finds the row of a cell or adds one with a count of zero. The slot is written last, after both
// lists had room and took the new row, so a failed reservation leaves no slot that points at a
// missing row. No row may be added after `start_placing`, since `offsets_` then holds starts and a
// closing total instead of counts.
DesignResult<std::uint32_t> CellGrid::row_or_new(const GridCell& cell, std::string_view resource) {
  const Probe at = probe(cell);
  if (at.row) return *at.row;
  std::uint64_t slot = at.slot;
  const std::uint64_t rows = cells_.size() + 1;
  // Keeps at least half the slots free. The 33rd row needs 66 slots, so a table of 64 becomes one
  // of 128. Slots depend on the mask, so each row is filed again, and the slot found by the probe
  // no longer holds and is worked out anew.
  if (slots_.size() < rows * 2) {
    const std::uint64_t wanted = std::bit_ceil(std::max<std::uint64_t>(rows * 2, 64));
    std::vector<std::uint32_t> grown;
    if (auto reserved = reserve_items(grown, wanted, kIndexPhase, resource, rows); !reserved) {
      return platform::forward_error(reserved);
    }
    grown.assign(wanted, 0);
    const std::uint64_t mask = wanted - 1;
    for (std::uint32_t r = 0; r < cells_.size(); ++r) {
      std::uint64_t refiled = cell_slot(cells_[r], mask);
      while (grown[refiled] != 0) refiled = (refiled + 1) & mask;
      grown[refiled] = r + 1;
    }
    slots_.swap(grown);
    slot = cell_slot(cell, mask);
  }
  // Room is looked for only when the lists are full: most new rows find it there.
  if (cells_.size() == cells_.capacity()) {
    if (auto room = reserve_more(cells_, 1, kIndexPhase, resource); !room) return platform::forward_error(room);
  }
  if (offsets_.size() == offsets_.capacity()) {
    if (auto room = reserve_more(offsets_, 1, kIndexPhase, resource); !room) return platform::forward_error(room);
  }
  const auto row = static_cast<std::uint32_t>(cells_.size());
  cells_.push_back(cell);
  offsets_.push_back(0);
  const std::uint64_t mask = slots_.size() - 1;
  while (slots_[slot] != 0) slot = (slot + 1) & mask;
  slots_[slot] = row + 1;
  return row;
}

// `rows` is an estimate that saves regrowing, not a bound: segments can cover more cells than
// there are segments, and `row_or_new` still grows the table then. A grid that already has cells
// is left alone, because `assign` would wipe its slots.
DesignResult<void> CellGrid::reserve_rows(std::uint64_t rows, std::string_view resource) {
  if (rows == 0 || !cells_.empty()) return {};
  const std::uint64_t wanted = std::bit_ceil(std::max<std::uint64_t>(rows * 2, 64));
  if (auto room = reserve_items(slots_, wanted, kIndexPhase, resource, rows); !room) return room;
  slots_.assign(wanted, 0);
  if (auto room = reserve_items(cells_, rows, kIndexPhase, resource); !room) return room;
  if (auto room = reserve_items(offsets_, rows, kIndexPhase, resource); !room) return room;
  return reserve_items(counted_rows_, rows, kIndexPhase, resource);
}

// The first pass. `offsets_` serves as a counter per row for now, and `counted_rows_` remembers
// the row of each call, so that the second pass needs no hash lookup.
DesignResult<void> CellGrid::count(const GridCell& cell, std::string_view resource) {
  auto row = row_or_new(cell, resource);
  if (!row) return platform::forward_error(row);
  if (counted_rows_.size() == counted_rows_.capacity()) {
    if (auto room = reserve_more(counted_rows_, 1, kIndexPhase, resource); !room) return room;
  }
  counted_rows_.push_back(*row);
  ++offsets_[*row];
  return {};
}

// Turns the counts into starts: 2, 1, 3 becomes 0, 2, 3 with a closing 6, so that row r runs from
// `offsets_[r]` up to `offsets_[r + 1]`. `fill_` gets a copy as the moving write positions, which
// leaves `offsets_` intact for the queries. To be called once, between the last `count` and the
// first `place`.
DesignResult<void> CellGrid::start_placing(std::string_view resource) {
  std::uint64_t total = 0;
  for (std::uint32_t& count : offsets_) {
    const std::uint64_t start = total;
    total += count;
    count = static_cast<std::uint32_t>(start);
  }
  if (auto room = reserve_items(offsets_, offsets_.size() + 1, kIndexPhase, resource, total); !room) return room;
  offsets_.push_back(static_cast<std::uint32_t>(total));
  if (auto room = reserve_items(fill_, offsets_.size(), kIndexPhase, resource, total); !room) return room;
  fill_.assign(offsets_.begin(), offsets_.end());
  if (auto room = reserve_items(entries_, total, kIndexPhase, resource); !room) return room;
  entries_.resize(total);
  return {};
}

// The n-th call belongs to the n-th `count`, so a caller must walk its items in the same order
// both times; another order would put indices into the wrong rows without any error. Indices
// placed in ascending order leave each row ascending, which the queries build on.
void CellGrid::place(std::uint32_t index) {
  entries_[fill_[counted_rows_[placed_++]]++] = index;
  if (placed_ == counted_rows_.size()) {
    // Every pair is placed: what only the placing needed is let go.
    std::vector<std::uint32_t>().swap(counted_rows_);
    std::vector<std::uint32_t>().swap(fill_);
    placed_ = 0;
  }
}

// A cell without a row adds nothing. The end of a row is read from the next offset, so this works
// only once `start_placing` has added the closing one.
void CellGrid::append_row(const GridCell& cell, std::vector<std::uint32_t>& out) const {
  const auto row = row_of(cell);
  if (!row) return;
  out.insert(out.end(), entries_.begin() + offsets_[*row], entries_.begin() + offsets_[*row + 1]);
}

std::uint64_t CellGrid::memory_bytes() const {
  return cells_.capacity() * sizeof(GridCell) +
         (offsets_.capacity() + fill_.capacity() + counted_rows_.capacity() + entries_.capacity() + slots_.capacity()) *
             sizeof(std::uint32_t);
}

std::uint64_t ConnectivityIndex::memory_bytes() const {
  return points.capacity() * sizeof(ConnectivityPoint) +
         (row_offsets.capacity() + endpoint_points.capacity() + segment_starts.capacity()) * sizeof(std::uint32_t) +
         endpoint_grid.memory_bytes() + segment_grid.memory_bytes();
}

// ---- queries ----

DesignResult<void> grid_cell_range_into(std::int64_t cell_size, std::int64_t x, std::int64_t y, std::int64_t u,
                                        const CellGrid& grid, std::vector<std::uint32_t>& out) {
  // The sums stop at the ends of the int64 range instead of wrapping, so a point near the edge
  // gets a shortened window and not one with its corners swapped.
  return grid_window_range_into(cell_size, core::clamped_sub(x, u), core::clamped_sub(y, u),
                                core::clamped_add(x, u), core::clamped_add(y, u), grid, out);
}

// Collects the indices listed in the cells the window touches, both edges included; `out` is
// cleared first and ends ascending without repeats. This is only a choice by cell: with cells of
// 100, a window from 95 to 105 takes everything in cells 0 and 1, so callers still have to
// measure.
DesignResult<void> grid_window_range_into(std::int64_t cell_size, std::int64_t x_low, std::int64_t y_low,
                                          std::int64_t x_high, std::int64_t y_high, const CellGrid& grid,
                                          std::vector<std::uint32_t>& out) {
  const CellRect window{{floor_div(x_low, cell_size), floor_div(y_low, cell_size)},
                        {floor_div(x_high, cell_size), floor_div(y_high, cell_size)}};
  out.clear();
  // Nearly every question is answered by one cell, whose row is already ascending.
  if (window.low == window.high) {
    if (!platform::try_allocating([&] { grid.append_row(window.low, out); })) {
      return std::unexpected(allocation_failed(kIndexPhase, "geometric_candidates", 0));
    }
    return {};
  }
  return with_allocation_site(kIndexPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("geometric_candidates", 0);
    std::uint64_t rows = 0;
    auto take = [&](const GridCell& cell) {
      const std::size_t before = out.size();
      site.mark("geometric_candidates", before);
      grid.append_row(cell, out);
      if (out.size() != before) ++rows;
    };
    // A wide window is answered from the occupied cells instead of from every cell in it.
    const auto cells = cell_count(window);
    // A window too big to count goes the second way as well. With 40 occupied cells, a window of
    // 30 cells is walked cell by cell, while one of 50 is answered by testing the 40.
    if (cells && *cells <= std::max<std::uint64_t>(grid.occupied_cells(), 16)) {
      for_each_cell(window, take);
    } else {
      for (const GridCell& cell : grid.cells()) {
        if (cell.x >= window.low.x && cell.x <= window.high.x && cell.y >= window.low.y && cell.y <= window.high.y) {
          take(cell);
        }
      }
    }
    // One row is ascending and free of repeats by itself. Across rows a segment turns up once for
    // each cell it is listed in, and without this it would be charged and tested as often.
    if (rows > 1) {
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return {};
  });
}

DesignResult<std::vector<std::uint32_t>> grid_cell_range(std::int64_t cell_size, std::int64_t x, std::int64_t y,
                                                         std::int64_t u, const CellGrid& grid) {
  std::vector<std::uint32_t> indices;
  if (auto found = grid_cell_range_into(cell_size, x, y, u, grid, indices); !found) {
    return platform::forward_error(found);
  }
  return indices;
}

DesignResult<std::vector<std::uint32_t>> grid_window_range(std::int64_t cell_size, std::int64_t x_low,
                                                           std::int64_t y_low, std::int64_t x_high,
                                                           std::int64_t y_high, const CellGrid& grid) {
  std::vector<std::uint32_t> indices;
  if (auto found = grid_window_range_into(cell_size, x_low, y_low, x_high, y_high, grid, indices); !found) {
    return platform::forward_error(found);
  }
  return indices;
}

namespace {

// Called before the candidates are measured, so a list the budget refuses costs no tests. It is
// one running account: what the build uses up is gone for later queries on the same index.
DesignResult<void> charge(ConnectivityIndex& index, std::uint64_t candidates) {
  return index.candidate_tests.charge(candidates);
}

// Endpoint matches appended to `out`.
DesignResult<void> append_endpoint_matches(ConnectivityIndex& index, const ConnectivityPoint& point,
                                           std::int64_t tolerance, std::vector<ConnectivityPoint>& out) {
  // The scratch list belongs to the index and is overwritten by the next search, so its content
  // must not be relied on across queries.
  std::vector<std::uint32_t>& candidates = index.candidate_scratch;
  if (auto found = grid_cell_range_into(index.cell_size, point.x, point.y, tolerance_units(tolerance),
                                        index.endpoint_grid, candidates);
      !found) {
    return found;
  }
  if (auto room = reserve_items(out, out.size() + candidates.size(), kIndexPhase, "endpoint_matches",
                                candidates.size());
      !room) {
    return room;
  }
  if (auto charged = charge(index, candidates.size()); !charged) return charged;
  // A negative tolerance matches nothing, yet its candidates have been charged by now.
  if (tolerance < 0) return {};
  const std::size_t from = out.size();
  for (const std::uint32_t e : candidates) {
    const ConnectivityPoint& endpoint = index.endpoint(e);
    if (netlist::within_tolerance(point, endpoint, tolerance)) out.push_back(endpoint);
  }
  drop_repeats(out, from);
  return {};
}

// The starts of the segments the point lies on, appended to `out` unless already there.
DesignResult<void> append_segment_contacts(ConnectivityIndex& index, const ConnectivityPoint& point, std::int64_t u,
                                           std::int64_t tolerance, std::vector<ConnectivityPoint>& out) {
  std::vector<std::uint32_t>& candidates = index.candidate_scratch;
  if (auto found = grid_cell_range_into(index.cell_size, point.x, point.y, u, index.segment_grid, candidates);
      !found) {
    return found;
  }
  if (auto charged = charge(index, candidates.size()); !charged) return charged;
  return with_allocation_site(kIndexPhase, [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("wire_contacts", out.size() + 1);
    for (const std::uint32_t s : candidates) {
      const WireSegment segment = index.segment(s);
      // The start stands for the whole wire: consecutive points of a wire share one set, so
      // joining the start joins the rest.
      if (point_on_segment(point, segment.start, segment.end, tolerance)) out.push_back(segment.start);
    }
    drop_repeats(out);
    return {};
  });
}

}  // namespace

DesignResult<std::vector<ConnectivityPoint>> find_endpoint_matches(ConnectivityIndex& index,
                                                                   const ConnectivityPoint& point,
                                                                   std::int64_t tolerance) {
  std::vector<ConnectivityPoint> out;
  if (auto found = append_endpoint_matches(index, point, tolerance, out); !found) {
    return platform::forward_error(found);
  }
  return out;
}

namespace {

// The endpoint matches, then the starts of the segments listed within `u` whole units that the
// point lies on within `segment_tolerance`.
DesignResult<std::vector<ConnectivityPoint>> find_wire_contacts(ConnectivityIndex& index,
                                                                const ConnectivityPoint& point,
                                                                std::int64_t tolerance, std::int64_t u,
                                                                std::int64_t segment_tolerance) {
  // Endpoint matches come first in the list. The segment starts are added behind them and repeats
  // are dropped over the whole list, so a start that was matched already keeps its earlier place.
  auto out = find_endpoint_matches(index, point, tolerance);
  if (!out) return out;
  if (auto found = append_segment_contacts(index, point, u, segment_tolerance, *out); !found) {
    return platform::forward_error(found);
  }
  return out;
}

}  // namespace

DesignResult<std::vector<ConnectivityPoint>> find_wire_contacts_at(ConnectivityIndex& index,
                                                                   const ConnectivityPoint& point,
                                                                   std::int64_t tolerance) {
  return find_wire_contacts(index, point, tolerance, tolerance_units(tolerance), tolerance);
}

DesignResult<std::vector<ConnectivityPoint>> find_wire_contacts_strict(ConnectivityIndex& index,
                                                                       const ConnectivityPoint& point,
                                                                       std::int64_t tolerance) {
  // Wire points may lie off by the tolerance, but a segment must run exactly through the point,
  // and only segments listed in the point's own cell are asked.
  return find_wire_contacts(index, point, tolerance, 0, 0);
}

// Whole and fraction are composed into 128-bit numbers, so differences cannot overflow. Upright
// and level segments are compared exactly, ends included, within a rectangle widened by the
// tolerance. Sloped ones must first lie inside a box whose border does not count: with tolerance
// 0, (0, 0) is not on the segment from (0, 0) to (10, 10), but it is on the one to (10, 0). A
// negative tolerance counts as 0.
bool point_on_segment(const ConnectivityPoint& point, const ConnectivityPoint& start, const ConnectivityPoint& end,
                      std::int64_t tolerance) {
  const __int128 t = tolerance < 0 ? 0 : tolerance;
  const __int128 px = netlist::composed_x(point);
  const __int128 py = netlist::composed_y(point);
  const __int128 ax = netlist::composed_x(start);
  const __int128 ay = netlist::composed_y(start);
  const __int128 bx = netlist::composed_x(end);
  const __int128 by = netlist::composed_y(end);
  if (ax == bx) return absolute(px - ax) <= t && std::min(ay, by) - t <= py && py <= std::max(ay, by) + t;
  if (ay == by) return absolute(py - ay) <= t && std::min(ax, bx) - t <= px && px <= std::max(ax, bx) + t;
  if (!(std::min(ax, bx) - t < px && px < std::max(ax, bx) + t && std::min(ay, by) - t < py &&
        py < std::max(ay, by) + t)) {
    return false;
  }
  const bool start_is_left = ax < bx;
  const __int128 lx = start_is_left ? ax : bx;
  const __int128 ly = start_is_left ? ay : by;
  const __int128 rx = start_is_left ? bx : ax;
  const __int128 ry = start_is_left ? by : ay;
  // The ends differ in x by now, so the divisor is not zero, and ordering them left to right makes
  // it positive and lets `q` be compared with each end.
  const double s = static_cast<double>(ry - ly) / static_cast<double>(rx - lx);
  const double dpx = static_cast<double>(px);
  const double dpy = static_cast<double>(py);
  const double dlx = static_cast<double>(lx);
  const double dly = static_cast<double>(ly);
  // `q` is the x of the foot of the perpendicular from the point to the line. Beyond an end the
  // distance to that end counts, between them the distance to the line. For (0, 0) to (10, 10) and
  // the point (4, 6), s is 1, q is (4 + 6) / 2 = 5 and the distance is 2 / sqrt(2), about 1.41, so
  // a tolerance of 2 accepts it and 1 does not.
  const double q = (dpx + s * dpy + s * s * dlx - s * dly) / (1 + s * s);
  double distance = 0;
  if (dlx > q) {
    distance = std::hypot(static_cast<double>(px - lx), static_cast<double>(py - ly));
  } else if (q > static_cast<double>(rx)) {
    distance = std::hypot(static_cast<double>(px - rx), static_cast<double>(py - ry));
  } else {
    distance = std::fabs(s * dpx - dpy - s * dlx + dly) / std::sqrt(1 + s * s);
  }
  // The distance is cut to 32000, so a tolerance of that size or more accepts whatever passed the
  // box check above.
  return static_cast<double>(t) >= std::min(distance, 32000.0);
}

// ---- the build ----

namespace {

// The rows the index is built from: the wires, then each extra segment as a row of two points.
struct WireInputs {
  std::span<const ConnectivityWire> wires;
  std::span<const WireSegment> extra_segments;

  std::uint64_t count() const { return wires.size() + extra_segments.size(); }
  // Row numbers run on from the wires into the extra segments: with 3 wires, row 3 is the first
  // extra segment and row 4 the second.
  std::uint64_t point_count_of(std::uint64_t r) const { return r < wires.size() ? wires[r].points.size() : 2; }
  const ConnectivityPoint& point_of(std::uint64_t r, std::uint64_t k) const {
    if (r < wires.size()) return wires[r].points[k];
    const WireSegment& segment = extra_segments[r - wires.size()];
    return k == 0 ? segment.start : segment.end;
  }
};

struct GeometryCounts {
  std::uint64_t points = 0;
  std::uint64_t segments = 0;
};

// The points and segments of every row, held to the limits and to the index's width.
DesignResult<GeometryCounts> count_wire_geometry(const WireInputs& inputs, const project::DesignLimits& limits) {
  const std::uint64_t input_count = inputs.count();
  std::uint64_t total_points = 0;
  std::uint64_t total_segments = 0;
  for (std::uint64_t r = 0; r < input_count; ++r) {
    if (core::add_wraps(total_points, inputs.point_count_of(r), &total_points)) {
      return std::unexpected(geometry_count_overflow());
    }
  }
  // Points are held to their limit before segments are added up, so input over both limits reports
  // `net_items`.
  if (total_points > limits.net_items) {
    return std::unexpected(limit_exceeded(kIndexPhase, "net_items", total_points, limits.net_items));
  }
  for (std::uint64_t r = 0; r < input_count; ++r) {
    const std::uint64_t n = inputs.point_count_of(r);
    // An empty wire has no segments, and without the test 0 - 1 would wrap. Wires of 3, 1 and 0
    // points give 4 points and 2 segments.
    if (core::add_wraps(total_segments, n == 0 ? 0 : n - 1, &total_segments)) {
      return std::unexpected(geometry_count_overflow());
    }
  }
  if (total_segments > limits.graphical_artifact_links) {
    return std::unexpected(
        limit_exceeded(kIndexPhase, "graphical_artifact_links", total_segments, limits.graphical_artifact_links));
  }
  // The limits come from the caller, so the width is checked apart from them; the casts to 32 bits
  // during the fill depend on it.
  if (total_points > kIndexWidth || total_segments > kIndexWidth) {
    return std::unexpected(invariant_failed(kIndexPhase, "wire geometry exceeds the index width"));
  }
  return GeometryCounts{total_points, total_segments};
}

// The points, endpoints and segments, with the budget of the segments' cells; the grids are
// counted in a first walk and filled in a second.
DesignResult<void> fill_wire_rows(ConnectivityIndex& index, const WireInputs& inputs, const GeometryCounts& totals,
                                  const project::DesignLimits& limits) {
  const std::int64_t cell_size = index.cell_size;
  const std::uint64_t input_count = inputs.count();
  if (auto room = reserve_items(index.points, totals.points, kIndexPhase, "wire_point_rows"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(index.endpoint_points, totals.points, kIndexPhase, "wire_endpoints"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = reserve_items(index.segment_starts, totals.segments, kIndexPhase, "wire_segments"); !room) {
    return platform::forward_error(room);
  }

  // An endpoint here is any point of a row with two or more points, corners included. A lone point
  // is stored in `points` but enters neither grid, so no search finds it.
  std::uint64_t endpoint_count = 0;
  for (std::uint64_t r = 0; r < input_count; ++r) {
    if (inputs.point_count_of(r) >= 2) endpoint_count += inputs.point_count_of(r);
  }
  if (auto room = index.endpoint_grid.reserve_rows(endpoint_count, "endpoint_grid_row"); !room) {
    return platform::forward_error(room);
  }
  if (auto room = index.segment_grid.reserve_rows(totals.segments, "segment_grid_row"); !room) {
    return platform::forward_error(room);
  }
  for (std::uint64_t r = 0; r < input_count; ++r) {
    const std::uint64_t n = inputs.point_count_of(r);
    const auto first = static_cast<std::uint32_t>(index.points.size());
    // Written for a row without points too, so that row numbers keep matching the inputs. The
    // closing offset after the loop gives the last row its end.
    index.row_offsets.push_back(first);
    for (std::uint64_t k = 0; k < n; ++k) index.points.push_back(inputs.point_of(r, k));
    if (n < 2) continue;
    for (std::uint64_t k = 0; k < n; ++k) {
      index.endpoint_points.push_back(static_cast<std::uint32_t>(first + k));
      if (auto counted = index.endpoint_grid.count(cell_of(inputs.point_of(r, k), cell_size), "endpoint_grid_row");
          !counted) {
        return platform::forward_error(counted);
      }
    }
    for (std::uint64_t k = 0; k + 1 < n; ++k) {
      index.segment_starts.push_back(static_cast<std::uint32_t>(first + k));
      const CellRect rect = segment_cells(inputs.point_of(r, k), inputs.point_of(r, k + 1), cell_size);
      auto cells = cell_count(rect);
      if (!cells) return platform::forward_error(cells);
      // Checked before the cells are walked, since one long segment over small cells could
      // otherwise ask for an enormous walk.
      if (*cells > limits.graphical_artifact_links) {
        return std::unexpected(
            limit_exceeded(kIndexPhase, "graphical_artifact_links", *cells, limits.graphical_artifact_links));
      }
      std::uint64_t entries = 0;
      if (core::add_wraps(index.segment_cell_entries, *cells, &entries)) {
        return std::unexpected(geometry_count_overflow());
      }
      if (entries > limits.graphical_artifact_links) {
        return std::unexpected(
            limit_exceeded(kIndexPhase, "graphical_artifact_links", entries, limits.graphical_artifact_links));
      }
      DesignResult<void> counted;
      // The walk cannot be broken off, so after a failure the remaining cells are passed over and
      // the first error is kept.
      for_each_cell(rect, [&](const GridCell& cell) {
        if (counted) counted = index.segment_grid.count(cell, "segment_grid_row");
      });
      if (!counted) return platform::forward_error(counted);
      index.segment_cell_entries = entries;
    }
  }
  index.row_offsets.push_back(static_cast<std::uint32_t>(index.points.size()));
  if (auto started = index.endpoint_grid.start_placing("endpoint_grid_row"); !started) {
    return platform::forward_error(started);
  }
  if (auto started = index.segment_grid.start_placing("segment_grid_row"); !started) {
    return platform::forward_error(started);
  }
  // The second walk has to repeat the order of the first: endpoints by row and point, segments by
  // row and then cell by cell. `place` learns its rows from that order alone, so a change to one
  // walk must be made in the other as well.
  for (std::uint64_t e = 0; e < index.endpoint_points.size(); ++e) {
    index.endpoint_grid.place(static_cast<std::uint32_t>(e));
  }
  for (std::uint64_t s = 0; s < index.segment_starts.size(); ++s) {
    const WireSegment segment = index.segment(s);
    for_each_cell(segment_cells(segment.start, segment.end, cell_size),
                  [&](const GridCell&) { index.segment_grid.place(static_cast<std::uint32_t>(s)); });
  }
  return {};
}

// Every point of a wire of two or more points is a key, and the number of each point's key is
// kept, so that the joins after need not look a point up again. Consecutive points of a wire
// are one.
DesignResult<std::vector<std::uint32_t>> key_wire_points(const ConnectivityIndex& index, UnionFind& union_find,
                                                         std::uint64_t total_points) {
  if (auto room = union_find.reserve(total_points); !room) return platform::forward_error(room);
  std::vector<std::uint32_t> point_keys;
  if (auto room = reserve_items(point_keys, index.points.size(), kIndexPhase, "wire_point_keys"); !room) {
    return platform::forward_error(room);
  }
  point_keys.resize(index.points.size());
  for (std::uint64_t r = 0; r < index.row_count(); ++r) {
    const std::uint32_t first = index.row_offsets[r];
    const std::uint32_t end = index.row_offsets[r + 1];
    // Points of such rows keep the number 0 in `point_keys`, which is not a key of theirs;
    // `group_wire_ids` asks for the length of the wire before it reads one.
    if (end - first < 2) continue;
    for (std::uint32_t p = first; p < end; ++p) {
      auto key = union_find.key_number(index.points[p]);
      if (!key) return platform::forward_error(key);
      point_keys[p] = *key;
      if (p > first) union_find.unite_numbers(point_keys[p - 1], *key);
    }
  }
  return point_keys;
}

// A junction joins every wire point and segment under it; the junction itself is no key.
DesignResult<void> join_at_junctions(ConnectivityIndex& index, UnionFind& union_find,
                                     std::span<const ConnectivityPoint> junctions, std::int64_t tolerance) {
  const std::int64_t u = tolerance_units(tolerance);
  std::vector<ConnectivityPoint> matches;
  for (const ConnectivityPoint& junction : junctions) {
    matches.clear();
    if (auto found = append_endpoint_matches(index, junction, tolerance, matches); !found) {
      return platform::forward_error(found);
    }
    if (auto found = append_segment_contacts(index, junction, u, tolerance, matches); !found) {
      return platform::forward_error(found);
    }
    // Joining neighbours in the list is enough to make one set: n matches take n - 1 joins, and a
    // junction with one match or none changes nothing.
    for (std::size_t k = 0; k + 1 < matches.size(); ++k) {
      if (auto joined = union_find.unite(matches[k], matches[k + 1]); !joined) {
        return platform::forward_error(joined);
      }
    }
  }
  return {};
}

// Wire ends that meet within the tolerance, and wire points lying on another wire. A point met
// twice is joined twice, the second time to its own set, which changes nothing.
DesignResult<void> join_meeting_points(ConnectivityIndex& index, UnionFind& union_find,
                                       std::span<const std::uint32_t> point_keys, std::int64_t tolerance) {
  const std::int64_t cell_size = index.cell_size;
  const std::int64_t u = tolerance_units(tolerance);
  std::vector<std::uint32_t>& candidates = index.candidate_scratch;
  for (std::uint64_t e = 0; e < index.endpoint_points.size(); ++e) {
    const std::uint32_t at = index.endpoint_points[e];
    const ConnectivityPoint endpoint = index.points[at];
    const std::uint32_t key = point_keys[at];
    if (auto found = grid_cell_range_into(cell_size, endpoint.x, endpoint.y, u, index.endpoint_grid, candidates);
        !found) {
      return platform::forward_error(found);
    }
    if (auto charged = charge(index, candidates.size()); !charged) return platform::forward_error(charged);
    if (tolerance >= 0) {
      for (const std::uint32_t match : candidates) {
        const std::uint32_t match_at = index.endpoint_points[match];
        // The endpoint finds itself among its candidates; comparing key numbers drops that case
        // before anything is measured.
        if (point_keys[match_at] != key && netlist::within_tolerance(endpoint, index.points[match_at], tolerance)) {
          union_find.unite_numbers(key, point_keys[match_at]);
        }
      }
    }
    if (auto found = grid_cell_range_into(cell_size, endpoint.x, endpoint.y, u, index.segment_grid, candidates);
        !found) {
      return platform::forward_error(found);
    }
    if (auto charged = charge(index, candidates.size()); !charged) return platform::forward_error(charged);
    for (const std::uint32_t s : candidates) {
      const WireSegment segment = index.segment(s);
      // A segment with an end this near was dealt with by the endpoint search above. What is left
      // must touch exactly: an end 10000 beside the middle of a level wire stays apart even under
      // a tolerance of 20000. Only points are tested against segments, so two wires that merely
      // cross are not joined here.
      if (tolerance >= 0 && (netlist::within_tolerance(endpoint, segment.start, tolerance) ||
                             netlist::within_tolerance(endpoint, segment.end, tolerance))) {
        continue;
      }
      if (point_on_segment(endpoint, segment.start, segment.end, 0)) {
        union_find.unite_numbers(key, point_keys[index.segment_starts[s]]);
      }
    }
  }
  return {};
}

// The identities of the wires, under the root of each wire's first point.
DesignResult<void> group_wire_ids(ConnectivityIndexBuild& build, std::span<const ConnectivityWire> wires,
                                  std::span<const std::uint32_t> point_keys) {
  UnionFind& union_find = build.union_find;
  for (std::uint64_t w = 0; w < wires.size(); ++w) {
    // Row w of the index is wire w, because the wires come before the extra segments. Wires
    // without points or identity are left out, and an identity carried by two wires is listed for
    // each of them.
    if (wires[w].points.empty() || !wires[w].wire_uid) continue;
    ConnectivityPoint root;
    if (wires[w].points.size() >= 2) {
      root = union_find.root_of_number(point_keys[build.index.row_offsets[w]]);
    } else {
      // A lone point got no key in `key_wire_points`, so it is looked up or added here. If a
      // longer wire has the very same point, the lone one lands under that wire's root.
      auto lone = union_find.ensure_key(wires[w].points.front());
      if (!lone) return platform::forward_error(lone);
      root = *lone;
    }
    auto pushed = with_allocation_site("connectivity_graph", [&](AllocationSite& site) -> DesignResult<void> {
      // The list is filed under the root as it stands now; joining further sets afterwards can
      // leave this point no longer a root.
      auto& list = build.wire_ids_by_root[root];
      site.mark("wire_ids_by_root", list.size() + 1);
      list.push_back(*wires[w].wire_uid);
      return {};
    });
    if (!pushed) return platform::forward_error(pushed);
  }
  return {};
}

}  // namespace

DesignResult<ConnectivityIndexBuild> build_connectivity_index(std::span<const ConnectivityWire> wires,
                                                              std::span<const WireSegment> extra_segments,
                                                              std::span<const ConnectivityPoint> junctions,
                                                              std::int64_t tolerance, std::int64_t cell_size,
                                                              const project::DesignLimits& limits) {
  const WireInputs inputs{wires, extra_segments};
  const std::uint64_t input_count = inputs.count();

  ConnectivityIndexBuild build{UnionFind(limits.net_items), {}, {}};
  ConnectivityIndex& index = build.index;
  index.cell_size = cell_size;
  index.candidate_tests = {.rule = {.phase = kIndexPhase,
                                    .resource = "geometric_candidate_tests",
                                    .overflow_resource = "geometry_index_count",
                                    .limit = limits.geometric_candidate_tests,
                                    .overflow_operation = "checked_add_or_multiply"}};
  if (auto room = reserve_items(index.row_offsets, input_count + 1, "connectivity_graph", "wire_inputs", input_count);
      !room) {
    return platform::forward_error(room);
  }
  // Has to come before the grids are filled, because `floor_div` divides by the cell size.
  if (cell_size < 1) return std::unexpected(netlist::netlist_contract_error("wire geometry cell size must be positive"));
  // Rows are limited apart from points, since wires without points add rows while the point total
  // stays 0.
  if (input_count > limits.net_items) {
    return std::unexpected(limit_exceeded(kIndexPhase, "net_items", input_count, limits.net_items));
  }
  auto totals = count_wire_geometry(inputs, limits);
  if (!totals) return platform::forward_error(totals);
  if (auto filled = fill_wire_rows(index, inputs, *totals, limits); !filled) return platform::forward_error(filled);

  // The keys come first because the joins work on them, and the identities last, so that wires
  // joined on the way share one list.
  auto point_keys = key_wire_points(index, build.union_find, totals->points);
  if (!point_keys) return platform::forward_error(point_keys);
  if (auto joined = join_at_junctions(index, build.union_find, junctions, tolerance); !joined) {
    return platform::forward_error(joined);
  }
  if (auto joined = join_meeting_points(index, build.union_find, *point_keys, tolerance); !joined) {
    return platform::forward_error(joined);
  }
  if (auto grouped = group_wire_ids(build, wires, *point_keys); !grouped) return platform::forward_error(grouped);
  return build;
}

}  // namespace norvex::design::internal::connectivity
