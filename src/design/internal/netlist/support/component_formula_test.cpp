/*
 * Checks the component formula functions against small tables of texts, parameters and expected
 * results. The show helper runs the display path with a fixed component value and folds success
 * and failure into one string. The bill-of-materials and single-list functions are called
 * directly, where the caller's counter or the exact row list matters. Together the tests fix which
 * list wins a name, how candidate tests add up, and the exact point at which each ceiling tried
 * here trips.
 */
#include "design/internal/netlist/support/component_formula.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace norvex::design::internal::netlist::support {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// The caller's value is fixed at "10k", so a component parameter named Value holding "47k" reveals
// which of the two sources was used. The "error: " prefix keeps a failure apart from a shown text.
std::string show(std::string_view text, const Params& component, const project::DesignLimits& limits = {},
                 const Params& first = {}, const Params& second = {}, std::string_view description = "") {
  auto shown = build_display_parameter_rows(text, "10k", component, first, second, description, limits);
  if (!shown) return "error: " + shown.error().structured();
  return *shown;
}

// Appending +'' to a name adds no text, but its plus sign and quotes turn a direct reference into
// a formula evaluated over the rows. Pairs of cases use this to show where the two paths differ.
TEST(ComponentFormulas, ShowPlainTextsReferencesAndJoinedParts) {
  struct Case { const char* text; Params component; const char* shown; };
  for (const Case& c : std::initializer_list<Case>{
           {"10k", {}, "10k"},
           {"", {}, ""},
           {"=Value", {{"Value", "47k"}}, "10k"},  // the caller's value wins a direct reference
           {"=vALUE", {}, "10k"},
           {"=VALUE+''", {{"Value", "47k"}}, "47k"},  // through the rows, the parameter replaces it
           {"=Tolerance", {{"TOLERANCE", "5%"}}, "5%"},
           {"=Missing", {}, "=Missing"},
           {"=Value + ' ' + Missing", {}, "=Value + ' ' + Missing"},
           {"='1% thin", {}, "1% thin"},  // an unclosed quote takes the rest
           {"=Value-Tolerance", {{"Tolerance", "5%"}}, "10k5%"},  // the minus sign is skipped
           {"=Value+' '+Tol_2", {{"tol_2", "1%"}}, "10k 1%"},
           {"=", {}, ""},
           {"=", {{"", "blank"}}, "blank"},
           {"=Tol+''", {{"Tol", "first"}, {"TOL", "second"}}, "first"},
           {"=Description", {}, "=Description"},
       }) {
    EXPECT_EQ(show(c.text, c.component), c.shown) << c.text;
  }
}

TEST(ComponentFormulas, DirectReferencesTryTheListsInTheirOrder) {
  EXPECT_EQ(show("=Description", {}, {}, {}, {}, "Resistor"), "Resistor");
  EXPECT_EQ(show("=Description", {{"description", "param"}}, {}, {}, {}, "Resistor"), "param");
  // Both spellings match without regard to case, and the direct path asks the second further list
  // before the first.
  EXPECT_EQ(show("=Sheet", {}, {}, {{"Sheet", "first"}}, {{"SHEET", "second"}}), "second");
  // Through the rows a later list replaces only a row of exactly the same name.
  EXPECT_EQ(show("=Sheet+''", {}, {}, {{"Sheet", "first"}}, {{"SHEET", "second"}}), "first");
  // With the same spelling, the second list's row takes the place of the first one, so "second" is
  // the only Sheet left to find.
  EXPECT_EQ(show("=Sheet+''", {}, {}, {{"Sheet", "first"}}, {{"Sheet", "second"}}), "second");
}

TEST(ComponentFormulas, BomExpressionsDropUnmatchedNamesAndCountTests) {
  const Params rows = {{"Value", "10k"}, {"Tol", "1%"}};
  std::uint64_t tests = 0;
  EXPECT_EQ(evaluate_bom_expression("=Value+' '+Missing+Tol", rows, {}, tests).value(), "10k 1%");
  EXPECT_EQ(tests, 1u + 2u + 2u);  // Value matches the first row; Missing none; Tol the second
  // An expression without a leading "=" is evaluated as well.
  EXPECT_EQ(evaluate_bom_expression("Tol", rows, {}, tests).value(), "1%");
  EXPECT_EQ(tests, 7u);  // the counter runs on from call to call
}

TEST(ComponentFormulas, BudgetsStopAtTheirCeilings) {
  project::DesignLimits limits;
  limits.name_resolution_candidate_tests = 3;
  const Params four = {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}};
  // C is found on the third test, exactly at the ceiling; D needs a fourth and fails.
  EXPECT_EQ(evaluate_component_formula("=C", four, limits).value(), "3");
  EXPECT_EQ(evaluate_component_formula("=D", four, limits).error().structured(),
            "LimitExceeded { phase: \"netlist_support\", resource: \"name_resolution_candidate_tests\", "
            "actual: 4, limit: 3, source_identity: None }");
  EXPECT_EQ(show("=D", four, limits), "error: " + evaluate_component_formula("=D", four, limits).error().structured());

  limits = {};
  limits.net_items = 3;
  // Three characters follow the "=" and the rows are A, B and the Value row, so both counts just
  // fit a ceiling of 3.
  EXPECT_EQ(show("=A+B", {{"A", "1"}, {"B", "2"}}, limits), "12");
  EXPECT_NE(show("=A+BB", {}, limits).find("resource: \"expression_parts\", actual: 4, limit: 3"), std::string::npos);
  // The rows: two parameters, the Value row and two further parameters are one row too many.
  EXPECT_NE(show("=A+B", {{"A", "1"}, {"B", "2"}}, limits, {{"X", "x"}}).find("\"display_parameter_rows\", actual: 4"),
            std::string::npos);

  limits = {};
  limits.generated_string_bytes = 4;
  EXPECT_EQ(show("=Value+'xy'", {}, limits), "error: LimitExceeded { phase: \"netlist_support\", resource: "
                                               "\"generated_string_bytes\", actual: 5, limit: 4, source_identity: None }");
  // "10k" and "x" make four bytes, which the ceiling still admits.
  EXPECT_EQ(show("=Value+'x'", {}, limits), "10kx");
}

}  // namespace
}  // namespace norvex::design::internal::netlist::support
