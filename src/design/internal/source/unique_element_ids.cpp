/*
 * Tests a candidate against the identities already given and numbers a repeat, resuming where that
 * candidate's last search stopped.
 */
#include "design/internal/source/unique_element_ids.hpp"

#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"

namespace norvex::design::internal::source {

DesignResult<std::string> UniqueElementIds::unique(std::string candidate) {
  return with_allocation_site(phase_, [&](AllocationSite& site) -> DesignResult<std::string> {
    site.mark(resource_, 1);
    if (!taken_.contains(candidate)) {
      // The set keeps a copy, so the candidate can still be moved out.
      taken_.insert(candidate);
      return std::move(candidate);
    }
    // A reference into the map, so the loop's increments last beyond this call.
    std::uint64_t& next = next_number_.try_emplace(candidate, 1).first->second;
    for (;; ++next) {
      std::string tried = candidate;
      tried.append(":duplicate:");
      append_decimal(tried, next);
      if (!taken_.contains(tried)) {
        taken_.insert(tried);
        ++next;
        return tried;
      }
    }
  });
}

}  // namespace norvex::design::internal::source
