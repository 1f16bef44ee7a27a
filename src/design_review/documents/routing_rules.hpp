/*
 * Data model for rules, built from nested values: a rule owns one scope, and the scope owns its
 * class references. Enums carry parallel name tables reached through value_names, and describe
 * overloads list the fields of each struct under their output names. Nothing here parses
 * expressions or resolves names; the structs only hold results that other code fills in.
 */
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

// Written as the applicability of a scope, so a reader of the output cannot take a listed rule for
// one that was matched against objects.
inline constexpr std::string_view kNotEvaluatedBySkelder = "not_evaluated_by_skelder";

enum class RuleScopeExpression : std::uint8_t { First, Second };
// Entries follow enumerator order, as in the other name tables below; insert a new enumerator and
// its name at the same position.
inline constexpr std::string_view kRuleScopeExpressionNames[] = {"first", "second"};
// Returning by reference keeps the array type, and with it the element count, which a decayed
// pointer would lose.
constexpr const auto& value_names(RowOf<RuleScopeExpression>) { return kRuleScopeExpressionNames; }
enum class RuleScopeFunction : std::uint8_t { InNetClass, InDifferentialPairClass };
inline constexpr std::string_view kRuleScopeFunctionNames[] = {"InNetClass", "InDifferentialPairClass"};
constexpr const auto& value_names(RowOf<RuleScopeFunction>) { return kRuleScopeFunctionNames; }
enum class RuleScopeReferenceKind : std::uint8_t { NetClass, DifferentialPairClass };
inline constexpr std::string_view kRuleScopeReferenceKindNames[] = {"net_class", "differential_pair_class"};
constexpr const auto& value_names(RowOf<RuleScopeReferenceKind>) { return kRuleScopeReferenceKindNames; }
enum class RuleScopeResolution : std::uint8_t { Resolved, Missing, Ambiguous };
inline constexpr std::string_view kRuleScopeResolutionNames[] = {"resolved", "missing", "ambiguous"};
constexpr const auto& value_names(RowOf<RuleScopeResolution>) { return kRuleScopeResolutionNames; }

struct RuleScopeReference {
  RuleScopeExpression expression = RuleScopeExpression::First;
  RuleScopeFunction function = RuleScopeFunction::InNetClass;
  // Held separately from function, and nothing in the struct links the two, so code that sets
  // InDifferentialPairClass must also set DifferentialPairClass here.
  RuleScopeReferenceKind kind = RuleScopeReferenceKind::NetClass;
  std::string name;
  // Starts as Missing, so a reference counts as resolved only after code sets it explicitly.
  RuleScopeResolution resolution = RuleScopeResolution::Missing;
  // An empty optional differs from an optional holding an empty string, also when references are
  // compared.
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
  // Three states: true, false and no value. Test has_value() before reading, because a plain truth
  // test on the optional is also true for a stored false.
  std::optional<bool> enabled;
  // Signed and optional, so a priority of 0 stays distinct from no priority.
  std::optional<std::int64_t> priority;
  std::string comment;
  std::optional<bool> defined_by_logical_document;
  RuleScope scope;
  design::JsonMemberMap constraints;
  design::JsonMemberMap unmodeled_fields;
  bool operator==(const DesignRule&) const = default;
};

constexpr auto describe(RowOf<RuleScopeReference>) {
  return row_fields("RuleScopeReference",
      field("expression", &RuleScopeReference::expression),
      field("function", &RuleScopeReference::function),
      field("kind", &RuleScopeReference::kind),
      field("name", &RuleScopeReference::name),
      field("resolution", &RuleScopeReference::resolution),
      null_or_kind("matched_name", &RuleScopeReference::matched_name),
      null_or_kind("matched_unique_id", &RuleScopeReference::matched_unique_id));
}

// Applicability is a constant with no member behind it: each described scope carries the same
// text, and equality between scopes ignores it.
constexpr auto describe(RowOf<RuleScope>) {
  return row_fields("RuleScope",
      field("first", &RuleScope::first),
      field("second", &RuleScope::second),
      field("net_relation", &RuleScope::net_relation),
      field("layer_relation", &RuleScope::layer_relation),
      field("references", &RuleScope::references),
      constant("applicability", kNotEvaluatedBySkelder));
}

// The optional members go through null_or_kind and the rest through field; a member changed to or
// from std::optional needs its entry here revisited.
constexpr auto describe(RowOf<DesignRule>) {
  return row_fields("DesignRule",
      field("index", &DesignRule::index),
      null_or_kind("unique_id", &DesignRule::unique_id),
      field("name", &DesignRule::name),
      field("kind", &DesignRule::kind),
      null_or_kind("enabled", &DesignRule::enabled),
      null_or_kind("priority", &DesignRule::priority),
      field("comment", &DesignRule::comment),
      null_or_kind("defined_by_logical_document", &DesignRule::defined_by_logical_document),
      field("scope", &DesignRule::scope),
      field("constraints", &DesignRule::constraints),
      field("unmodeled_fields", &DesignRule::unmodeled_fields));
}

}  // namespace norvex::design_review::documents

