#include "design/assembly_parts/public_rows/assembly_budget.hpp"

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::assembly_parts::public_rows {
namespace {

constexpr std::string_view kAssemblyBudgetPhase = "compiler_assembly";

GeneratedTexts assembly_texts(AssemblyBudget& budget) {
  return budget.texts({kAssemblyBudgetPhase, "total_generated_string_bytes"});
}

}  // namespace

DesignResult<std::string> copy_string_with_budget(AssemblyBudget& budget, std::string_view text,
                                                  std::string_view resource) {
  return assembly_texts(budget).copy(text, resource);
}

DesignResult<std::optional<std::string>> copy_optional_string_with_budget(AssemblyBudget& budget,
                                                                          const std::optional<std::string>& text,
                                                                          std::string_view resource) {
  return assembly_texts(budget).copy_optional(text, resource);
}

DesignResult<std::vector<std::string>> copy_strings_with_budget(AssemblyBudget& budget,
                                                                const std::vector<std::string>& texts,
                                                                std::string_view resource) {
  return assembly_texts(budget).copy_list(texts, resource, 4);
}

}  // namespace norvex::design::assembly_parts::public_rows
