/*
 * Builds the physical local stage's texts and errors under the design limits. Both join functions
 * take a list of pieces: join_temporary_string checks only the length of the single text, while
 * join_generated_string also works against the running total in the budget. The errors share the
 * stage's phase, so a failure can be traced to it.
 */
#include "design/internal/physical_local/generated_strings.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

DesignError projection_count_overflow() {
  return arithmetic_overflow(kPhysicalLocalPhase, "compiled_net_projection", "checked_count");
}

// The reason is copied into the error, so the view passed in need not outlive the call.
DesignError physical_local_invariant(std::string_view reason) {
  return invariant_failed(kPhysicalLocalPhase, std::string(reason));
}

// total is taken by reference so that charges reach the caller's counter; a caller that wants only
// a check passes a copy.
GeneratedTexts physical_local_texts(const project::DesignLimits& limits, std::uint64_t& total) {
  return {total, limits.generated_string_bytes, limits.total_generated_string_bytes,
          {kPhysicalLocalPhase, "compiled_net_projection", "checked_count"}};
}

DesignResult<std::uint64_t> add_projection_count(std::uint64_t a, std::uint64_t b) {
  // Unsigned addition wraps around, and a wrapped sum is smaller than either operand: the largest
  // 64-bit value plus 1 gives 0, which is below a.
  if (a + b < a) return std::unexpected(projection_count_overflow());
  return a + b;
}

namespace {

DesignResult<std::uint64_t> joined_length(std::initializer_list<std::string_view> pieces, std::uint64_t limit) {
  std::uint64_t length = 0;
  for (std::string_view piece : pieces) {
    auto sum = add_projection_count(length, piece.size());
    if (!sum) return sum;
    length = *sum;
  }
  // A length equal to the limit passes. "DATA" and "_3" make 6 bytes: accepted at a limit of 6,
  // refused at 5 with 6 as the actual length.
  if (length > limit) return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "generated_string_bytes", length, limit));
  return length;
}

// length must be the sum of the piece sizes, as joined_length returns it; the appends then fit in
// the reserved room and do not grow the text.
DesignResult<std::string> join_reserved(std::uint64_t length, std::initializer_list<std::string_view> pieces,
                                        std::string_view resource) {
  auto text = reserve_text(length, kPhysicalLocalPhase, resource);
  if (!text) return text;
  for (std::string_view piece : pieces) text->append(piece);
  return text;
}

}  // namespace

DesignResult<std::string> join_temporary_string(std::uint64_t limit, std::initializer_list<std::string_view> pieces) {
  // Measured before anything is allocated, so an oversized text is refused without reserving
  // memory for it.
  auto length = joined_length(pieces, limit);
  if (!length) return platform::forward_error(length);
  return join_reserved(*length, pieces, "physical_local_temporary_string");
}

DesignResult<std::string> join_generated_string(CompiledNetBudget& budget,
                                                std::initializer_list<std::string_view> pieces) {
  return physical_local_texts(budget.limits, budget.total_generated_string_bytes_used)
      .join(pieces, "physical_local_generated_string");
}

DesignResult<void> count_physical_candidate_test(CompiledNetBudget& budget) {
  // The budget's own counter is passed, so counts add up over all lookups that share the budget;
  // an overflow of the counter is reported under a different resource than a passed limit.
  return charge_tests(budget.name_resolution_candidate_tests_used,
                      {.phase = kPhysicalLocalPhase,
                       .resource = "name_resolution_candidate_tests",
                       .overflow_resource = "compiled_net_projection",
                       .limit = budget.limits.name_resolution_candidate_tests,
                       .overflow_operation = "checked_count"});
}

}  // namespace norvex::design::internal::physical_local
