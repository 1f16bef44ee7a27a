/*
 * Creates texts under a per-text ceiling and a running total kept in the caller's
 * GeneratedStringBudget. A copy is checked, made and charged in one call, while a text built from
 * parts goes through reserve_charged_text, the caller's appends and then commit_charged_text.
 * Reserving does not move the total, so a reservation holds no share of the budget until its
 * commit.
 */
#include "design/physical_hierarchy/generated_text.hpp"

#include <charconv>

#include "core/fallible_reserve.hpp"

namespace norvex::design::physical_hierarchy {

DesignResult<std::uint64_t> budget_after(const GeneratedStringBudget& budget, std::uint64_t length) {
  std::uint64_t total = 0;
  // The overflow test comes first, because a wrapped sum could be small enough to pass the limit.
  if (__builtin_add_overflow(budget.total, length, &total)) {
    return std::unexpected(arithmetic_overflow(kPhysicalPhase, "total_generated_string_bytes", "checked_add"));
  }
  if (total > budget.limit) {
    return std::unexpected(limit_exceeded(kPhysicalPhase, "total_generated_string_bytes", total, budget.limit));
  }
  return total;
}

DesignResult<void> check_text_limit(std::uint64_t length, std::string_view resource, std::uint64_t limit) {
  if (length > limit) return std::unexpected(limit_exceeded(kPhysicalPhase, resource, length, limit));
  return {};
}

DesignResult<std::string> reserve_text(std::uint64_t length, std::string_view resource) {
  std::string text;
  if (!core::try_reserve(text, length)) return std::unexpected(allocation_failed(kPhysicalPhase, resource, length));
  return text;
}

DesignResult<std::string> charged_copy(std::string_view text, std::string_view length_resource,
                                       std::string_view allocation_resource,
                                       std::optional<std::uint64_t> per_text_limit, GeneratedStringBudget& budget) {
  if (per_text_limit) {
    if (auto checked = check_text_limit(text.size(), length_resource, *per_text_limit); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  auto total = budget_after(budget, text.size());
  if (!total) return std::unexpected(std::move(total.error()));
  auto copy = reserve_text(text.size(), allocation_resource);
  if (!copy) return copy;
  copy->append(text);
  // Stored only once the copy exists, so a refused or failed copy leaves the budget as it was.
  budget.total = *total;
  return copy;
}

DesignResult<std::string> reserve_charged_text(std::uint64_t length, std::string_view resource,
                                               std::uint64_t per_text_limit, const GeneratedStringBudget& budget) {
  if (auto checked = check_text_limit(length, resource, per_text_limit); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  if (auto total = budget_after(budget, length); !total) return std::unexpected(std::move(total.error()));
  return reserve_text(length, resource);
}

DesignResult<void> commit_charged_text(const std::string& text, std::uint64_t length, GeneratedStringBudget& budget,
                                       std::string_view mismatch_reason) {
  if (text.size() != length) return std::unexpected(physical_invariant(std::string(mismatch_reason)));
  // Checked again, since other texts may have been charged after the reservation; the commit can
  // therefore fail even though the reservation passed.
  auto total = budget_after(budget, length);
  if (!total) return std::unexpected(std::move(total.error()));
  budget.total = *total;
  return {};
}

DesignResult<void> charged_copies(std::initializer_list<FieldCopy> copies, std::uint64_t per_text_limit,
                                  GeneratedStringBudget& budget) {
  // Stops at the first failure without undoing earlier work: if the third copy fails, the first
  // two targets are already set and charged.
  for (const FieldCopy& copy : copies) {
    auto text = charged_copy(copy.text, copy.resource, per_text_limit, budget);
    if (!text) return std::unexpected(std::move(text.error()));
    *copy.target = std::move(*text);
  }
  return {};
}

std::uint64_t decimal_length(std::uint64_t value) {
  // Starts at 1 so that 0 has one digit; 1234 is divided three times and gives 4.
  std::uint64_t digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

std::uint64_t decimal_length(std::int64_t value) {
  if (value >= 0) return decimal_length(static_cast<std::uint64_t>(value));
  // Negating as unsigned also works for INT64_MIN, whose magnitude does not fit a signed 64-bit
  // value. For -42 the result is 1 + 2 = 3.
  return 1 + decimal_length(0 - static_cast<std::uint64_t>(value));
}

void append_decimal(std::string& out, std::uint64_t value) {
  // The longest 64-bit number takes 20 characters, so to_chars always has room. It writes no
  // terminator, which is why the end pointer bounds the append.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void append_decimal(std::string& out, std::int64_t value) {
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

std::string decimal_text(std::int64_t value) {
  std::string text;
  append_decimal(text, value);
  return text;
}

DesignResult<std::uint64_t> checked_count_add(std::uint64_t a, std::uint64_t b, std::string_view resource) {
  std::uint64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::unexpected(count_overflow(resource));
  return sum;
}

DesignError count_overflow(std::string_view resource) {
  return arithmetic_overflow(kPhysicalPhase, resource, "checked_count");
}

DesignError physical_invariant(std::string reason) { return invariant_failed(kPhysicalPhase, std::move(reason)); }

}  // namespace norvex::design::physical_hierarchy
