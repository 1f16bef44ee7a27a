#pragma once

// The design rules of a board as authored: each with its scope, the class references found in
// its scope expressions, its typed constraints and the authored fields that are not modelled.
// The tool does not evaluate where a rule applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents {

inline constexpr std::string_view kNotEvaluatedBySkelder = "not_evaluated_by_skelder";

enum class RuleScopeExpression : std::uint8_t { First, Second };
inline constexpr std::string_view kRuleScopeExpressionNames[] = {"first", "second"};
enum class RuleScopeFunction : std::uint8_t { InNetClass, InDifferentialPairClass };
inline constexpr std::string_view kRuleScopeFunctionNames[] = {"InNetClass", "InDifferentialPairClass"};
enum class RuleScopeReferenceKind : std::uint8_t { NetClass, DifferentialPairClass };
inline constexpr std::string_view kRuleScopeReferenceKindNames[] = {"net_class", "differential_pair_class"};
enum class RuleScopeResolution : std::uint8_t { Resolved, Missing, Ambiguous };
inline constexpr std::string_view kRuleScopeResolutionNames[] = {"resolved", "missing", "ambiguous"};

struct RuleScopeReference {
  RuleScopeExpression expression = RuleScopeExpression::First;
  RuleScopeFunction function = RuleScopeFunction::InNetClass;
  RuleScopeReferenceKind kind = RuleScopeReferenceKind::NetClass;
  std::string name;
  RuleScopeResolution resolution = RuleScopeResolution::Missing;
  std::optional<std::string> matched_name;
  std::optional<std::string> matched_unique_id;
  bool operator==(const RuleScopeReference&) const = default;
};

struct RuleScope {
  std::string first;
  std::string second;
  std::string net_relation;
  std::string layer_relation;
  std::vector<RuleScopeReference> references;
  bool operator==(const RuleScope&) const = default;
};

// Constraints and unmodelled fields hold general JSON values, so an integer stays an integer.
struct DesignRule {
  std::uint64_t index = 0;
  std::optional<std::string> unique_id;
  std::string name;
  std::string kind;
  std::optional<bool> enabled;
  std::optional<std::int64_t> priority;
  std::string comment;
  std::optional<bool> defined_by_logical_document;
  RuleScope scope;
  json_output::JsonMemberMap constraints;
  json_output::JsonMemberMap unmodeled_fields;
  bool operator==(const DesignRule&) const = default;
};

template <>
struct RecordTable<RuleScopeReference> {
  static constexpr std::string_view name = "RuleScopeReference";
  static constexpr auto members = std::tuple{
      required("expression", &RuleScopeReference::expression),
      required("function", &RuleScopeReference::function),
      required("kind", &RuleScopeReference::kind),
      required("name", &RuleScopeReference::name),
      required("resolution", &RuleScopeReference::resolution),
      nullable("matched_name", &RuleScopeReference::matched_name),
      nullable("matched_unique_id", &RuleScopeReference::matched_unique_id),
  };
};

template <>
struct RecordTable<RuleScope> {
  static constexpr std::string_view name = "RuleScope";
  static constexpr auto members = std::tuple{
      required("first", &RuleScope::first),
      required("second", &RuleScope::second),
      required("net_relation", &RuleScope::net_relation),
      required("layer_relation", &RuleScope::layer_relation),
      required("references", &RuleScope::references),
      word("applicability", kNotEvaluatedBySkelder),
  };
};

template <>
struct RecordTable<DesignRule> {
  static constexpr std::string_view name = "DesignRule";
  static constexpr auto members = std::tuple{
      required("index", &DesignRule::index),
      nullable("unique_id", &DesignRule::unique_id),
      required("name", &DesignRule::name),
      required("kind", &DesignRule::kind),
      nullable("enabled", &DesignRule::enabled),
      nullable("priority", &DesignRule::priority),
      required("comment", &DesignRule::comment),
      nullable("defined_by_logical_document", &DesignRule::defined_by_logical_document),
      required("scope", &DesignRule::scope),
      required("constraints", &DesignRule::constraints),
      required("unmodeled_fields", &DesignRule::unmodeled_fields),
  };
};

}  // namespace norvex::design_review::documents

namespace norvex::core::json_read {

template <>
struct JsonEnum<design_review::documents::RuleScopeExpression> {
  static constexpr std::span<const std::string_view> names = design_review::documents::kRuleScopeExpressionNames;
};
template <>
struct JsonEnum<design_review::documents::RuleScopeFunction> {
  static constexpr std::span<const std::string_view> names = design_review::documents::kRuleScopeFunctionNames;
};
template <>
struct JsonEnum<design_review::documents::RuleScopeReferenceKind> {
  static constexpr std::span<const std::string_view> names = design_review::documents::kRuleScopeReferenceKindNames;
};
template <>
struct JsonEnum<design_review::documents::RuleScopeResolution> {
  static constexpr std::span<const std::string_view> names = design_review::documents::kRuleScopeResolutionNames;
};

}  // namespace norvex::core::json_read
