/*
 * Charges the builder's work and the texts it keeps against the ceilings of one shared budget. The
 * charge functions all pass through raise_counter, which ties a counter to its limit and to the
 * name reported on refusal, while texts use the budget's own text accounting under the same phase.
 * A refusal shows only in the returned result, so callers have to check it before going on.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

// A sum too large for the counter is reported under kBuilderCount, while passing the limit is
// reported under the counter's own name.
DesignResult<void> raise_counter(std::uint64_t& counter, std::uint64_t n, std::uint64_t limit,
                                 std::string_view resource) {
  return add_to_total(
      counter, n, {.phase = kBuilderPhase, .resource = resource, .overflow_resource = kBuilderCount, .limit = limit});
}

}  // namespace

DesignResult<void> charge_cross_references(AggregateBuilderBudget& budget, std::uint64_t n) {
  return raise_counter(budget.total_cross_references_used, n, budget.limits.total_cross_references,
                       "total_cross_references");
}
DesignResult<void> charge_name_tests(AggregateBuilderBudget& budget, std::uint64_t n) {
  return raise_counter(budget.name_resolution_candidate_tests_used, n, budget.limits.name_resolution_candidate_tests,
               "name_resolution_candidate_tests");
}
DesignResult<void> charge_harness_member_expansion(AggregateBuilderBudget& budget) {
  return raise_counter(budget.total_harness_member_expansions_used, 1, budget.limits.total_harness_member_expansions,
               "total_harness_member_expansions");
}
DesignResult<void> charge_channel_expansion(AggregateBuilderBudget& budget) {
  return raise_counter(budget.total_channel_expansions_used, 1, budget.limits.total_channel_expansions,
               "total_channel_expansions");
}

DesignResult<std::string> copy_generated_string(AggregateBuilderBudget& budget, std::string_view text) {
  return budget.texts({kBuilderPhase, kBuilderCount}).copy(text, "generated_string");
}

// Fields are copied in list order. If the third is refused, the first two are already written and
// charged, so on an error the caller should drop the half-filled record.
DesignResult<void> copy_generated_fields(AggregateBuilderBudget& budget,
                                         std::initializer_list<std::pair<std::string*, std::string_view>> fields) {
  for (const auto& [target, text] : fields) {
    auto copy = copy_generated_string(budget, text);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  return {};
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
