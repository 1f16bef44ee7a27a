/*
 * Charges the texts of public rows to one assembly budget, either while copying them or while
 * moving them out of their source. The free functions all reach the budget through the same
 * helper, so refusals carry one phase and one total's name. BudgetTexts sits on top of them: its
 * call operator fills fields one after another and remembers the first failure, while its
 * overloads pick copy or move by whether the source is const.
 */
#include "design/assembly_parts/public_rows/assembly_budget.hpp"

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::assembly_parts::public_rows {
namespace {

constexpr std::string_view kAssemblyBudgetPhase = "compiler_assembly";

// Built anew for each call and holding no total for the next one, so the running total has to live
// in the budget passed by reference. Callers must therefore pass the same budget for all rows that
// share a ceiling.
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

// Counts the text's length without producing a string, for a text that is held elsewhere but must
// still weigh on the total.
DesignResult<void> charge_string_with_budget(AssemblyBudget& budget, std::string_view text) {
  return assembly_texts(budget).charge(text.size());
}

DesignResult<std::string> take_string_with_budget(AssemblyBudget& budget, std::string&& text) {
  // The charge comes before the move, so a refused text is still intact in the caller's string.
  if (auto charged = assembly_texts(budget).charge(text.size()); !charged) return platform::forward_error(charged);
  return std::move(text);
}

DesignResult<std::optional<std::string>> take_optional_string_with_budget(AssemblyBudget& budget,
                                                                          std::optional<std::string>&& text) {
  // An absent text costs nothing and stays absent; a present but empty one is charged zero bytes
  // and stays present.
  if (text) {
    if (auto charged = assembly_texts(budget).charge(text->size()); !charged) return platform::forward_error(charged);
  }
  return std::move(text);
}

DesignResult<std::vector<std::string>> take_strings_with_budget(AssemblyBudget& budget,
                                                                std::vector<std::string>&& texts) {
  // Each text is charged in turn, as the copies would be, so a refusal names the same total.
  for (const std::string& text : texts) {
    // A refusal midway leaves the whole list with the caller, but nothing here gives back the
    // charges of the texts before it.
    if (auto charged = assembly_texts(budget).charge(text.size()); !charged) return platform::forward_error(charged);
  }
  return std::move(texts);
}

void BudgetTexts::operator()(std::string& target, std::string_view text, std::string_view resource) {
  // After the first failure later calls neither copy nor charge, so a caller can fill a run of
  // fields and test `result` once at the end. The targets of skipped calls keep what they held.
  if (!result) return;
  auto copy = copy_string_with_budget(budget, text, resource);
  if (!copy) {
    result = platform::forward_error(copy);
    return;
  }
  target = std::move(*copy);
}

DesignResult<std::string> BudgetTexts::take_or_copy(const std::string& text, std::string_view resource) {
  return copy_string_with_budget(budget, text, resource);
}
// A mutable source lands here and is emptied by the move, so it must not be read afterwards; a
// const one binds to the copying overload above. No resource name is needed, since no new copy is
// made. Neither overload looks at or sets `result`: the caller has to check what is returned.
DesignResult<std::string> BudgetTexts::take_or_copy(std::string& text, std::string_view) {
  return take_string_with_budget(budget, std::move(text));
}
DesignResult<std::optional<std::string>> BudgetTexts::take_or_copy(const std::optional<std::string>& text,
                                                                   std::string_view resource) {
  return copy_optional_string_with_budget(budget, text, resource);
}
// The same choice for optional texts: mutable ones are moved out, const ones copied, and both are
// charged.
DesignResult<std::optional<std::string>> BudgetTexts::take_or_copy(std::optional<std::string>& text,
                                                                   std::string_view) {
  return take_optional_string_with_budget(budget, std::move(text));
}
DesignResult<std::vector<std::string>> BudgetTexts::take_or_copy(const std::vector<std::string>& texts,
                                                                 std::string_view resource) {
  return copy_strings_with_budget(budget, texts, resource);
}
// Moves the whole list, yet charges it text by text, so the total matches that of the copying
// overload.
DesignResult<std::vector<std::string>> BudgetTexts::take_or_copy(std::vector<std::string>& texts, std::string_view) {
  return take_strings_with_budget(budget, std::move(texts));
}

}  // namespace norvex::design::assembly_parts::public_rows
