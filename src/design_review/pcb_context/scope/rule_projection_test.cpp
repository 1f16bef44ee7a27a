/*
 * Drives project_pcb_rules with property texts written in the tests and checks the resulting rows
 * and warnings. A helper builds the records and a new budget for each call, with no classes
 * supplied. The cases cover number handling, the split between typed and unmodeled fields, family
 * matching by kind, and the order in which limits are charged.
 */
#include "design_review/pcb_context/scope/rule_projection.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvex::design_review::pcb_context {
namespace {

using ::testing::HasSubstr;

// Rule records over texts the test owns.
std::vector<pcb::RuleRecord> rule_records(const std::vector<std::string>& texts) {
  std::vector<pcb::RuleRecord> records;
  // Payload and text refer to the same string, so the strings must stay alive until the projection
  // returns.
  for (const std::string& text : texts) records.push_back({.payload = text, .text = text});
  return records;
}

ContextResult<std::vector<documents::DesignRule>> project(const std::vector<std::string>& texts,
                                                           std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                                           const design::internal::project::ContractLimits& limits = {}) {
  RoutingContextBudget budget(limits);
  const auto records = rule_records(texts);
  return project_pcb_rules(records, {}, {}, diagnostics, budget);
}

std::optional<std::int64_t> priority_of(std::string_view value) {
  std::vector<documents::RoutingContextDiagnostic> diagnostics;
  // HoleSize is a typed family, so the record raises no constraint warning and the priority alone
  // decides the outcome.
  auto rows = project({"|RULEKIND=HoleSize|PRIORITY=" + std::string(value)}, diagnostics);
  EXPECT_TRUE(rows.has_value()) << value;
  // A refused projection also returns null here; the expectation above is what separates it from a
  // priority that is really null.
  return rows ? rows->front().priority : std::nullopt;
}

TEST(RuleProjection, PriorityIsTruncatedOrNullOrRefused) {
  // Surrounding blanks are dropped and the fraction is cut toward zero, so 3.9 gives 3 and, below,
  // -2.5 gives -2 and not -3.
  EXPECT_EQ(priority_of(" 3.9 "), 3);
  EXPECT_EQ(priority_of("-2.5"), -2);
  // An underscore between digits is accepted as a separator.
  EXPECT_EQ(priority_of("1_000"), 1000);
  EXPECT_EQ(priority_of("abc"), std::nullopt);
  EXPECT_EQ(priority_of(""), std::nullopt);
  // These are recognized as numbers but cannot be held as an integer, so they fail the projection,
  // unlike "abc", which gives null.
  for (const auto& [value, message] :
       {std::pair{"1e30", "rule numeric token exceeds the signed 64-bit consumer range"},
        std::pair{"inf", "rule numeric token must be finite"}}) {
    std::vector<documents::RoutingContextDiagnostic> diagnostics;
    const auto rows = project({"|RULEKIND=HoleSize|PRIORITY=" + std::string(value)}, diagnostics);
    ASSERT_FALSE(rows.has_value()) << value;
    EXPECT_THAT(rows.error(), HasSubstr(message));
  }
}

TEST(RuleProjection, TypedFamiliesTakeTheirKeysAndOthersKeepEveryFieldWithAWarning) {
  std::vector<documents::RoutingContextDiagnostic> diagnostics;
  // The five records are, in order: a typed family with a foreign key, a typed family with an
  // unreadable flag, an untyped family, a record without kind or name, and a typed family with
  // none of its keys.
  const auto rows = project(
      {
          "|NAME=Vias|RULEKIND=RoutingVias|WIDTH=10mil|MINLIMIT=5mil|LAYER=TOP|LOCKED=FALSE|ENABLED=t",
          "|NAME=Holes|RULEKIND=holesize|ABSOLUTEVALUES=Maybe|HOLESIZE=1|ENABLED=1|UNIQUEID=ABC",
          "|NAME=W|RULEKIND=Width|MINLIMIT=5mil|MAXLIMIT=9mil|LAYER=TOP|KEEPOUT=FALSE|Comment=a|COMMENT=b"
          "|SCOPE1EXPRESSION=All|NETSCOPE=DifferentNets|LAYERKIND=SameLayer",
          "|ENABLED=Maybe|DEFINEDBYLOGICALDOCUMENT=FALSE",
          "|RULEKIND=routingvias|ENABLED=TRUE",
      },
      diagnostics);
  ASSERT_TRUE(rows.has_value()) << rows.error();
  ASSERT_EQ(rows->size(), 5u);
  const auto& vias = (*rows)[0];
  EXPECT_EQ(vias.kind, "RoutingVias");
  // WIDTH is the only via key present. MINLIMIT belongs to the hole-size table and stays as text,
  // while LAYER and LOCKED are on the fixed list and appear in neither map.
  ASSERT_EQ(vias.constraints.size(), 1u);
  EXPECT_EQ(*vias.constraints.find("preferred_width"), core::JsonValue::string("10mil"));
  ASSERT_EQ(vias.unmodeled_fields.size(), 1u);
  EXPECT_EQ(*vias.unmodeled_fields.find("MINLIMIT"), core::JsonValue::string("5mil"));
  EXPECT_EQ(vias.enabled, true);
  EXPECT_EQ(vias.unique_id, std::nullopt);

  const auto& holes = (*rows)[1];
  // "Maybe" is no flag, so the member is present with a JSON null.
  EXPECT_EQ(*holes.constraints.find("absolute_values"), core::JsonValue());
  // HOLESIZE is the name of a family but not one of its keys, so as a field it remains unmodeled.
  EXPECT_EQ(*holes.unmodeled_fields.find("HOLESIZE"), core::JsonValue::string("1"));
  EXPECT_EQ(holes.enabled, true);
  EXPECT_EQ(holes.unique_id, "ABC");

  const auto& width = (*rows)[2];
  EXPECT_TRUE(width.constraints.empty());
  // Comment and COMMENT count as one field and the later value wins; the key list below confirms
  // that no separate "Comment" is left over.
  EXPECT_EQ(width.comment, "b");
  EXPECT_EQ(width.scope.first, "All");
  EXPECT_EQ(width.scope.net_relation, "DifferentNets");
  EXPECT_EQ(width.scope.layer_relation, "SameLayer");
  std::vector<std::string> keys;
  for (const auto& [key, value] : width.unmodeled_fields) keys.push_back(key);
  // The keys come out in name order, not authored order, where MINLIMIT stood first.
  EXPECT_EQ(keys, (std::vector<std::string>{"MAXLIMIT", "MINLIMIT"}));

  const auto& unnamed = (*rows)[3];
  EXPECT_EQ(unnamed.kind, "");
  EXPECT_EQ(unnamed.enabled, std::nullopt);
  EXPECT_EQ(unnamed.defined_by_logical_document, false);
  EXPECT_EQ((*rows)[4].enabled, true);
  // Belonging to a typed family is what avoids the warning, not having any constraint: this rule
  // has none and adds no diagnostic.
  EXPECT_EQ((*rows)[4].constraints.size(), 0u);

  // Only records 2 and 3 fall outside the typed families, and their warnings follow record order.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].code, "native_rule_constraints_unavailable");
  EXPECT_EQ(diagnostics[0].message,
            "Native typed constraints for rule family \"Width\" are not projected; authored fields remain in "
            "unmodeled_fields");
  EXPECT_EQ(diagnostics[0].source_index, 2u);
  EXPECT_EQ(diagnostics[0].identity, "W");
  EXPECT_EQ(diagnostics[1].message,
            "Native typed constraints for rule family \"\" are not projected; authored fields remain in "
            "unmodeled_fields");
  EXPECT_EQ(diagnostics[1].source_index, 3u);
  // The fourth record has no name, and an empty name is reported as no identity.
  EXPECT_EQ(diagnostics[1].identity, std::nullopt);
}

TEST(RuleProjection, TheSixFamiliesAreKnownInAnyLetterCase) {
  for (const std::string_view kind : {"HoleSize", "LAYERPAIRS", "routingvias", "BackDrilling", "MaxMinHoleSize",
                                      "RoutingViaStyle"}) {
    EXPECT_TRUE(is_projected_rule_family(kind)) << kind;
  }
  // "ROUTINGVIA" shows that a prefix of a family name is not enough, and the last kind starts with
  // a full-width letter that ASCII upper-casing leaves alone.
  for (const std::string_view kind : {"", "Width", "Clearance", "ROUTINGVIA", "ＨOLESIZE"}) {
    EXPECT_FALSE(is_projected_rule_family(kind)) << kind;
  }
}

TEST(RuleProjection, ABoardWithoutRulesChargesNothing) {
  std::vector<documents::RoutingContextDiagnostic> diagnostics;
  design::internal::project::ContractLimits limits;
  // With no elements allowed, an empty board still passes, because the charge is made per record.
  limits.max_array_elements = 0;
  const auto rows = project({}, diagnostics, limits);
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
  // The element charge comes before the record's text is looked at.
  limits.max_string_bytes = 0;
  const auto refused = project({"|NAME=X"}, diagnostics, limits);
  ASSERT_FALSE(refused.has_value());
  // Both limits are now zero and either could refuse the record; the element error proves which
  // charge is made first.
  EXPECT_EQ(refused.error(), kArrayElementsExceeded);
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
