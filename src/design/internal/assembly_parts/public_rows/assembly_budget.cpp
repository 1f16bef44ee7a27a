#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {
namespace {

constexpr std::string_view kAssemblyBudgetPhase = "compiler_assembly";

// A text shared through the table: charged as its copy first, then `share` makes the row's
// entry; a share refused memory is refused as a copy of the text's bytes would be. Made inside
// each caller, as it runs once for nearly every text of every public net row.
template <class Share>
[[gnu::always_inline]] inline void charge_then_share(DesignResult<void>& result, const GeneratedTexts& generated,
                                                     std::string_view text, std::string_view resource, Share&& share) {
  if (!result) return;
  if (auto charged = generated.charge(text.size()); !charged) {
    result = platform::forward_error(charged);
    return;
  }
  const std::uint64_t length = text.size();
  if (!platform::try_allocating(std::forward<Share>(share))) {
    result = std::unexpected(allocation_failed(kAssemblyBudgetPhase, resource, length));
  }
}

}  // namespace

GeneratedTexts assembly_generated_texts(AssemblyBudget& budget) {
  return budget.texts({kAssemblyBudgetPhase, "total_generated_string_bytes"});
}

DesignResult<std::string> copy_string_with_budget(AssemblyBudget& budget, std::string_view text,
                                                  std::string_view resource) {
  return assembly_generated_texts(budget).copy(text, resource);
}

DesignResult<std::optional<std::string>> copy_optional_string_with_budget(AssemblyBudget& budget,
                                                                          const std::optional<std::string>& text,
                                                                          std::string_view resource) {
  return assembly_generated_texts(budget).copy_optional(text, resource);
}

DesignResult<std::vector<std::string>> copy_strings_with_budget(AssemblyBudget& budget,
                                                                const std::vector<std::string>& texts,
                                                                std::string_view resource) {
  return assembly_generated_texts(budget).copy_list(texts, resource, 4);
}

DesignResult<void> charge_string_with_budget(AssemblyBudget& budget, std::string_view text) {
  return assembly_generated_texts(budget).charge(text.size());
}

DesignResult<std::string> take_string_with_budget(AssemblyBudget& budget, std::string&& text) {
  if (auto charged = charge_string_with_budget(budget, text); !charged) return platform::forward_error(charged);
  return std::move(text);
}

DesignResult<std::optional<std::string>> take_optional_string_with_budget(AssemblyBudget& budget,
                                                                          std::optional<std::string>&& text) {
  if (text) {
    if (auto charged = charge_string_with_budget(budget, *text); !charged) return platform::forward_error(charged);
  }
  return std::move(text);
}

DesignResult<std::vector<std::string>> take_strings_with_budget(AssemblyBudget& budget,
                                                                std::vector<std::string>&& texts) {
  // Each text is charged in turn, as the copies would be, so a refusal names the same total.
  for (const std::string& text : texts) {
    if (auto charged = charge_string_with_budget(budget, text); !charged) return platform::forward_error(charged);
  }
  return std::move(texts);
}

void BudgetTexts::operator()(std::string& target, std::string_view text, std::string_view resource) {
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
DesignResult<std::string> BudgetTexts::take_or_copy(std::string& text, std::string_view) {
  return take_string_with_budget(budget, std::move(text));
}
DesignResult<std::optional<std::string>> BudgetTexts::take_or_copy(const std::optional<std::string>& text,
                                                                   std::string_view resource) {
  return copy_optional_string_with_budget(budget, text, resource);
}
DesignResult<std::optional<std::string>> BudgetTexts::take_or_copy(std::optional<std::string>& text,
                                                                   std::string_view) {
  return take_optional_string_with_budget(budget, std::move(text));
}
DesignResult<std::vector<std::string>> BudgetTexts::take_or_copy(const std::vector<std::string>& texts,
                                                                 std::string_view resource) {
  return copy_strings_with_budget(budget, texts, resource);
}
DesignResult<std::vector<std::string>> BudgetTexts::take_or_copy(std::vector<std::string>& texts, std::string_view) {
  return take_strings_with_budget(budget, std::move(texts));
}

// The charge is the copy's; only a text the table has not met makes a copy, and a copy refused
// memory is refused as the copy would have been.
void BudgetTexts::share_copy(compiled_design::SharedText& target, std::string_view text, std::string_view resource,
                             compiled_design::SharedTextTable& table) {
  charge_then_share(result, generated, text, resource, [&] { target = table.share(text); });
}

// As above; the table finds a text it met through the same copy without reading it again, and
// holds a text it has not met as that copy.
void BudgetTexts::share_held(compiled_design::SharedText& target, const compiled_design::SharedText& text,
                             std::string_view resource, compiled_design::SharedTextTable& table) {
  charge_then_share(result, generated, text, resource, [&] { target = table.adopt(text); });
}

// As above, for a text given up: it is left empty once the row holds the table's copy.
void BudgetTexts::share_given(compiled_design::SharedText& target, compiled_design::SharedText&& text,
                              std::string_view resource, compiled_design::SharedTextTable& table) {
  charge_then_share(result, generated, text, resource, [&] { target = table.adopt(std::move(text)); });
}

void BudgetTexts::share_taken(compiled_design::SharedText& target, std::string&& text, std::string_view resource,
                              compiled_design::SharedTextTable& table) {
  charge_then_share(result, generated, text, resource, [&] { target = table.share(std::move(text)); });
  // Given up either way: a text the table already held is let go now, as a moved one would be.
  if (result) std::string().swap(text);
}

}  // namespace norvex::design::internal::assembly_parts::public_rows
