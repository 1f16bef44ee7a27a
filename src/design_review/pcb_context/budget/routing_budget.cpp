/*
 * Implements the charging, checking and name lookup that the projections of a routing context
 * share. Each charge adds to a running count first and compares it with the limit afterwards, and
 * the text helpers charge before they copy or hand on a string. Names are matched through a single
 * key function, used both when an index is filled and when it is searched. A refused charge comes
 * back as an error text that callers pass on, and nothing is credited back.
 */
#include "design_review/pcb_context/budget/routing_budget.hpp"

#include <limits>
#include <utility>

#include "core/running_count.hpp"
#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

using core::saturating_add;

}  // namespace

// A count equal to the limit passes: with a limit of 3 the fourth call fails. Saturation keeps a
// full counter at its maximum instead of wrapping to a small number that would pass again.
ContextResult<void> RoutingContextBudget::charge_element() {
  array_elements_used_ = saturating_add(array_elements_used_, 1);
  if (array_elements_used_ > limits_.max_array_elements) return std::unexpected(ContextError(kArrayElementsExceeded));
  return {};
}

ContextResult<void> RoutingContextBudget::charge_text(std::uint64_t bytes) {
  string_bytes_used_ = saturating_add(string_bytes_used_, bytes);
  // One text has to fit the limit for a single string, and the sum so far the limit for the whole
  // build; both give the same error.
  if (bytes > limits_.max_string_bytes || string_bytes_used_ > limits_.max_total_string_bytes) {
    return std::unexpected(ContextError(kStringsExceeded));
  }
  return {};
}

ContextResult<std::string> copy_budgeted_text(RoutingContextBudget& budget, std::string_view text) {
  if (auto charged = budget.charge_text(text.size()); !charged) return platform::forward_error(charged);
  return std::string(text);
}

// For a string the caller already owns: it is charged and returned without another copy.
ContextResult<std::string> take_budgeted_text(RoutingContextBudget& budget, std::string text) {
  if (auto charged = budget.charge_text(text.size()); !charged) return platform::forward_error(charged);
  return text;
}

ContextResult<std::optional<std::string>> admit_optional_text(RoutingContextBudget& budget, std::string text) {
  if (text.empty()) return std::optional<std::string>();
  if (auto charged = budget.charge_text(text.size()); !charged) return platform::forward_error(charged);
  return std::optional<std::string>(std::move(text));
}

ContextResult<void> check_pcb_source_record(const design::ContractLimits& limits, std::string_view text) {
  // The length is tested before parsing, so an oversized record is not scanned at all.
  if (text.size() > limits.max_input_bytes) return std::unexpected(ContextError(kRecordExceedsInput));
  pcb::PropertyPairIter fields(text, pcb::PropertyTrim::Raw);
  std::uint64_t count = 0;
  // Reading stops at the first field beyond a limit, so the rest of a refused record stays unread.
  while (const auto field = pcb::next_property_pair(fields)) {
    count = saturating_add(count, 1);
    if (count > limits.max_object_members) return std::unexpected(ContextError(kRecordFieldsExceeded));
    if (field->second.size() > limits.max_string_bytes || field->first.size() > limits.max_string_bytes) {
      return std::unexpected(ContextError(kFieldBytesExceeded));
    }
  }
  return {};
}

std::string join_key(std::string_view text) { return core::full_case_fold_system(pcb::trim_number_white_space(text)); }

std::span<const std::size_t> rows_named(const NameIndex& index, std::string_view name) {
  // A blank name has an empty key, which the index never holds, so it finds no rows. The returned
  // span points into the index and is valid only while that entry is unchanged.
  const auto found = index.find(join_key(name));
  if (found == index.end()) return {};
  return found->second;
}

ContextResult<void> push_routing_diagnostic(std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                            RoutingContextBudget& budget, std::string_view code, std::string message,
                                            const DiagnosticSource& source) {
  // All charges come before the append, so a refused warning leaves the list as it was, though the
  // charges already made remain.
  if (auto charged = budget.charge_element(); !charged) return charged;
  for (const std::uint64_t bytes : {code.size(), message.size(), source.collection.size()}) {
    if (auto charged = budget.charge_text(bytes); !charged) return charged;
  }
  if (!source.identity.empty()) {
    if (auto charged = budget.charge_text(source.identity.size()); !charged) return charged;
  }
  diagnostics.push_back({
      .code = std::string(code),
      .message = std::move(message),
      .source_collection = std::string(source.collection),
      .source_index = source.index,
      .identity = source.identity.empty() ? std::nullopt : std::optional<std::string>(source.identity),
  });
  return {};
}

std::string_view find_pair_value_ignore_case(const pcb::PropertyPairs& pairs, std::string_view key) {
  for (const auto& [name, value] : pairs) {
    // An empty result can also mean that the key is there with an empty value. The view points
    // into the text behind the pairs.
    if (core::ascii_equal_ignore_case(name, key)) return value;
  }
  return {};
}

ContextResult<std::vector<std::string>> project_stored_members(std::string_view record_text,
                                                               RoutingContextBudget& budget) {
  pcb::PropertyPairIter fields(record_text, pcb::PropertyTrim::Raw);
  std::uint64_t count = 0;
  while (pcb::next_property_pair(fields)) count = saturating_add(count, 1);
  // The count covers all fields, not just members, and bounds the work before the member list is
  // built: a NAME and two members make three fields and fail a limit of 2.
  if (count > budget.limits().max_array_elements) return std::unexpected(ContextError(kCollectionExceeded));
  std::vector<std::string> members = pcb::class_members(record_text);
  for (const std::string& member : members) {
    if (auto charged = budget.charge_element(); !charged) return platform::forward_error(charged);
    if (auto charged = budget.charge_text(member.size()); !charged) return platform::forward_error(charged);
  }
  return members;
}

}  // namespace norvex::design_review::pcb_context
