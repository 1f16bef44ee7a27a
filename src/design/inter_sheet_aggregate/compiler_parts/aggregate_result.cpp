/*
 * Charges the aggregate step's counts and generated texts by passing them to the shared budget
 * helpers, with this step's own phase and resource names filled in.
 */
#include "design/inter_sheet_aggregate/compiler_parts/aggregate_result.hpp"

#include "design/budget.hpp"

namespace norvex::design::inter_sheet_aggregate::compiler_parts {

DesignResult<void> raise_aggregate_count(std::uint64_t& count, std::uint64_t limit, std::string_view resource,
                                         std::uint64_t amount) {
  // Two names go along: the caller's `resource` belongs to the limit, while kAggregateCount is the
  // one given for a sum that overflows.
  return add_to_total(
      count, amount,
      {.phase = kAggregatePhase, .resource = resource, .overflow_resource = kAggregateCount, .limit = limit});
}

DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                std::uint64_t per_text_limit, std::uint64_t total_limit,
                                                std::uint64_t& total) {
  return join_generated_text(pieces, per_text_limit, total_limit, total, kAggregateTexts);
}

}  // namespace norvex::design::inter_sheet_aggregate::compiler_parts
