/*
 * Runs realize_system_compilation on a hand-made system that has a System root and no boards, so
 * no board is compiled. The tests pin down the shape of the result, when the stored result is
 * served or rebuilt, and the message for each fault of the retained root. Each test starts from a
 * fresh system, since a successful call writes to system.realized.
 */
#include "multiboard/system/realization.hpp"
#include "multiboard/project/system_records.hpp"

#include <gtest/gtest.h>

namespace norvex::multiboard::system {
namespace {

namespace jo = design::internal::json_output;

project::PreparedSystem system_without_children() {
  project::PreparedSystem system;
  jo::CompiledDefinition root;
  root.id = "system";
  root.source = jo::DefinitionSource{jo::SystemSource{}};
  system.compiled_view.view.root_definition_ref = "system";
  system.compiled_view.view.definitions.push_back(root);
  // One note is repeated and one equals the built-in parameters issue, to exercise the removal of
  // duplicates.
  system.system_notes = {"note", std::string(kSystemParametersNotProjected), "note"};
  return system;
}

TEST(SystemRealization, OneSystemDefinitionAndItsIssues) {
  project::PreparedSystem system = system_without_children();
  const auto realized = realize_system_compilation(system, {});
  ASSERT_TRUE(realized) << realized.error().message();
  const auto& compilation = (*realized)->compilation;
  EXPECT_EQ(compilation.root_definition_ref, "system");
  ASSERT_EQ(compilation.definitions.size(), 1u);
  EXPECT_TRUE(compilation.definitions[0].system);
  ASSERT_EQ(compilation.definitions[0].issues.size(), 1u);
  const auto& coverage = std::get<jo::CoverageIssue>(compilation.definitions[0].issues[0]);
  EXPECT_EQ(coverage.area, jo::CoverageArea::Schematic);
  EXPECT_EQ(coverage.reason, "System schematic realization and drawing associations are not supplied by this producer");
  std::vector<std::string> reasons;
  for (const auto& issue : compilation.issues) reasons.push_back(issue.reason);
  // The built-in text comes first although the notes list it second, and each text appears once:
  // four candidates, two issues.
  EXPECT_EQ(reasons, (std::vector<std::string>{"System project parameters are not projected by this producer", "note"}));
}

TEST(SystemRealization, TheCacheServesEqualLimitsAndSurvivesAFailure) {
  project::PreparedSystem system = system_without_children();
  const auto first = realize_system_compilation(system, {});
  ASSERT_TRUE(first);
  system.system_notes.push_back("added later");  // seen only by a rebuild
  const auto again = realize_system_compilation(system, {});
  ASSERT_TRUE(again);
  // Equal pointers show that the stored object was returned; its count stays at 2 because the
  // later note was not read.
  EXPECT_EQ(*again, *first);
  EXPECT_EQ((*again)->compilation.issues.size(), 2u);

  design::internal::project::ContractLimits too_high;
  // One above the default is refused before the stored result is looked at or replaced, so the 2
  // issues are still there afterwards.
  too_high.max_nets += 1;
  const auto refused = realize_system_compilation(system, too_high);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid_limits at /max_nets: limit exceeds default");
  EXPECT_EQ(system.realized->compilation.issues.size(), 2u);

  design::internal::project::ContractLimits other;
  // One below the default is valid but differs from the stored limits. The rebuild reads the notes
  // again: the built-in text, "note" and "added later" make 3.
  other.max_nets -= 1;
  const auto rebuilt = realize_system_compilation(system, other);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ((*rebuilt)->limits, other);
  EXPECT_EQ((*rebuilt)->compilation.issues.size(), 3u);
}

TEST(SystemRealization, RetainedRootFaults) {
  project::PreparedSystem system = system_without_children();
  system.compiled_view.view.root_definition_ref = "elsewhere";
  EXPECT_EQ(realize_system_compilation(system, {}).error().message(), "retained System root unavailable");
  system = system_without_children();
  // The root is found this time, so the check gets as far as its source.
  system.compiled_view.view.definitions[0].source.reset();
  EXPECT_EQ(realize_system_compilation(system, {}).error().message(), "retained System source unavailable");
  system.compiled_view.view.definitions[0].source = jo::DefinitionSource{jo::DesignSource{}};
  EXPECT_EQ(realize_system_compilation(system, {}).error().message(), "retained root source is not System");
  // None of the three failures stored anything.
  EXPECT_FALSE(system.realized);

  // No board is compiled here, so the child error is put together by hand. Its message gives the
  // path, the identity in brackets and then the inner message.
  const SystemCompilationError child{SystemCompilationError::Child{
      "/p/B.PrjPcb", "def-1",
      design::internal::compile_errors::NativeCompilationError{design::internal::compile_errors::NativeCompilationError::Contract{
          design::internal::compile_errors::GraphContractError::relationship("bad")}}}};
  EXPECT_EQ(child.message(), "complete child /p/B.PrjPcb (def-1): bad");
}

}  // namespace
}  // namespace norvex::multiboard::system
