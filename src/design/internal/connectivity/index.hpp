#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::connectivity {

using netlist::ConnectivityPoint;
using netlist::UnionFind;

// The wires of one sheet as points and segments in a uniform grid, with the joins of every two
// wire points that are electrically one, and the geometric questions the later stages ask of
// them: which wire points and segments touch a point. Every candidate a question looks at is
// counted against the sheet's geometric_candidate_tests ceiling, one count for the whole sheet.

inline constexpr std::string_view kIndexPhase = "connectivity_index";

// A wire as drawn: its points in order and the identity of its source record, when it has one.
struct ConnectivityWire {
  std::vector<ConnectivityPoint> points;
  std::optional<std::string> wire_uid;
};

struct WireSegment {
  ConnectivityPoint start;
  ConnectivityPoint end;
  friend bool operator==(const WireSegment&, const WireSegment&) = default;
};

// A cell of a grid, whole units divided by the cell size (rounded down).
struct GridCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend auto operator<=>(const GridCell&, const GridCell&) = default;
};

// The indices listed in each occupied cell, ascending: one array of entries with row offsets,
// and a table from a cell to its row.
class CellGrid {
 public:
  // Appends the indices listed in `cell` to `out`; nothing for an empty cell.
  void append_row(const GridCell& cell, std::vector<std::uint32_t>& out) const;
  std::uint64_t occupied_cells() const { return cells_.size(); }
  const std::vector<GridCell>& cells() const { return cells_; }
  std::uint64_t entry_count() const { return entries_.size(); }

  // Building, in two walks over the same (cell, index) pairs in ascending index order: the
  // first counts each pair, the second places the index of each counted pair in turn, in the
  // row its cell was counted in.
  DesignResult<void> count(const GridCell& cell, std::string_view resource);
  // Room for `rows` rows and as many counted pairs, for a builder that knows about how many it
  // will count: the table is then not refiled as it fills.
  DesignResult<void> reserve_rows(std::uint64_t rows, std::string_view resource);
  DesignResult<void> start_placing(std::string_view resource);
  void place(std::uint32_t index);

  std::uint64_t memory_bytes() const;

 private:
  // Where a cell's row is listed, or the slot its probe ended at.
  struct Probe {
    std::optional<std::uint32_t> row;
    std::uint64_t slot = 0;
  };
  Probe probe(const GridCell& cell) const;
  std::optional<std::uint32_t> row_of(const GridCell& cell) const { return probe(cell).row; }
  DesignResult<std::uint32_t> row_or_new(const GridCell& cell, std::string_view resource);

  std::vector<GridCell> cells_;           // by row, in first-seen order
  std::vector<std::uint32_t> offsets_;    // counts while counting, then row starts and a last end
  std::vector<std::uint32_t> fill_;       // the next free entry of each row while placing
  std::vector<std::uint32_t> counted_rows_;  // the row of each counted pair, until it is placed
  std::uint64_t placed_ = 0;
  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> slots_;      // open addressing: row + 1, 0 when empty
};

struct ConnectivityIndex {
  // Every wire input's points, one array with row offsets (the wires, then the extra segments).
  std::vector<ConnectivityPoint> points;
  std::vector<std::uint32_t> row_offsets;  // one per row and a last end
  // Endpoint e is the point at points[endpoint_points[e]]: every point of every row of two or
  // more points. Segment s runs from points[segment_starts[s]] to the point after it.
  std::vector<std::uint32_t> endpoint_points;
  std::vector<std::uint32_t> segment_starts;
  CellGrid endpoint_grid;
  CellGrid segment_grid;
  std::int64_t cell_size = 0;
  std::uint64_t segment_cell_entries = 0;
  // geometric_candidate_tests, with its ceiling.
  RunningCount candidate_tests;
  // The candidates of the question being answered: one buffer for every question the index is
  // asked, rather than a list made per question.
  std::vector<std::uint32_t> candidate_scratch;

