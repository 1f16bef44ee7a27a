/*
 * Checks how class tests are read out of rule scope text and matched with the net class table.
 * scan_scope_expression is run over a list of expressions, each with the tests it must give in
 * order. collect_scope_references is then called twice on the same references and diagnostics
 * vectors, so the indices checked at the end run on across both calls.
 */
#include "design_review/pcb_context/scope/scope_references.hpp"

#include <gtest/gtest.h>

namespace norvex::design_review::pcb_context {
namespace {

using documents::RuleScopeExpression;
using documents::RuleScopeFunction;
using documents::RuleScopeResolution;

// An empty tests list means that nothing may be found in the expression.
struct ScanCase {
  std::string_view expression;
  std::vector<ScopeTest> tests;
};

// Names match in any letter case, and a doubled quote in a literal stands for one, so 'It''s'
// gives It's. A letter before the name, Ä included, or a digit after it spoils the match, but a
// digit before it does not. No-break and em spaces and the control character 1f count as blanks.
// In the 'open row the literal runs up to the quote before B, so the second name lies inside it.
TEST(ScopeScanner, FindsOnlyWellFormedClassTestsOutsideQuotes) {
  const auto net = RuleScopeFunction::InNetClass;
  const auto pair = RuleScopeFunction::InDifferentialPairClass;
  const ScanCase cases[] = {
      {"InNetClass('PWR')", {{net, "PWR"}}},
      {"innetclass('PWR')", {{net, "PWR"}}},
      {"INNETCLASS ( 'PWR' )", {{net, "PWR"}}},
      {"InNetClass('It''s')", {{net, "It's"}}},
      {"'InNetClass(''A'')'", {}},
      {"InNetClass(\"PWR\")", {}},
      {"InNetClass(PWR)", {}},
      {"InNetClass('PWR'", {}},
      {"MyInNetClass('A') or InNetClass2('A')", {}},
      {"1InNetClass('A')", {{net, "A"}}},
      {"InNetClass(InNetClass('A'))", {{net, "A"}}},
      {"InNetClass('A') and 'open InNetClass('B')", {{net, "A"}}},
      {"InDifferentialPairClass('USB') Or InNetClass('')", {{pair, "USB"}, {net, ""}}},
      {"ÄInNetClass('A')", {}},
      {"\u00a0InNetClass(\u2003'A'\u001f)", {{net, "A"}}},
      {"All", {}},
  };
  for (const auto& c : cases) {
    // EXPECT lets the other rows run after a failure, and the streamed expression tells which row
    // failed.
    EXPECT_EQ(scan_scope_expression(c.expression), c.tests) << c.expression;
  }
}

TEST(ScopeScanner, ResolvesByJoinKeyAndWarnsForMissingAndAmbiguousNames) {
  std::vector<documents::NetClass> net_classes(3);
  net_classes[0].name = "POWER";
  net_classes[0].unique_id = "U1";
  net_classes[1].name = "Sig";
  net_classes[2].name = "SIG";
  const ScopeClassTable classes(net_classes, {});
  RoutingContextBudget budget{design::internal::project::ContractLimits{}};
  std::vector<documents::RuleScopeReference> references;
  std::vector<documents::RoutingContextDiagnostic> diagnostics;
  ASSERT_TRUE(collect_scope_references("InNetClass(' power ') or InNetClass('PWR')", RuleScopeExpression::First,
                                       {.index = 4, .name = "R"}, classes, references, diagnostics, budget));
  // The empty rule name must come out as no identity in the diagnostic, unlike the R of the first
  // call.
  ASSERT_TRUE(collect_scope_references("InNetClass('sig') and InDifferentialPairClass('POWER')",
                                       RuleScopeExpression::Second, {.index = 4, .name = ""}, classes, references,
                                       diagnostics, budget));
  ASSERT_EQ(references.size(), 4u);
  // The reference keeps the name as written, outer spaces included, while matched_name has the
  // table's spelling.
  EXPECT_EQ(references[0].name, " power ");
  EXPECT_EQ(references[0].resolution, RuleScopeResolution::Resolved);
  EXPECT_EQ(references[0].matched_name, "POWER");
  EXPECT_EQ(references[0].matched_unique_id, "U1");
  EXPECT_EQ(references[1].resolution, RuleScopeResolution::Missing);
  EXPECT_EQ(references[1].matched_name, std::nullopt);
  EXPECT_EQ(references[2].resolution, RuleScopeResolution::Ambiguous);
  EXPECT_EQ(references[2].expression, RuleScopeExpression::Second);
  // A net class of the same name is no pair class.
  EXPECT_EQ(references[3].resolution, RuleScopeResolution::Missing);
  EXPECT_EQ(references[3].kind, documents::RuleScopeReferenceKind::DifferentialPairClass);

  // Four references give three diagnostics, because the resolved one gives none.
  ASSERT_EQ(diagnostics.size(), 3u);
  EXPECT_EQ(diagnostics[0].code, "missing_rule_scope_class_reference");
  EXPECT_EQ(diagnostics[0].message,
            "first scope reference InNetClass(\"PWR\") was not found in the exported class table");
  EXPECT_EQ(diagnostics[0].source_collection, "rules");
  EXPECT_EQ(diagnostics[0].source_index, 4u);
  EXPECT_EQ(diagnostics[0].identity, "R");
  EXPECT_EQ(diagnostics[1].code, "ambiguous_rule_scope_class_reference");
  EXPECT_EQ(diagnostics[1].message, "second scope reference InNetClass(\"sig\") matched 2 exported class rows");
  EXPECT_EQ(diagnostics[1].identity, std::nullopt);
  EXPECT_EQ(diagnostics[2].message,
            "second scope reference InDifferentialPairClass(\"POWER\") was not found in the exported class table");
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
