#pragma once

// The class tests of a rule's scope expressions, InNetClass('name') and
// InDifferentialPairClass('name'), found without evaluating the query and joined to the class
// rows of the same routing context. The scanner knows nothing else of the query language: other
// functions, operators and double-quoted texts are passed over, and text inside single quotes is
// never searched.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design_review/pcb_context/budget/routing_budget.hpp"

namespace norvex::design_review::pcb_context {

// The first offset at or after `offset` that is not white space (White_Space, U+001C to U+001F).
std::size_t skip_scope_whitespace(std::string_view text, std::size_t offset);
// The single-quoted literal starting exactly at `offset`, two quotes in a row standing for one,
// with the offset after its closing quote; none when there is no quote there or no closing one.
std::optional<std::pair<std::string, std::size_t>> parse_scope_literal(std::string_view text, std::size_t offset);

struct ScopeTest {
  documents::RuleScopeFunction function = documents::RuleScopeFunction::InNetClass;
  std::string name;
  bool operator==(const ScopeTest&) const = default;
};
// The tests of one expression in text order; an unterminated quote ends the scan.
std::vector<ScopeTest> scan_scope_expression(std::string_view expression);

// The exported class rows that the tests are resolved against, with their name indexes.
class ScopeClassTable {
 public:
  ScopeClassTable(std::span<const documents::NetClass> net_classes,
                  std::span<const documents::DifferentialPairClass> pair_classes);

  struct Match {
    std::size_t rows = 0;  // how many rows share the name's key
    const std::string* name = nullptr;
    const std::optional<std::string>* unique_id = nullptr;
  };
  Match find(documents::RuleScopeFunction function, std::string_view name) const;

 private:
  std::span<const documents::NetClass> net_classes_;
  std::span<const documents::DifferentialPairClass> pair_classes_;
  NameIndex net_class_index_;
  NameIndex pair_class_index_;
};

// The references of one rule's expression, appended to `references`; a name matching no row or
// several also gets a warning of the rule (index and name).
struct ScopedRule {
  std::uint64_t index = 0;
  std::string_view name;
};
ContextResult<void> collect_scope_references(std::string_view expression, documents::RuleScopeExpression label,
                                             const ScopedRule& rule, const ScopeClassTable& classes,
                                             std::vector<documents::RuleScopeReference>& references,
                                             std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                             RoutingContextBudget& budget);

}  // namespace norvex::design_review::pcb_context
