/*
 * Raises the shared counters of the aggregate builder against their limits and makes owned copies
 * of texts charged to the same budget. The counters go through one helper, which gives them a
 * common phase and overflow resource.
 */
#include "design/inter_sheet_aggregate/builder_parts/builder_budget.hpp"

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::inter_sheet_aggregate::builder_parts {
namespace {

DesignResult<void> raise_counter(std::uint64_t& counter, std::uint64_t n, std::uint64_t limit, std::string_view resource) {
  return add_to_total(
      counter, n, {.phase = kBuilderPhase, .resource = resource, .overflow_resource = kBuilderCount, .limit = limit});
}

}  // namespace

DesignResult<void> AggregateBuilderBudget::cross_reference(std::uint64_t n) {
  return raise_counter(cross_references, n, limits.total_cross_references, "total_cross_references");
}
DesignResult<void> AggregateBuilderBudget::name_test(std::uint64_t n) {
  return raise_counter(name_resolution_tests, n, limits.name_resolution_candidate_tests, "name_resolution_candidate_tests");
}
DesignResult<void> AggregateBuilderBudget::harness_member_expansion() {
  return raise_counter(harness_member_expansions, 1, limits.total_harness_member_expansions, "total_harness_member_expansions");
}
DesignResult<void> AggregateBuilderBudget::channel_expansion() {
  return raise_counter(channel_expansions, 1, limits.total_channel_expansions, "total_channel_expansions");
}

// The helper object is built anew for each copy, but the running total is kept in the budget, so
// copies made by different steps add up.
DesignResult<std::string> copy_generated_string(AggregateBuilderBudget& budget, std::string_view text) {
  return GeneratedTexts{budget.generated_string_bytes, budget.limits.generated_string_bytes,
                        budget.limits.total_generated_string_bytes, {kBuilderPhase, kBuilderCount}}
      .copy(text, "generated_string");
}

// Fields are copied and charged in list order, and the first refusal ends the loop without undoing
// earlier ones. If the second of three is refused, the first target already holds its new text and
// the other two are unchanged.
DesignResult<void> copy_generated_fields(AggregateBuilderBudget& budget,
                                         std::initializer_list<std::pair<std::string*, std::string_view>> fields) {
  for (const auto& [target, text] : fields) {
    auto copy = copy_generated_string(budget, text);
    if (!copy) return platform::forward_error(copy);
    *target = std::move(*copy);
  }
  return {};
}

}  // namespace norvex::design::inter_sheet_aggregate::builder_parts
