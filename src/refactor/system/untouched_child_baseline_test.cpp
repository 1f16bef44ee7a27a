/*
 * Checks the order and the refusals of diagnostics, then the whole round from capture to
 * verification. The second test compiles the same flat board in two folders and changes the second
 * compile step by step: first only the order of its diagnostics, then an unsupported one, then a
 * value in the view.
 */
#include "refactor/system/untouched_child_baseline.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/executor/executor_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using design::DesignDiagnostic;
using design::DiagnosticSeverity;

TEST(UntouchedChildBaseline, DiagnosticsSortByCodeSourceMessageThenSeverityName) {
  // The entries differ from one another in one field at a time where possible: "a" appears with no
  // source, with s1 at two severities and with s2, and "ab" shows that a longer code follows all
  // of "a". The linking Error is the one kind that gets through.
  std::vector<DesignDiagnostic> list{
      {DiagnosticSeverity::Warning, "b", "m", std::nullopt}, {DiagnosticSeverity::Info, "a", "m", "s2"},
      {DiagnosticSeverity::Warning, "a", "m", "s1"},         {DiagnosticSeverity::Info, "a", "m", "s1"},
      {DiagnosticSeverity::Error, "sheet_entry_not_linked_to_port", "m", "s1"},
      {DiagnosticSeverity::Info, "a", "m", std::nullopt},    {DiagnosticSeverity::Info, "ab", "m", std::nullopt},
  };
  ASSERT_TRUE(normalize_baseline_diagnostics(list).has_value());
  std::vector<std::string> order;
  for (const auto& d : list) {
    // "-" marks an absent source id, so that its place before s1 shows in the expected text.
    order.push_back(d.code + "/" + d.source_id.value_or("-") + "/" + std::string(design::diagnostic_severity_name(d.severity)));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a/-/info", "a/s1/info", "a/s1/warning", "a/s2/info", "ab/-/info", "b/-/warning",
                                             "sheet_entry_not_linked_to_port/s1/error"}));
  std::vector<DesignDiagnostic> refused{{DiagnosticSeverity::Error, "port_not_linked_to_sheet_symbol", "m", std::nullopt}};
  EXPECT_EQ(normalize_baseline_diagnostics(refused).error().message(), kUnsupportedChildDiagnostic);
}

// Two copies of a project in other folders give equal baselines, whatever order their
// diagnostics come in; a compiled value that differs, or an unsupported diagnostic held by one
// net, is refused with its own message.
TEST(UntouchedChildBaseline, ACopyElsewhereVerifiesAndAChangedValueDoesNot) {
  norvex::testing::ScopedTempDir first_dir;
  norvex::testing::ScopedTempDir second_dir;
  const auto first = testing::compile_written(testing::write_flat_board(fs::canonical(first_dir.path()) / "A"));
  // The folders differ in name and depth, so a compiled value that held the project's location
  // would make the baselines unequal.
  auto second = testing::compile_written(testing::write_flat_board(fs::canonical(second_dir.path()) / "B" / "C"));
  auto baseline = capture_untouched_child_baseline(first);
  ASSERT_TRUE(baseline.has_value()) << baseline.error().message();
  second.compiled_design.diagnostics.push_back({DiagnosticSeverity::Warning, "z", "late", std::nullopt});
  // "y" goes to the front and "z" to the back of the staged list, while the baseline gets both at
  // its end.
  second.compiled_design.diagnostics.insert(second.compiled_design.diagnostics.begin(),
                                            {DiagnosticSeverity::Warning, "y", "early", std::nullopt});
  baseline->compiled_design.diagnostics.push_back({DiagnosticSeverity::Warning, "y", "early", std::nullopt});
  baseline->compiled_design.diagnostics.push_back({DiagnosticSeverity::Warning, "z", "late", std::nullopt});
  // Verification sorts only the staged side, so a baseline edited after its capture has to be
  // sorted again here.
  ASSERT_TRUE(normalize_baseline_diagnostics(baseline->compiled_design.diagnostics).has_value());
  EXPECT_TRUE(verify_untouched_child_baseline(*baseline, second).has_value());

  // front() on an empty list is undefined, so the test has to stop here if there are no nets.
  ASSERT_FALSE(second.compiled_design.nets.empty());
  second.compiled_design.nets.front().diagnostics.push_back({DiagnosticSeverity::Error, "other", "m", std::nullopt});
  EXPECT_EQ(verify_untouched_child_baseline(*baseline, second).error().message(), kUnsupportedChildDiagnostic);
  // The Error has to go first, since verification would stop at it before comparing the view.
  second.compiled_design.nets.front().diagnostics.clear();
  second.compiled_view.view.root_definition_ref += "x";
  EXPECT_EQ(verify_untouched_child_baseline(*baseline, second).error().message(), kChildBaselineChanged);
}

}  // namespace
}  // namespace norvex::refactor
