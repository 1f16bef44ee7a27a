#pragma once

// The routing-context document of one PCB source of a review
// ("norvex_skelder.pcb_routing_context.a0"): what the board stores about routing, as data (its
// net classes, differential pairs and pair classes, every net's memberships, the authored rules),
// the diagnostics met while joining them by name, a fixed statement of what the document does not
// claim, and the counts of its lists. Written pretty into a review output buffer and read back
// strictly.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "design_review/documents/record_members.hpp"
#include "design_review/documents/routing_classes.hpp"
#include "design_review/documents/routing_memberships.hpp"
#include "design_review/documents/routing_rules.hpp"

namespace norvex::design_review::documents {

inline constexpr std::string_view kRoutingContextSchema = "norvex_skelder.pcb_routing_context.a0";
inline constexpr std::string_view kNativeRuleConstraintsUnavailable = "native_rule_constraints_unavailable";
inline constexpr std::string_view kInvalidContractBooleanLiteral = "invalid contract boolean literal";

// Every member has its one value: the rules as authored are included, class membership is as
// stored, rule applicability is not evaluated, no design-rule check was run and no violations
// are included.
struct RoutingContextEvidence {
  bool operator==(const RoutingContextEvidence&) const = default;
};

struct RoutingContextSummary {
  std::uint64_t net_count = 0;
  std::uint64_t net_class_count = 0;
  std::uint64_t differential_pair_count = 0;
  std::uint64_t differential_pair_class_count = 0;
  std::uint64_t rule_count = 0;
  std::uint64_t enabled_rule_count = 0;
  CountMap rules_by_kind;  // rule kind text, compared with case, to its number of rules
  bool operator==(const RoutingContextSummary&) const = default;
};

// Always a warning.
struct RoutingContextDiagnostic {
  std::string code;
  std::string message;
  std::string source_collection;
  std::optional<std::uint64_t> source_index;
  std::optional<std::string> identity;
  bool operator==(const RoutingContextDiagnostic&) const = default;
};

struct PcbRoutingContext {
  std::string source;
  std::optional<std::string> board;
  RoutingContextEvidence evidence;
  RoutingContextSummary summary;
  std::vector<NetClass> net_classes;
  std::vector<DifferentialPair> differential_pairs;
  std::vector<DifferentialPairClass> differential_pair_classes;
  std::vector<NetMembership> net_memberships;
  std::vector<DesignRule> rules;
  std::vector<RoutingContextDiagnostic> diagnostics;
  bool operator==(const PcbRoutingContext&) const = default;
};

constexpr auto describe(RowOf<RoutingContextEvidence>) {
  return row_fields("RoutingContextEvidence",
      constant("authored_rules", "included"),
      constant("class_membership", "stored_members_only"),
      constant("rule_applicability", kNotEvaluatedBySkelder),
      always_false("drc_run_by_skelder", kInvalidContractBooleanLiteral),
      constant("drc_violations", "not_included"));
}

constexpr auto describe(RowOf<RoutingContextSummary>) {
  return row_fields("RoutingContextSummary",
      field("net_count", &RoutingContextSummary::net_count),
      field("net_class_count", &RoutingContextSummary::net_class_count),
      field("differential_pair_count", &RoutingContextSummary::differential_pair_count),
      field("differential_pair_class_count", &RoutingContextSummary::differential_pair_class_count),
      field("rule_count", &RoutingContextSummary::rule_count),
      field("enabled_rule_count", &RoutingContextSummary::enabled_rule_count),
      field("rules_by_kind", &RoutingContextSummary::rules_by_kind));
}

constexpr auto describe(RowOf<RoutingContextDiagnostic>) {
  return row_fields("RoutingContextDiagnostic",
      field("code", &RoutingContextDiagnostic::code),
      constant("severity", "warning"),
      field("message", &RoutingContextDiagnostic::message),
      field("source_collection", &RoutingContextDiagnostic::source_collection),
      omitted("source_index", &RoutingContextDiagnostic::source_index),
      omitted("identity", &RoutingContextDiagnostic::identity));
}

constexpr auto describe(RowOf<PcbRoutingContext>) {
  return row_fields("PcbRoutingContext",
      constant("schema", kRoutingContextSchema),
      field("source", &PcbRoutingContext::source),
      null_or_kind("board", &PcbRoutingContext::board),
      field("evidence", &PcbRoutingContext::evidence),
      field("summary", &PcbRoutingContext::summary),
      field("net_classes", &PcbRoutingContext::net_classes),
      field("differential_pairs", &PcbRoutingContext::differential_pairs),
      field("differential_pair_classes", &PcbRoutingContext::differential_pair_classes),
      field("net_memberships", &PcbRoutingContext::net_memberships),
      field("rules", &PcbRoutingContext::rules),
      field("diagnostics", &PcbRoutingContext::diagnostics));
}

// The whole document into a new buffer of `max_output_bytes`, ending with one line feed.
std::expected<std::string, ReviewWriteError> write_routing_context_text(const PcbRoutingContext& context,
                                                                        std::uint64_t max_output_bytes);
std::expected<PcbRoutingContext, core::json_read::JsonReadError> read_pcb_routing_context(std::string_view text);

// Whether the diagnostics hold the warning that a rule's native constraints were not carried
// over: code "native_rule_constraints_unavailable", collection "rules", the rule's index as
// source_index and its name as identity (an absent identity matching an empty name). Any match in
// the whole list counts.
bool has_native_rule_constraints_warning(std::span<const RoutingContextDiagnostic> diagnostics, const DesignRule& rule);

// The same answers for many rules of one document: the warnings are indexed once, so that each
// rule costs a search of the index rather than a walk of every diagnostic.
class NativeRuleWarningIndex {
 public:
  explicit NativeRuleWarningIndex(std::span<const RoutingContextDiagnostic> diagnostics);
  bool has_warning(const DesignRule& rule) const;

 private:
  std::vector<std::pair<std::uint64_t, std::string_view>> warned_;  // sorted
};

}  // namespace norvex::design_review::documents
