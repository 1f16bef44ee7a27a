/*
 * Supplies the copy and move members of AggregateSource and the test of a point against a list of
 * mask rectangles.
 */
#include "design/local_aggregate/extract/aggregate_source.hpp"

#include "core/special_members.hpp"
#include "design/budget.hpp"

namespace norvex::design::local_aggregate {

NORVEX_DEFAULT_COPY_MOVE(AggregateSource);

bool masked_by_any(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& point) {
  for (const CompileMaskRect& mask : masks) {
    if (mask.strictly_contains(point)) return true;
  }
  return false;
}

}  // namespace norvex::design::local_aggregate
