/*
 * Gives each claimed text a unique identity: an unused base comes back unchanged, a used one runs
 * through numbered candidates until one is free.
 */
#include "design/internal/inter_sheet_scalar/compiler_parts/link_identities.hpp"
#include "platform/forward_error.hpp"

#include "design/internal/allocation_site.hpp"

namespace norvex::design::internal::inter_sheet_scalar::compiler_parts {

DesignResult<std::string> LinkIdentities::claim(std::string base, const Charge& charge, const Join& join) {
  return with_allocation_site(phase_, [&](AllocationSite& site) -> DesignResult<std::string> {
    site.mark("link_identities", 1);
    if (!used_.contains(base)) {
      used_.insert(base);
      return base;
    }
    auto next = next_duplicate_.find(base);
    std::uint64_t n = next == next_duplicate_.end() ? 1 : next->second;
    // For a base of 10 characters that resumes at 3, this charges 10 + 11 + 1 for each of the
    // numbers 1 and 2.
    for (std::uint64_t skipped = 1; skipped < n; ++skipped) {
      if (auto r = charge(base.size() + kDuplicateToken.size() + decimal_length(skipped)); !r) {
        return platform::forward_error(r);
      }
    }
    for (;; ++n) {
      std::string digits;
      append_decimal(digits, n);
      auto candidate = join({base, kDuplicateToken, digits});
      if (!candidate) return candidate;
      // A candidate may already be taken because a base with this very text was claimed, so the
      // count moves past it.
      if (used_.contains(*candidate)) continue;
      used_.insert(*candidate);
      if (next == next_duplicate_.end()) {
        next_duplicate_.emplace(std::move(base), n + 1);
      } else {
        next->second = n + 1;
      }
      return candidate;
    }
  });
}

}  // namespace norvex::design::internal::inter_sheet_scalar::compiler_parts
