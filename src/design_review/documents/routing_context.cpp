/*
 * Writes and reads the routing context through the shared record descriptions, and answers whether
 * a rule has a native-constraints warning. The one-off search and the index share the same two
 * helpers, so both apply one definition of a match.
 */
#include "design_review/documents/routing_context.hpp"

#include <algorithm>

namespace norvex::design_review::documents {

namespace {

bool is_native_rule_warning(const RoutingContextDiagnostic& d) {
  return d.code == kNativeRuleConstraintsUnavailable && d.source_collection == "rules" && d.source_index.has_value();
}

// The view borrows the diagnostic's string, and an absent identity becomes an empty view.
std::string_view identity_of(const RoutingContextDiagnostic& d) { return d.identity ? std::string_view(*d.identity) : ""; }

}  // namespace

std::expected<std::string, ReviewWriteError> write_routing_context_text(const PcbRoutingContext& context,
                                                                        std::uint64_t max_output_bytes) {
  return write_review_document(max_output_bytes,
                               [&](ReviewObject& document) { return write_record_members(document, context); });
}

std::expected<PcbRoutingContext, core::json_read::JsonReadError> read_pcb_routing_context(std::string_view text) {
  return read_review_document<PcbRoutingContext>(text);
}

bool has_native_rule_constraints_warning(std::span<const RoutingContextDiagnostic> diagnostics, const DesignRule& rule) {
  return std::ranges::any_of(diagnostics, [&](const RoutingContextDiagnostic& d) {
    return is_native_rule_warning(d) && *d.source_index == rule.index && identity_of(d) == rule.name;
  });
}

NativeRuleWarningIndex::NativeRuleWarningIndex(std::span<const RoutingContextDiagnostic> diagnostics) {
  for (const auto& d : diagnostics) {
    // The stored names point into the caller's diagnostics, which must outlive the index and stay
    // unchanged.
    if (is_native_rule_warning(d)) warned_.emplace_back(*d.source_index, identity_of(d));
  }
  // Sorting by index, then name, is what the binary search in has_warning relies on.
  std::ranges::sort(warned_);
}

bool NativeRuleWarningIndex::has_warning(const DesignRule& rule) const {
  return std::ranges::binary_search(warned_, std::pair<std::uint64_t, std::string_view>(rule.index, rule.name));
}

}  // namespace norvex::design_review::documents
