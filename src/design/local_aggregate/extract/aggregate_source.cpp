#include "design/local_aggregate/extract/aggregate_source.hpp"

#include "design/budget.hpp"

namespace norvex::design::local_aggregate {

AggregateSource::AggregateSource(const AggregateSource& other) = default;
AggregateSource::AggregateSource(AggregateSource&& other) noexcept = default;
AggregateSource& AggregateSource::operator=(const AggregateSource& other) = default;
AggregateSource& AggregateSource::operator=(AggregateSource&& other) noexcept = default;
AggregateSource::~AggregateSource() = default;

bool masked_by_any(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& point) {
  for (const CompileMaskRect& mask : masks) {
    if (mask.strictly_contains(point)) return true;
  }
  return false;
}

}  // namespace norvex::design::local_aggregate
