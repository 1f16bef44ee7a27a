#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/errors.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::connectivity {

using netlist::ConnectivityPoint;

// The search for a free point of a column: from a start, step one whole unit of y at a time
// (down or up) while the point is taken, and give the first free one. A search remembers the
// stretches it walked over, so that later searches of the same column jump past them: the
// points it finds are taken right after, and taken points are never given back, so a sheet
// built to make every search walk past all earlier ones still costs linear work in total.
class FreePointSearch {
 public:
  // `step` is -1 or +1; `phase`, `resource` and `operation` name the ArithmeticOverflow of a
  // step past the end of the signed 64-bit range.
  FreePointSearch(std::int64_t step, std::string_view phase, std::string_view resource, std::string_view operation)
      : step_(step), phase_(phase), resource_(resource), operation_(operation) {}

  template <class Taken>
  DesignResult<ConnectivityPoint> find(ConnectivityPoint point, const Taken& taken) {
    return with_allocation_site(phase_, [&](AllocationSite& site) -> DesignResult<ConnectivityPoint> {
      walked_.clear();
      for (;;) {
        if (const auto jump = jumps_.find(point); jump != jumps_.end()) {
          site.mark(resource_, walked_.size() + 1);
          walked_.push_back(point);
          point.y = jump->second;
          continue;
        }
        if (!taken(point)) break;
        site.mark(resource_, walked_.size() + 1);
        walked_.push_back(point);
        if (core::add_wraps(point.y, step_, &point.y)) {
          return std::unexpected(arithmetic_overflow(phase_, resource_, operation_));
        }
      }
      site.mark(resource_, jumps_.size() + walked_.size());
      for (const ConnectivityPoint& walked : walked_) jumps_[walked] = point.y;
      return point;
    });
  }

 private:
  std::int64_t step_;
  std::string_view phase_;
  std::string_view resource_;
  std::string_view operation_;
  std::unordered_map<ConnectivityPoint, std::int64_t, netlist::PointHash> jumps_;
  std::vector<ConnectivityPoint> walked_;
};

}  // namespace norvex::design::internal::connectivity
