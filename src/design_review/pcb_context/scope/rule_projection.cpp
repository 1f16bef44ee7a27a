/*
 * Turns the property text of each rule record into a DesignRule row, charging the caller's budget
 * as it copies. A record is indexed by key, its kind selects a table of typed keys, and the
 * remaining authored keys are kept as text unless they are on the fixed list. The scope
 * expressions are handed to the reference collector, which shares the diagnostics and the budget
 * with this code. The first error ends the whole projection, and the budget and diagnostics are
 * shared by all rows, so the order of the steps decides which limit is hit first and how warnings
 * are ordered.
 */
#include "design_review/pcb_context/scope/rule_projection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/error_text.hpp"
#include "design_review/pcb_context/scope/scope_references.hpp"
#include "pcb/board/board_records.hpp"
#include "pcb/records/property_values.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::pcb_context {
namespace {

using documents::DesignRule;

// Text is copied as authored, units included; Flag becomes a JSON boolean, or null when the text
// is not a readable flag.
enum class ConstraintType : std::uint8_t { Text, Flag };
// Joins an authored property key to the member name it gets in the row's constraints. The key is
// compared exactly, so it must be spelled as the indexed properties spell it.
struct FamilyKey {
  std::string_view key;
  std::string_view member;
  ConstraintType type;
};

constexpr std::array kViaKeys{
    FamilyKey{"VIASTYLE", "via_style", ConstraintType::Text},
    FamilyKey{"MINWIDTH", "minimum_width", ConstraintType::Text},
    FamilyKey{"WIDTH", "preferred_width", ConstraintType::Text},
    FamilyKey{"MAXWIDTH", "maximum_width", ConstraintType::Text},
    FamilyKey{"MINHOLEWIDTH", "minimum_hole_width", ConstraintType::Text},
    FamilyKey{"HOLEWIDTH", "preferred_hole_width", ConstraintType::Text},
    FamilyKey{"MAXHOLEWIDTH", "maximum_hole_width", ConstraintType::Text},
};
// These keys are typed only for the families that use this table. A MINLIMIT on a via rule, for
// example, goes to unmodeled_fields.
constexpr std::array kHoleSizeKeys{
    FamilyKey{"ABSOLUTEVALUES", "absolute_values", ConstraintType::Flag},
    FamilyKey{"MINLIMIT", "minimum", ConstraintType::Text},
    FamilyKey{"MAXLIMIT", "maximum", ConstraintType::Text},
    FamilyKey{"MINPERCENT", "minimum_percent", ConstraintType::Text},
    FamilyKey{"MAXPERCENT", "maximum_percent", ConstraintType::Text},
};
constexpr std::array kLayerPairKeys{
    FamilyKey{"ENFORCE", "enforce_layer_pair_settings", ConstraintType::Flag},
};
constexpr std::array kBackdrillKeys{
    FamilyKey{"MAXSTUBLENGTH", "max_stub_length", ConstraintType::Text},
    FamilyKey{"USETOPBACKDRILL", "use_top_backdrill", ConstraintType::Flag},
    FamilyKey{"USEBOTTOMBACKDRILL", "use_bottom_backdrill", ConstraintType::Flag},
    FamilyKey{"HOLEOVERSIZE", "hole_oversize", ConstraintType::Text},
    FamilyKey{"HOLETOLPLUS", "hole_tolerance_plus", ConstraintType::Text},
    FamilyKey{"HOLETOLMINUS", "hole_tolerance_minus", ConstraintType::Text},
};

struct Family {
  std::string_view name;
  std::span<const FamilyKey> keys;
};
// Names must be upper case, since rule_family upper-cases only the kind it is given. A family
// added here also stops getting the unavailable-constraints warning.
const Family kFamilies[] = {
    {"ROUTINGVIAS", kViaKeys},   {"ROUTINGVIASTYLE", kViaKeys}, {"HOLESIZE", kHoleSizeKeys},
    {"MAXMINHOLESIZE", kHoleSizeKeys}, {"LAYERPAIRS", kLayerPairKeys}, {"BACKDRILLING", kBackdrillKeys},
};

// The keys that never reach unmodeled_fields, in byte order.
constexpr std::array<std::string_view, 18> kFixedKeys{
    "COMMENT",          "DEFINEDBYLOGICALDOCUMENT", "ENABLED",   "KEEPOUT",   "LAYER",      "LAYERKIND",
    "LOCKED",           "NAME",                     "NETSCOPE",  "POLYGONOUTLINE", "PRIORITY", "RULEKIND",
    "SCOPE1EXPRESSION", "SCOPE2EXPRESSION",         "SELECTION", "UNIONINDEX", "UNIQUEID",  "USERROUTED",
};

const Family* rule_family(std::string_view kind) {
  std::string upper(kind);
  // Only ASCII letters are changed, so a kind with a full-width letter matches no family. The row
  // itself keeps the authored spelling.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const Family& family : kFamilies) {
    if (family.name == upper) return &family;
  }
  return nullptr;
}


