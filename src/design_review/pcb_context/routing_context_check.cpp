/*
 * Checks a finished routing-context text against the selector it was built for and against itself.
 * Limits, byte size and strict JSON are checked before the typed read, and the remaining checks
 * work on what that read returns. They compare the header with the selector, recount the summary
 * from the rows, and require that rules outside the projected families carry a warning and no
 * constraints. The first mismatch ends the check with an error.
 */
#include "design_review/pcb_context/routing_context_check.hpp"

#include <algorithm>
#include <map>

#include "design_review/pcb_context/pcb_sources.hpp"
#include "design_review/pcb_context/scope/rule_projection.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

constexpr std::string_view kHeaderContradicts = "PCB context header contradicts its exact source";

}  // namespace

bool rule_kind_counts_eq(const documents::CountMap& a, const documents::CountMap& b) {
  return a.entries() == b.entries();
}

ContextResult<void> read_checked_routing_context(std::string_view text, std::string_view selector,
                                                 std::string_view expected_board,
                                                 const design::ContractLimits& limits) {
  const auto valid = design::validate_contract_limits(limits);
  if (!valid) return std::unexpected(valid.error().message());
  // The text is output of the writer and input to this reader, so the smaller limit counts: with
  // 100 for input and 80 for output, 81 bytes are refused.
  if (text.size() > std::min(valid->max_input_bytes, valid->max_output_bytes)) {
    return std::unexpected(ContextError("PCB context exceeds caller JSON byte limit"));
  }
  if (auto strict = design::validate_strict_json(text, *valid); !strict) {
    return std::unexpected(strict.error().message());
  }
  const auto context = documents::read_pcb_routing_context(text);
  if (!context) return std::unexpected(context.error().text());
  if (selector.empty() || context->source != selector || !context->board || *context->board != expected_board) {
    return std::unexpected(ContextError(kHeaderContradicts));
  }
  const auto display = pcb_source_display_basename(selector);
  if (!display) return platform::forward_error(display);
  // Deriving the name again from the selector catches a wrong expected_board that the document
  // merely repeats.
  if (*display != expected_board) return std::unexpected(ContextError(kHeaderContradicts));

  const auto& summary = context->summary;
  const auto enabled = static_cast<std::uint64_t>(
      std::ranges::count_if(context->rules, [](const documents::DesignRule& rule) { return rule.enabled == true; }));
  if (summary.net_count != context->net_memberships.size() || summary.net_class_count != context->net_classes.size() ||
      summary.differential_pair_count != context->differential_pairs.size() ||
      summary.differential_pair_class_count != context->differential_pair_classes.size() ||
      summary.rule_count != context->rules.size() || summary.enabled_rule_count != enabled) {
    return std::unexpected(ContextError("PCB context summary contradicts its category counts"));
  }
  // The keys are views into the context's rules, which outlive this map. Three rows of kinds A, B
  // and A give A=2 and B=1, to be matched by the summary.
  std::map<std::string_view, std::uint64_t> kinds;
  for (const auto& rule : context->rules) ++kinds[rule.kind];
  std::vector<std::pair<std::string, std::uint64_t>> counted(kinds.begin(), kinds.end());
  if (!rule_kind_counts_eq(documents::CountMap::from_entries(std::move(counted)), summary.rules_by_kind)) {
    return std::unexpected(ContextError("PCB context rule-kind summary differs from rule rows"));
  }
  // One index of the warnings instead of a walk of every diagnostic for each unported rule.
  const documents::NativeRuleWarningIndex warnings(context->diagnostics);
  for (const auto& rule : context->rules) {
    if (is_projected_rule_family(rule.kind)) continue;
    // Both halves are needed: constraints on such a rule are refused even with a warning, and
    // empty ones are refused without it.
    if (!rule.constraints.empty() || !warnings.has_warning(rule)) {
      return std::unexpected(ContextError("Unported native rule constraints require an explicit warning"));
    }
  }
  return {};
}

}  // namespace norvex::design_review::pcb_context
