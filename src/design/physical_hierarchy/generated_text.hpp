#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "design/design_error.hpp"
#include "design/physical_hierarchy/physical_records.hpp"

namespace norvex::design::physical_hierarchy {

// The charged texts of the physical hierarchy. Every generated text is sized first, checked
// against the per-text ceiling and the running total, and only then allocated at its exact
// length; the total moves only when the text was made.

// The running total after adding `length`, or ArithmeticOverflow {"total_generated_string_bytes",
// "checked_add"} / LimitExceeded {"total_generated_string_bytes"}; the budget is not changed.
DesignResult<std::uint64_t> budget_after(const GeneratedStringBudget& budget, std::uint64_t length);

// LimitExceeded {resource, actual: length, limit} when `length` is above `limit`.
DesignResult<void> check_text_limit(std::uint64_t length, std::string_view resource, std::uint64_t limit);

// The copy rule: `length_resource` names a text above `per_text_limit` (no per-text check when
// the limit is absent), `allocation_resource` a failed allocation.
DesignResult<std::string> charged_copy(std::string_view text, std::string_view length_resource,
                                       std::string_view allocation_resource,
                                       std::optional<std::uint64_t> per_text_limit, GeneratedStringBudget& budget);
// The copy rule with one resource for both.
inline DesignResult<std::string> charged_copy(std::string_view text, std::string_view resource,
                                              std::uint64_t per_text_limit, GeneratedStringBudget& budget) {
  return charged_copy(text, resource, resource, per_text_limit, budget);
}

// Copies each text into its field, in order, by the copy rule with the copy's own resource.
struct FieldCopy {
  std::string* target;
  std::string_view text;
  std::string_view resource;
};
DesignResult<void> charged_copies(std::initializer_list<FieldCopy> copies, std::uint64_t per_text_limit,
                                  GeneratedStringBudget& budget);

// An empty text with room for exactly `length` bytes, or AllocationFailed {resource, length}.
DesignResult<std::string> reserve_text(std::uint64_t length, std::string_view resource);

// For a text built from parts: checks its computed length against the per-text limit and the
// budget and reserves it; once written, commit_charged_text compares the written length with
// the computed one (Invariant `mismatch_reason` when they differ) and charges it.
DesignResult<std::string> reserve_charged_text(std::uint64_t length, std::string_view resource,
                                               std::uint64_t per_text_limit, const GeneratedStringBudget& budget);
DesignResult<void> commit_charged_text(const std::string& text, std::uint64_t length, GeneratedStringBudget& budget,
                                       std::string_view mismatch_reason);

// Decimal texts: the number of characters and the writing of a number, with a minus sign for
// a negative one.
std::uint64_t decimal_length(std::uint64_t value);
std::uint64_t decimal_length(std::int64_t value);
void append_decimal(std::string& out, std::uint64_t value);
void append_decimal(std::string& out, std::int64_t value);
std::string decimal_text(std::int64_t value);

// a + b, or ArithmeticOverflow {physical_hierarchy, resource, "checked_count"}.
DesignResult<std::uint64_t> checked_count_add(std::uint64_t a, std::uint64_t b, std::string_view resource);

// Errors shared by the physical hierarchy stages.
DesignError count_overflow(std::string_view resource);  // ArithmeticOverflow checked_count
DesignError physical_invariant(std::string reason);
inline constexpr std::string_view kMissingSymbolReason = "physical entry references a missing logical sheet symbol";
inline constexpr std::string_view kPathEndReason = "physical occurrence path does not end at its logical document";

}  // namespace norvex::design::physical_hierarchy
