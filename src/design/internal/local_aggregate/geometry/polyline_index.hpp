#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"

namespace norvex::design::internal::local_aggregate {

// The lines of a sheet (signal harnesses, wires, buses) in grids, so that the questions "which
// lines may this point touch" and "which lines may end on this segment" look at the lines near
// the place instead of at every line. The answers are candidates: each is then tested exactly, so the
// results are those of a test against every line. A segment that would cover too many cells is
// kept apart and is a candidate of every question.
class PolylineIndex {
 public:
  // AllocationFailed {phase, "polyline_index", ...} when the grids cannot be made.
  static DesignResult<PolylineIndex> build(std::span<const AggregateLine> lines, std::string_view phase);

  // The ascending distinct lines with a segment within `tolerance` of the point's cells.
  DesignResult<std::vector<std::uint32_t>> lines_near_point(const ConnectivityPoint& point,
                                                            std::int64_t tolerance) const;
  // The ascending distinct lines with an end vertex within `tolerance` of the segment's cells.
  DesignResult<std::vector<std::uint32_t>> lines_ending_near(const ConnectivityPoint& start,
                                                             const ConnectivityPoint& end,
                                                             std::int64_t tolerance) const;

  std::uint64_t line_count() const { return line_count_; }

 private:
  std::string_view phase_;
  std::uint64_t line_count_ = 0;
  std::vector<std::uint32_t> segment_lines_;  // the line of each segment
  connectivity::CellGrid segment_grid_;      // segment indices
  std::vector<std::uint32_t> wide_segments_;
  connectivity::CellGrid end_grid_;  // line indices, at their first and last vertex
};

// The geometric test count of the harness stages: LimitExceeded and ArithmeticOverflow
// {"local_aggregate", "geometric_candidate_tests", "checked_add"}.
RunningCount harness_geometric_tests(std::uint64_t limit, std::uint64_t used = 0);

}  // namespace norvex::design::internal::local_aggregate
