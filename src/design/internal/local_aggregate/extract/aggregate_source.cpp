/*
 * Holds the copy and move members of AggregateSource and the small lookups of record identities
 * and compile masks that the extraction steps share.
 */
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

#include "core/special_members.hpp"
#include "design/internal/budget.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::design::internal::local_aggregate {

NORVEX_DEFAULT_COPY_MOVE(AggregateSource);

// The view does not own its text, so a caller that keeps the identity copies it.
std::optional<std::string_view> stored_uid(const sch::RecordCommon& common) {
  if (!common.unique_id) return std::nullopt;
  return *common.unique_id;
}

std::string_view stored_uid_or_empty(const sch::RecordCommon& common) {
  return common.unique_id ? *common.unique_id : std::string_view();
}

bool masked_by_any(const std::vector<CompileMaskRect>& masks, const ConnectivityPoint& point) {
  for (const CompileMaskRect& mask : masks) {
    if (mask.strictly_contains(point)) return true;
  }
  return false;
}

}  // namespace norvex::design::internal::local_aggregate
