/*
 * Keeps the running counts of a logical-hierarchy compile within their limits and makes owned
 * copies of its texts. Text is charged by bytes and tested whole before the counter moves, while
 * candidate tests and cross references are charged as unit steps that count up to the limit before
 * failing. The copying functions that take the counts charge first and allocate after; the other
 * two charge nothing.
 */
#include "design/logical_hierarchy/logical_budget.hpp"

#include <limits>

#include "core/fallible_reserve.hpp"

namespace norvex::design::logical_hierarchy {
namespace {

constexpr std::string_view kCountsResource = "logical_counts";
constexpr std::string_view kCheckedAdd = "checked_add";

// Charges `count` unit steps to a counter held against `limit`; the first step past the limit
// fails, and a step that would wrap the counter fails first.
DesignResult<void> charge_steps(std::uint64_t& used, std::uint64_t count, std::uint64_t limit,
                                std::string_view resource) {
  if (count == 0) return {};
  // The test avoids forming `used + count`, which could wrap. With a limit of 10, 8 used and 5 to
  // charge, 2 pass, the counter stops at 10 and the error reports 11.
  const std::uint64_t passing = limit > used ? limit - used : 0;
  if (count <= passing) {
    used += count;
    return {};
  }
  // The step after the passing ones fails: by wrapping when the counter is already at its
  // largest value, otherwise by exceeding the limit.
  const std::uint64_t reached = used + passing;
  // Tested before the error below, where `reached + 1` would wrap to 0.
  if (reached == std::numeric_limits<std::uint64_t>::max()) {
    used = reached;
    return std::unexpected(arithmetic_overflow(kLogicalPhase, kCountsResource, kCheckedAdd));
  }
  used = reached;
  return std::unexpected(limit_exceeded(kLogicalPhase, resource, reached + 1, limit));
}

}  // namespace

DesignError logical_count_overflow() { return arithmetic_overflow(kLogicalPhase, kCountsResource, kCheckedAdd); }

DesignResult<std::string> try_copy_text(std::string_view text, std::string_view phase, std::string_view resource) {
  std::string copy;
  // Reserving first turns a refused allocation into an error, so the append needs no further room.
  if (!core::try_reserve(copy, text.size())) return std::unexpected(allocation_failed(phase, resource, text.size()));
  copy.append(text);
  return copy;
}

DesignResult<void> charge_logical_text(LogicalCounts& counts, std::uint64_t length, std::string_view resource,
                                       bool per_text_check) {
  // A text exactly at the ceiling passes.
  if (per_text_check && length > counts.limits.generated_string_bytes) {
    return std::unexpected(limit_exceeded(kLogicalPhase, resource, length, counts.limits.generated_string_bytes));
  }
  std::uint64_t total = 0;
  // The sum goes to a local, so a wrap or an exceeded total leaves the counter as it was.
  if (__builtin_add_overflow(counts.generated_string_bytes, length, &total)) {
    return std::unexpected(arithmetic_overflow(kLogicalPhase, kCountsResource, kCheckedAdd));
  }
  if (total > counts.limits.total_generated_string_bytes) {
    return std::unexpected(limit_exceeded(kLogicalPhase, "total_generated_string_bytes", total,
                                          counts.limits.total_generated_string_bytes));
  }
  counts.generated_string_bytes = total;
  return {};
}

DesignResult<std::string> account_logical_strings(LogicalCounts& counts, std::string_view text,
                                                  std::string_view resource) {
  // The charge is not taken back if the copy then fails.
  if (auto charged = charge_logical_text(counts, text.size(), resource); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  return try_copy_text(text, kLogicalPhase, resource);
}

DesignResult<std::string> account_logical_copy(LogicalCounts& counts, std::string_view text,
                                               std::string_view resource) {
  // `false` skips the per-text ceiling only; the bytes of the second copy still count toward the
  // total.
  if (auto charged = charge_logical_text(counts, text.size(), resource, false); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  return try_copy_text(text, kLogicalPhase, resource);
}

DesignResult<void> charge_candidate_tests(LogicalCounts& counts, std::uint64_t count) {
  return charge_steps(counts.name_resolution_candidate_tests, count, counts.limits.name_resolution_candidate_tests,
                      "name_resolution_candidate_tests");
}

DesignResult<void> charge_cross_reference(LogicalCounts& counts) {
  return charge_steps(counts.cross_references, 1, counts.limits.total_cross_references, "total_cross_references");
}

DesignResult<std::string> copy_extract_text(std::string_view text, std::string_view resource) {
  return try_copy_text(text, "logical_hierarchy_extract", resource);
}

}  // namespace norvex::design::logical_hierarchy
