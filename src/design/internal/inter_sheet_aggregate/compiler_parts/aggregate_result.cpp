/*
 * Keeps the counts, link storage and generated texts of an aggregate result within their ceilings,
 * by passing each request to the shared budget helpers under this stage's own phase and resource
 * names. A linker takes the next matched count, reserves room with it, and stores the count only
 * when the link is kept.
 */
#include "design/internal/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

DesignResult<void> raise_aggregate_count(std::uint64_t& count, std::uint64_t limit, std::string_view resource,
                                         std::uint64_t amount) {
  return add_to_total(
      count, amount,
      {.phase = kAggregatePhase, .resource = resource, .overflow_resource = kAggregateCount, .limit = limit});
}

DesignResult<std::uint64_t> next_matched_count(const InterSheetAggregateResult& result,
                                               const project::DesignLimits& limits) {
  // Raises a copy, so a refused or abandoned link leaves the stored count as it was.
  std::uint64_t matched = result.matched_count;
  if (auto r = raise_aggregate_count(matched, limits.total_cross_references, "matched_inter_sheet_aggregate_links");
      !r) {
    return platform::forward_error(r);
  }
  return matched;
}

DesignResult<void> reserve_link(InterSheetAggregateResult& result, std::uint64_t matched) {
  if (auto room = reserve_more(result.links, 1, kAggregatePhase, "inter_sheet_aggregate_links"); !room) {
    // Replaces the helper's own error, so that the failure reports the matched count the link
    // would have made.
    return std::unexpected(allocation_failed(kAggregatePhase, "inter_sheet_aggregate_links", matched));
  }
  return {};
}

DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                std::uint64_t per_text_limit, std::uint64_t total_limit,
                                                std::uint64_t& total) {
  return join_generated_text(pieces, per_text_limit, total_limit, total, kAggregateTexts);
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