ContextResult<std::string> budgeted_field(RoutingContextBudget& budget, const pcb::RecordPropertyMap& fields,
                                          std::string_view key) {
  // An absent key reads as empty text, so the row does not tell a missing field from an empty one.
  return copy_budgeted_text(budget, fields.get(key).value_or(std::string_view{}));
}

std::optional<bool> flag_field(const pcb::RecordPropertyMap& fields, std::string_view key) {
  return pcb::parse_flag_text(fields.get(key).value_or(std::string_view{}));
}

// Whole values only: the number is truncated toward zero and must fit a signed 64-bit integer.
ContextResult<std::optional<std::int64_t>> rule_priority(std::string_view text) {
  // Three outcomes are kept apart: an error such as "inf" fails the projection, text that is no
  // number gives null, and a number goes on to the range test.
  const auto number = pcb::parse_rule_number(pcb::trim_number_white_space(text));
  if (!number) return std::unexpected(number.error().message());
  if (!number->has_value()) return std::optional<std::int64_t>();
  const double whole = std::trunc(**number);
  // The lower bound, -2^63, is exact as a double and allowed. The upper bound is excluded with >=
  // because the largest int64, 2^63 - 1, has no exact double and would round up to 2^63. The test
  // must come before the cast, which is undefined for a value out of range.
  if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0) {
    return std::unexpected(
        pcb::rules_record_error("rule numeric token exceeds the signed 64-bit consumer range").message());
  }
  return std::optional<std::int64_t>(static_cast<std::int64_t>(whole));
}

ContextResult<void> project_constraints(const Family& family, const pcb::RecordPropertyMap& fields,
                                        RoutingContextBudget& budget, DesignRule& row) {
  std::vector<std::pair<std::string, core::JsonValue>> constraints;
  for (const FamilyKey& key : family.keys) {
    const auto value = fields.get(key.key);
    // Only authored keys give a member, so a typed family with none of its keys present ends up
    // with empty constraints and no warning.
    if (!value) continue;
    // The charge is for the output member name, not the authored key: WIDTH is charged as
    // "preferred_width", 15 bytes, plus its value.
    if (auto charged = budget.charge_text(key.member.size()); !charged) return charged;
    if (key.type == ConstraintType::Text) {
      auto text = copy_budgeted_text(budget, *value);
      if (!text) return platform::forward_error(text);
      constraints.emplace_back(std::string(key.member), core::JsonValue::string(std::move(*text)));
    } else {
      const auto flag = pcb::parse_flag_text(*value);
      // An unreadable flag stays visible as a null member: ABSOLUTEVALUES=Maybe gives
      // absolute_values null, whereas an absent key gives no member.
      constraints.emplace_back(std::string(key.member), flag ? core::JsonValue::boolean(*flag) : core::JsonValue());
    }
  }
  row.constraints = design::JsonMemberMap::from_entries(std::move(constraints));
  return {};
}

ContextResult<void> project_unmodeled_fields(const Family* family, const pcb::RecordPropertyMap& fields,
                                             RoutingContextBudget& budget, DesignRule& row) {
  std::vector<std::pair<std::string, core::JsonValue>> unmodeled;
  for (const auto& [key, value] : fields.fields) {
    // The binary search relies on kFixedKeys staying in byte order; a key inserted out of order
    // could be missed and show up as unmodeled.
    if (std::binary_search(kFixedKeys.begin(), kFixedKeys.end(), std::string_view(key))) continue;
    // Skips what project_constraints already took, so a field is not reported twice. With no
    // family this test is skipped and such keys stay as text.
    if (family && std::ranges::any_of(family->keys, [&](const FamilyKey& k) { return k.key == key; })) continue;
    if (auto charged = budget.charge_text(key.size()); !charged) return charged;
    auto text = copy_budgeted_text(budget, value);
    if (!text) return platform::forward_error(text);
    unmodeled.emplace_back(key, core::JsonValue::string(std::move(*text)));
  }
  row.unmodeled_fields = design::JsonMemberMap::from_entries(std::move(unmodeled));
  return {};
}

