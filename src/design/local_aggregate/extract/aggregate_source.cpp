#include "design/local_aggregate/extract/aggregate_source.hpp"

#include "design/budget.hpp"

namespace norvex::design::local_aggregate {

DesignResult<std::string> copy_extract_string(std::string_view text, std::string_view resource) {
  return try_copy_string(text, kExtractPhase, resource);
}

bool masked_by_any(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& point) {
  for (const CompileMaskRect& mask : masks) {
    if (mask.strictly_contains(point)) return true;
  }
  return false;
}

}  // namespace norvex::design::local_aggregate
