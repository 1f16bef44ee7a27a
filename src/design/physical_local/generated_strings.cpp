/*
 * Builds the strings of the physical-local stage under byte limits and counts its name tests. A
 * join first adds up the lengths of its pieces with an overflow check, then reserves the text, and
 * only then appends. Temporary strings are held to the caller's limit alone, while generated
 * strings are also charged to the running total in the shared budget. Failures come back as design
 * errors in the result.
 */
#include "design/physical_local/generated_strings.hpp"

#include <limits>

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::physical_local {

DesignError projection_count_overflow() {
  return arithmetic_overflow(kPhysicalLocalPhase, "compiled_net_projection", "checked_count");
}

DesignError physical_local_invariant(std::string_view reason) {
  return invariant_failed(kPhysicalLocalPhase, std::string(reason));
}

DesignResult<std::uint64_t> add_projection_count(std::uint64_t a, std::uint64_t b) {
  // Unsigned addition wraps, so a sum below one operand means overflow: the maximum value plus 1
  // gives 0, which is less than a.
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
  // The limit is inclusive: 10 bytes pass a limit of 10, and 11 are refused with both numbers in
  // the error.
  if (length > limit) return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "generated_string_bytes", length, limit));
  return length;
}

DesignResult<std::string> join_reserved(std::uint64_t length, std::initializer_list<std::string_view> pieces,
                                        std::string_view resource) {
  auto text = reserve_text(length, kPhysicalLocalPhase, resource);
  if (!text) return text;
  for (std::string_view piece : pieces) text->append(piece);
  return text;
}

}  // namespace

DesignResult<std::string> join_temporary_string(std::uint64_t limit, std::initializer_list<std::string_view> pieces) {
  auto length = joined_length(pieces, limit);
  if (!length) return platform::forward_error(length);
  return join_reserved(*length, pieces, "physical_local_temporary_string");
}

DesignResult<std::string> join_generated_string(CompiledNetBudget& budget,
                                                std::initializer_list<std::string_view> pieces) {
  std::uint64_t length = 0;
  for (std::string_view piece : pieces) {
    auto sum = add_projection_count(length, piece.size());
    if (!sum) return platform::forward_error(sum);
    length = *sum;
  }
  // The total is a working copy that starts from the bytes already used. The budget gets the new
  // value only after the commit succeeds, so an error return before that leaves the budget's byte
  // count as it was.
  RunningCount total{.rule = {.phase = kPhysicalLocalPhase,
                              .resource = "total_generated_string_bytes",
                              .overflow_resource = "compiled_net_projection",
                              .limit = budget.limits.total_generated_string_bytes,
                              .overflow_operation = "checked_count"},
                     .used = budget.total_generated_string_bytes_used};
  auto text = reserve_charged_text(total, length, {budget.limits.generated_string_bytes, "generated_string_bytes",
                                                   "physical_local_generated_string"});
  if (!text) return text;
  for (std::string_view piece : pieces) text->append(piece);
  if (auto committed = commit_charged_text(total, *text, length, "physical-local string length was miscalculated");
      !committed) {
    return platform::forward_error(committed);
  }
  budget.total_generated_string_bytes_used = total.used;
  return text;
}

DesignResult<void> count_physical_candidate_test(CompiledNetBudget& budget) {
  std::uint64_t& used = budget.name_resolution_candidate_tests_used;
  // Checked before the increment, which would otherwise wrap the counter to 0 and let further
  // tests through.
  if (used == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(projection_count_overflow());
  // With a limit of 5, the fifth call sees 4 and passes; the sixth sees 5 and fails, reporting 6
  // used. The counter stays raised after a refusal.
  const std::uint64_t before = used++;
  if (before >= budget.limits.name_resolution_candidate_tests) {
    return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "name_resolution_candidate_tests", used,
                                          budget.limits.name_resolution_candidate_tests));
  }
  return {};
}

}  // namespace norvex::design::physical_local
