#include "design/assembly_parts/public_rows/assembly_budget.hpp"

#include <algorithm>

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::assembly_parts::public_rows {
namespace {

constexpr std::string_view kAssemblyBudgetPhase = "compiler_assembly";

}  // namespace

DesignResult<std::string> copy_string_with_budget(AssemblyBudget& budget, std::string_view text,
                                                  std::string_view resource) {
  RunningCount total{.rule = {.phase = kAssemblyBudgetPhase,
                              .resource = "total_generated_string_bytes",
                              .overflow_resource = "total_generated_string_bytes",
                              .limit = budget.limits.total_generated_string_bytes},
                     .used = budget.generated_string_bytes};
  auto copy = copy_charged_text(total, text, {budget.limits.generated_string_bytes, "generated_string_bytes", resource});
  if (!copy) return copy;
  budget.generated_string_bytes = total.used;
  return copy;
}

DesignResult<std::optional<std::string>> copy_optional_string_with_budget(AssemblyBudget& budget,
                                                                          const std::optional<std::string>& text,
                                                                          std::string_view resource) {
  if (!text) return std::optional<std::string>();
  auto copy = copy_string_with_budget(budget, *text, resource);
  if (!copy) return platform::forward_error(copy);
  return std::optional<std::string>(std::move(*copy));
}

DesignResult<std::vector<std::string>> copy_strings_with_budget(AssemblyBudget& budget,
                                                                const std::vector<std::string>& texts,
                                                                std::string_view resource) {
  std::vector<std::string> copies;
  if (!texts.empty()) {
    if (auto r = reserve_items(copies, std::max<std::size_t>(texts.size(), 4), kAssemblyBudgetPhase, resource,
                               texts.size());
        !r) {
      return platform::forward_error(r);
    }
  }
  for (const std::string& text : texts) {
    auto copy = copy_string_with_budget(budget, text, resource);
    if (!copy) return platform::forward_error(copy);
    copies.push_back(std::move(*copy));
  }
  return copies;
}

}  // namespace norvex::design::assembly_parts::public_rows
