/*
 * Checks when the compiler runs its stages again, what it keeps after a failure and how it counts
 * generated text. Most of the tests put a counting runner in place of the stages through
 * compile_with, so the number of runs and the bytes charged are known exactly. The last two use
 * the real stages and show how a run ends at a stage that is not available. A compile replaces the
 * held design, its generation and its byte count together, and only when it succeeds.
 */
#include "design/assembly_parts/compiler.hpp"

#include <gtest/gtest.h>

#include "design/assembly_parts/sequencer.hpp"

namespace norvex::design::assembly_parts {
namespace {

source::LoadedDesign loaded_design(std::uint64_t loader_bytes, std::uint64_t ceiling) {
  source::LoadedDesign design;
  design.generated_string_bytes = loader_bytes;
  design.limits.total_generated_string_bytes = ceiling;
  design.effective_hierarchy_mode = 3;  // a loader always resolves the mode
  return design;
}

// A stand-in for the stages: each run publishes a design named after the run and charges the
// given bytes, or fails.
struct CountingRunner {
  // A pointer, because the call operator is const and because several runners in one test share
  // the same count.
  int* runs;
  std::uint64_t bytes = 0;
  bool fail = false;
  DesignResult<StageResult> operator()(const Compiler&, bool) const {
    // Counted before the failure check, so a failed run also takes a number; a later design's
    // schema shows how many runs came before it.
    ++*runs;
    if (fail) return std::unexpected(invariant_failed("physical_local", "stage failed"));
    StageResult result;
    result.compiled_design.schema = "run " + std::to_string(*runs);
    result.stage_generated_string_bytes = bytes;
    return result;
  }
};

TEST(Compiler, RefusesALoaderThatMadeMoreTextThanTheCeiling) {
  EXPECT_TRUE(Compiler::from_loader(loaded_design(100, 100)).has_value());
  // The loader's bytes alone are held to the ceiling here, before a compile: 100 of 100 passes and
  // 101 is refused.
  auto refused = Compiler::from_loader(loaded_design(101, 100));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            limit_exceeded("compiler", "total_generated_string_bytes", 101, 100).structured());
}

TEST(Compiler, ReusesTheHeldDesignUnlessForcedOrTheSwitchChanges) {
  auto compiler = Compiler::from_loader(loaded_design(10, 1000));
  ASSERT_TRUE(compiler.has_value());
  int runs = 0;
  const CountingRunner runner{&runs, 5};
  ASSERT_TRUE(compiler->compile_with(false, false, runner).has_value());
  // Both arguments are the same as before, so the held design is returned and the runner is not
  // called.
  auto again = compiler->compile_with(false, false, runner);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(compiler->compile_generation(), 1u);
  EXPECT_EQ(again->get().schema, "run 1");

  // Only the second argument, the device sheet switch, changes here, and that alone makes the held
  // design stale.
  ASSERT_TRUE(compiler->compile_with(false, true, runner).has_value());
  EXPECT_EQ(compiler->compile_generation(), 2u);
  EXPECT_EQ(compiler->compiled_with_device_sheet_editing(), true);
  // The switch stays as it was; the first argument forces this third run.
  ASSERT_TRUE(compiler->compile_with(true, true, runner).has_value());
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(compiler->compile_generation(), 3u);
  // Each compile's total is the loader's bytes and its own, not a sum over compiles.
  EXPECT_EQ(compiler->generated_string_budget(), (Compiler::GeneratedStringBudget{1000, 15}));
}

TEST(Compiler, AFailedCompileKeepsThePreviousProducts) {
  auto compiler = Compiler::from_loader(loaded_design(10, 100));
  ASSERT_TRUE(compiler.has_value());
  int runs = 0;
  ASSERT_TRUE(compiler->compile_with(false, false, CountingRunner{&runs, 20}).has_value());

  auto failed = compiler->compile_with(true, false, CountingRunner{&runs, 0, true});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(), invariant_failed("physical_local", "stage failed").structured());

  // The runner succeeds, but 10 loader bytes and 91 of its own make 101, so the result is refused
  // after the stages have run and is not published.
  auto too_long = compiler->compile_with(true, true, CountingRunner{&runs, 91});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().structured(),
            limit_exceeded("compiler", "total_generated_string_bytes", 101, 100).structured());

  ASSERT_NE(compiler->compiled_design(), nullptr);
  EXPECT_EQ(compiler->compiled_design()->schema, "run 1");
  EXPECT_EQ(compiler->compile_generation(), 1u);
  EXPECT_EQ(compiler->compiled_with_device_sheet_editing(), false);
  // Still the 10 loader bytes and the 20 of the first run; neither failed compile left a charge
  // behind.
  EXPECT_EQ(compiler->generated_string_budget().used, 30u);

  // The compiler stays usable.
  auto later = compiler->compile_with(true, false, CountingRunner{&runs, 90});
  ASSERT_TRUE(later.has_value());
  // Runs 2 and 3 failed but were counted, so this is run 4, while the generation moves only from 1
  // to 2. Its 10 + 90 bytes meet the ceiling of 100 exactly.
  EXPECT_EQ(later->get().schema, "run 4");
  EXPECT_EQ(compiler->compile_generation(), 2u);
}

TEST(Compiler, NamesTheFirstStageThisBuildLacks) {
  auto compiler = Compiler::from_loader(loaded_design(0, 100));
  ASSERT_TRUE(compiler.has_value());
  auto compiled = compiler->compile(false, false);
  ASSERT_FALSE(compiled.has_value());
  // A missing stage reaches the caller of compile as an UnsupportedFeature error, while
  // run_compile_stages below returns a value that records the pending step.
  const auto* unsupported = std::get_if<DesignError::UnsupportedFeature>(&compiled.error().kind);
  ASSERT_NE(unsupported, nullptr);
  EXPECT_EQ(unsupported->feature, "compile stage prepared_component_bodies is not available");
  EXPECT_EQ(compiler->compiled_design(), nullptr);
  EXPECT_EQ(compiler->compile_generation(), 0u);
}

TEST(CompileStages, RecordEveryStepAndHowFarTheRunCame) {
  auto compiler = Compiler::from_loader(loaded_design(0, 100));
  ASSERT_TRUE(compiler.has_value());
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value());
  ASSERT_EQ(run->state.steps.size(), kCompileStepCount);
  for (std::size_t i = 0; i < kCompileStepCount; ++i) {
    // The step values start at 1 and follow the order of the list, so index 0 holds step 1. The
    // indexes used below rely on this.
    EXPECT_EQ(static_cast<std::size_t>(run->state.steps[i].step), i + 1);
  }
  // The hierarchy extraction runs; the first stage after it that the build lacks stops the run.
  EXPECT_EQ(run->state.steps[0].outcome, StepOutcome::Ran);
  EXPECT_EQ(run->state.first_pending_step(), CompileStep::PreparedComponentBodies);
  // Steps that are available but follow a pending one wait; nothing is published.
  EXPECT_EQ(run->state.steps[4].outcome, StepOutcome::Waiting);
  EXPECT_EQ(run->state.steps[5].outcome, StepOutcome::Waiting);
  EXPECT_FALSE(run->result.has_value());
  EXPECT_FALSE(run->state.physical_local_options.has_value());
}

}  // namespace
}  // namespace norvex::design::assembly_parts
