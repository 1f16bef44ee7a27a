#include "design/assembly_parts/public_rows/assembly_budget.hpp"

#include "design/budget.hpp"

namespace norvex::design::assembly_parts::public_rows {

namespace {
constexpr std::string_view kBudgetPhase = "compiler_assembly";
}  // namespace

DesignResult<std::string> copy_string_with_budget(std::string_view text, AssemblyBudget& budget,
                                                  std::string_view resource) {
  if (text.size() > budget.limits.generated_string_bytes) {
    return std::unexpected(
        limit_exceeded(kBudgetPhase, "generated_string_bytes", text.size(), budget.limits.generated_string_bytes));
  }
  std::uint64_t total = 0;
  if (__builtin_add_overflow(budget.used, text.size(), &total)) {
    return std::unexpected(arithmetic_overflow(kBudgetPhase, "total_generated_string_bytes", kCheckedAdd));
  }
  if (total > budget.limits.total_generated_string_bytes) {
    return std::unexpected(limit_exceeded(kBudgetPhase, "total_generated_string_bytes", total,
                                          budget.limits.total_generated_string_bytes));
  }
  auto copy = try_copy_string(text, kBudgetPhase, resource);
  if (!copy) return copy;
  budget.used = total;
  return copy;
}

DesignResult<std::optional<std::string>> copy_optional_string_with_budget(const std::optional<std::string>& text,
                                                                          AssemblyBudget& budget,
                                                                          std::string_view resource) {
  if (!text) return std::optional<std::string>();
  auto copy = copy_string_with_budget(*text, budget, resource);
  if (!copy) return std::unexpected(std::move(copy.error()));
  return std::optional<std::string>(std::move(*copy));
}

DesignResult<std::vector<std::string>> copy_strings_with_budget(const std::vector<std::string>& texts,
                                                                AssemblyBudget& budget, std::string_view resource) {
  std::vector<std::string> copies;
  if (texts.empty()) return copies;
  if (auto reserved = reserve_items(copies, std::max<std::uint64_t>(texts.size(), 4), kBudgetPhase, resource,
                                    texts.size());
      !reserved) {
    return std::unexpected(std::move(reserved.error()));
  }
  for (const std::string& text : texts) {
    auto copy = copy_string_with_budget(text, budget, resource);
    if (!copy) return std::unexpected(std::move(copy.error()));
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace norvex::design::assembly_parts::public_rows