ContextResult<DesignRule> project_rule(std::uint64_t index, std::string_view text, const ScopeClassTable& classes,
                                       std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                       RoutingContextBudget& budget) {
  // The row is charged before its text is looked at, so when both the element limit and a text
  // limit would fail, the element error is the one reported.
  if (auto charged = budget.charge_element(); !charged) return platform::forward_error(charged);
  // The source check comes before indexing, so a refused record is never split into properties.
  if (auto checked = check_pcb_source_record(budget.limits(), text); !checked) {
    return platform::forward_error(checked);
  }
  const pcb::RecordPropertyMap fields = pcb::index_record_properties(text);
  DesignRule row{.index = index};
  // Kind and name are read first because later steps need them: the name identifies the rule in
  // warnings and the kind selects the family.
  for (auto [member, key] : {std::pair{&row.kind, "RULEKIND"}, std::pair{&row.name, "NAME"},
                             std::pair{&row.scope.first, "SCOPE1EXPRESSION"},
                             std::pair{&row.scope.second, "SCOPE2EXPRESSION"}}) {
    auto value = budgeted_field(budget, fields, key);
    if (!value) return platform::forward_error(value);
    *member = std::move(*value);
  }
  // The name is a view into row.name, so that string must not change while scoped is in use.
  const ScopedRule scoped{.index = index, .name = row.name};
  for (auto [expression, label] : {std::pair{&row.scope.first, documents::RuleScopeExpression::First},
                                   std::pair{&row.scope.second, documents::RuleScopeExpression::Second}}) {
    // Both expressions append to one reference list, first expression before second; the label
    // tells them apart. Their warnings precede this rule's constraint warning.
    if (auto found = collect_scope_references(*expression, label, scoped, classes, row.scope.references,
                                              diagnostics, budget);
        !found) {
      return platform::forward_error(found);
    }
  }
  const Family* family = rule_family(row.kind);
  if (family) {
    if (auto projected = project_constraints(*family, fields, budget, row); !projected) {
      return platform::forward_error(projected);
    }
  } else {
    // The kind is quoted so that a record without RULEKIND still gives a readable message, with ""
    // as the family.
    std::string message = fmt::format(
        "Native typed constraints for rule family {} are not projected; authored fields remain in unmodeled_fields",
        core::quote_text(row.kind));
    if (auto pushed = push_routing_diagnostic(diagnostics, budget, documents::kNativeRuleConstraintsUnavailable,
                                              std::move(message),
                                              {.collection = "rules", .index = index, .identity = row.name});
        !pushed) {
      return platform::forward_error(pushed);
    }
  }
  if (auto unmodeled = project_unmodeled_fields(family, fields, budget, row); !unmodeled) {
    return platform::forward_error(unmodeled);
  }
  // Unlike the text fields read through budgeted_field, the id is optional: a record without
  // UNIQUEID leaves it unset instead of empty.
  auto unique_id = admit_optional_text(budget, std::string(fields.get("UNIQUEID").value_or(std::string_view{})));
  if (!unique_id) return platform::forward_error(unique_id);
  row.unique_id = std::move(*unique_id);
  row.enabled = flag_field(fields, "ENABLED");
  auto priority = rule_priority(fields.get("PRIORITY").value_or(std::string_view{}));
  // A priority that is out of range fails the whole board, while an unreadable flag only becomes
  // null.
  if (!priority) return platform::forward_error(priority);
  row.priority = *priority;
  for (auto [member, key] : {std::pair{&row.comment, "COMMENT"}}) {
    auto value = budgeted_field(budget, fields, key);
    if (!value) return platform::forward_error(value);
    *member = std::move(*value);
  }
  row.defined_by_logical_document = flag_field(fields, "DEFINEDBYLOGICALDOCUMENT");
  for (auto [member, key] :
       {std::pair{&row.scope.net_relation, "NETSCOPE"}, std::pair{&row.scope.layer_relation, "LAYERKIND"}}) {
    auto value = budgeted_field(budget, fields, key);
    if (!value) return platform::forward_error(value);
    *member = std::move(*value);
  }
  return row;
}

}  // namespace

bool is_projected_rule_family(std::string_view kind) { return rule_family(kind) != nullptr; }

ContextResult<std::vector<DesignRule>> project_pcb_rules(
    std::span<const pcb::RuleRecord> records, std::span<const documents::NetClass> net_classes,
    std::span<const documents::DifferentialPairClass> pair_classes,
    std::vector<documents::RoutingContextDiagnostic>& diagnostics, RoutingContextBudget& budget) {
  // Built once for the board so that each rule reuses the same name indexes.
  const ScopeClassTable classes(net_classes, pair_classes);
  std::vector<DesignRule> rows;
  core::reserve_bounded(rows, records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The record's position becomes the rule's index in both the row and its warnings, which is
    // how a reader joins the two.
    auto row = project_rule(i, pcb::record_property_text(records[i]), classes, diagnostics, budget);
    // Returning here drops the finished rows, but warnings already appended and amounts already
    // charged remain with the caller.
    if (!row) return platform::forward_error(row);
    rows.push_back(std::move(*row));
  }
  return rows;
}

}  // namespace norvex::design_review::pcb_context