  std::uint64_t row_count() const { return row_offsets.empty() ? 0 : row_offsets.size() - 1; }
  std::span<const ConnectivityPoint> row(std::uint64_t r) const {
    return std::span(points).subspan(row_offsets[r], row_offsets[r + 1] - row_offsets[r]);
  }
  const ConnectivityPoint& endpoint(std::uint64_t e) const { return points[endpoint_points[e]]; }
  WireSegment segment(std::uint64_t s) const { return {points[segment_starts[s]], points[segment_starts[s] + 1]}; }
  std::uint64_t memory_bytes() const;
};

using WireIdsByRoot = std::map<ConnectivityPoint, std::vector<std::string>>;

struct ConnectivityIndexBuild {
  UnionFind union_find;
  ConnectivityIndex index;
  WireIdsByRoot wire_ids_by_root;
};

// t / 100000 rounded up for t ≥ 1 (0 below), saturating at 92233720368547.
std::int64_t tolerance_units(std::int64_t tolerance);

// Builds the index of the wires, the extra segments (two-point inputs without identity) and
// the junctions, and joins every two wire points that are one.
DesignResult<ConnectivityIndexBuild> build_connectivity_index(std::span<const ConnectivityWire> wires,
                                                              std::span<const WireSegment> extra_segments,
                                                              std::span<const ConnectivityPoint> junctions,
                                                              std::int64_t tolerance, std::int64_t cell_size,
                                                              const project::DesignLimits& limits);

// The ascending distinct indices listed in the cells around a whole-unit point, `u` whole units
// each way (the bounds saturate).
DesignResult<std::vector<std::uint32_t>> grid_cell_range(std::int64_t cell_size, std::int64_t x, std::int64_t y,
                                                         std::int64_t u, const CellGrid& grid);
// The ascending distinct indices listed in the cells that hold any whole-unit point from
// (x_low, y_low) to (x_high, y_high).
DesignResult<std::vector<std::uint32_t>> grid_window_range(std::int64_t cell_size, std::int64_t x_low,
                                                           std::int64_t y_low, std::int64_t x_high,
                                                           std::int64_t y_high, const CellGrid& grid);
// The two above written into `out` (emptied first), for a caller that asks many questions and
// reuses one buffer.
DesignResult<void> grid_cell_range_into(std::int64_t cell_size, std::int64_t x, std::int64_t y, std::int64_t u,
                                        const CellGrid& grid, std::vector<std::uint32_t>& out);
DesignResult<void> grid_window_range_into(std::int64_t cell_size, std::int64_t x_low, std::int64_t y_low,
                                          std::int64_t x_high, std::int64_t y_high, const CellGrid& grid,
                                          std::vector<std::uint32_t>& out);

// The distinct wire endpoints within the tolerance of the point on both axes, by endpoint index.
DesignResult<std::vector<ConnectivityPoint>> find_endpoint_matches(ConnectivityIndex& index,
                                                                   const ConnectivityPoint& point,
                                                                   std::int64_t tolerance);
// The endpoint matches, then the start of every segment the point lies on within the tolerance.
DesignResult<std::vector<ConnectivityPoint>> find_wire_contacts_at(ConnectivityIndex& index,
                                                                   const ConnectivityPoint& point,
                                                                   std::int64_t tolerance);
// The endpoint matches, then the start of every segment the point lies on exactly.
DesignResult<std::vector<ConnectivityPoint>> find_wire_contacts_strict(ConnectivityIndex& index,
                                                                       const ConnectivityPoint& point,
                                                                       std::int64_t tolerance);

// Whether the point lies on the segment within the tolerance (negative counts as 0). Vertical
// and horizontal segments are tested exactly; a slanted one exactly against its box (strictly,
// so that neither end passes at tolerance 0) and then by its distance in double precision,
// capped at 32000.
bool point_on_segment(const ConnectivityPoint& point, const ConnectivityPoint& start, const ConnectivityPoint& end,
                      std::int64_t tolerance);

}  // namespace norvex::design::internal::connectivity
