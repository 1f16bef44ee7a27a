/*
 * Checks how the compiler holds, replaces and refuses compiled designs, first with a fake stage
 * runner and then with the real stages on one small sheet. The fake runner stamps its products
 * with a run number, so a test can tell which run the held products came from. The ceiling tests
 * start from a loader byte count, which is added to the bytes a run reports. The last two tests
 * take a one-wire sheet through the whole pipeline and look at the design and the record of steps.
 */
#include "design/internal/assembly_parts/compiler.hpp"

#include <gtest/gtest.h>

#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// The design carries no schematic source, so tests either pair it with CountingRunner or never
// compile it.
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
  // A pointer, because the call operator is const and because several runners in one test share a
  // single counter. The count goes up before the failure check, so a failing run uses up a number
  // too.
  int* runs;
  std::uint64_t bytes = 0;
  bool fail = false;
  DesignResult<StageResult> operator()(const Compiler&, bool) const {
    ++*runs;
    if (fail) return std::unexpected(invariant_failed("physical_local", "stage failed"));
    StageResult result;
    const std::string name = "run " + std::to_string(*runs);
    result.compiled_design.schema = name;
    // The same name goes into four separate products, so a mix of products from two runs would
    // show up as two different names.
    result.realized_page_contexts.push_back({name, "physical:0", std::nullopt});
    result.prepared_source_evidence.parent_interface_rows.emplace_back().logical = name;
    result.component_pairings.emplace_back().component_key = name;
    result.stage_generated_string_bytes = bytes;
    return result;
  }
};

TEST(Compiler, RefusesALoaderThatMadeMoreTextThanTheCeiling) {
  // The ceiling is inclusive: 100 bytes against 100 pass, 101 are refused before anything is
  // compiled.
  EXPECT_TRUE(Compiler::from_loader(loaded_design(100, 100)).has_value());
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
  // The first argument forces a compile, the second is the device sheet editing switch.
  ASSERT_TRUE(compiler->compile_with(false, false, runner).has_value());
  auto again = compiler->compile_with(false, false, runner);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(compiler->compile_generation(), 1u);
  EXPECT_EQ(again->get().schema, "run 1");

  // Not forced, but the switch goes from false to true, which is enough to run the stages again.
  ASSERT_TRUE(compiler->compile_with(false, true, runner).has_value());
  EXPECT_EQ(compiler->compile_generation(), 2u);
  EXPECT_EQ(compiler->compiled_with_device_sheet_editing(), true);
  // The switch is unchanged here, so only the force argument can cause this third run.
  ASSERT_TRUE(compiler->compile_with(true, true, runner).has_value());
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(compiler->compile_generation(), 3u);
  // Each compile's total is the loader's bytes and its own, not a sum over compiles.
  EXPECT_EQ(compiler->generated_string_budget().rule.limit, 1000u);
  // 10 loader bytes plus 5 from the latest run; adding up all three runs would give 25.
  EXPECT_EQ(compiler->generated_string_budget().used, 15u);
}

TEST(Compiler, AFailedCompileKeepsThePreviousProducts) {
  auto compiler = Compiler::from_loader(loaded_design(10, 100));
  ASSERT_TRUE(compiler.has_value());
  // Before the first successful compile the accessors return null, not empty lists.
  EXPECT_EQ(compiler->realized_page_contexts(), nullptr);
  EXPECT_EQ(compiler->parent_interfaces(), nullptr);
  EXPECT_EQ(compiler->component_pairings(), nullptr);
  int runs = 0;
  ASSERT_TRUE(compiler->compile_with(false, false, CountingRunner{&runs, 20}).has_value());

  auto failed = compiler->compile_with(true, false, CountingRunner{&runs, 0, true});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().structured(), invariant_failed("physical_local", "stage failed").structured());

  // 10 loader bytes plus 91 make 101, one over the ceiling. The 20 bytes of run 1 are not part of
  // the reported total, which would otherwise be 121.
  auto too_long = compiler->compile_with(true, true, CountingRunner{&runs, 91});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().structured(),
            limit_exceeded("compiler", "total_generated_string_bytes", 101, 100).structured());

  // Every product of the failed compiles is dropped with them: what is held is all of run 1.
  ASSERT_NE(compiler->compiled_design(), nullptr);
  EXPECT_EQ(compiler->compiled_design()->schema, "run 1");
  ASSERT_NE(compiler->realized_page_contexts(), nullptr);
  ASSERT_EQ(compiler->realized_page_contexts()->size(), 1u);
  EXPECT_EQ(compiler->realized_page_contexts()->front().page_occurrence_ref, "run 1");
  ASSERT_NE(compiler->parent_interfaces(), nullptr);
  ASSERT_EQ(compiler->parent_interfaces()->size(), 1u);
  EXPECT_EQ(compiler->parent_interfaces()->front().logical, "run 1");
  ASSERT_NE(compiler->component_pairings(), nullptr);
  ASSERT_EQ(compiler->component_pairings()->size(), 1u);
  EXPECT_EQ(compiler->component_pairings()->front().component_key, "run 1");
  // The generation counts compiles that were published, so it stays at 1 although the runner was
  // called three times.
  EXPECT_EQ(compiler->compile_generation(), 1u);
  // The refused compile had the switch on; the recorded switch still belongs to the held design.
  EXPECT_EQ(compiler->compiled_with_device_sheet_editing(), false);
  // 10 loader bytes plus the 20 of run 1: the refused 91 leave no trace in the budget.
  EXPECT_EQ(compiler->generated_string_budget().used, 30u);

  // The compiler stays usable.
  auto later = compiler->compile_with(true, false, CountingRunner{&runs, 90});
  // 10 plus 90 lands exactly on the ceiling of 100 and passes. The design is named "run 4" because
  // the two failed compiles took numbers 2 and 3, while the generation only moves to 2.
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->get().schema, "run 4");
  EXPECT_EQ(compiler->realized_page_contexts()->front().page_occurrence_ref, "run 4");
  EXPECT_EQ(compiler->parent_interfaces()->front().logical, "run 4");
  EXPECT_EQ(compiler->compile_generation(), 2u);
}

// One authored sheet with a labelled wire, loaded as a standalone schematic.
source::LoadedDesign one_sheet() {
  local_aggregate::testing::SheetAuthor sheet;
  sheet.wire({{0, 0}, {100, 0}});
  // The label sits on the wire's start point, so the wire and label form one net.
  sheet.net_label("A", {0, 0});
  source::LoadedDesign design;
  design.schematic_sources.push_back({"sheet.SchDoc", sheet.document(), {}});
  // Index of the only entry in schematic_sources.
  design.compile_order = {0};
  design.effective_hierarchy_mode = 3;
  return design;
}

TEST(Compiler, CompilesOneSheetThroughEveryStage) {
  auto compiler = Compiler::from_loader(one_sheet());
  ASSERT_TRUE(compiler.has_value());
  auto compiled = compiler->compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().structured();
  // The returned reference is the held design itself, not a copy of it.
  EXPECT_EQ(compiler->compiled_design(), &compiled->get());
  EXPECT_EQ(compiler->compile_generation(), 1u);
}

TEST(CompileStages, RecordEveryStepInOrderAndHandTheDesignOver) {
  auto compiler = Compiler::from_loader(one_sheet());
  ASSERT_TRUE(compiler.has_value());
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  // Every step ran, in step order.
  ASSERT_EQ(run->state.steps.size(), kCompileStepCount);
  for (std::size_t i = 0; i < kCompileStepCount; ++i) {
    // Step values count from 1 while the vector counts from 0. The size assertion above must come
    // first, since it stops the test before a short vector is indexed past its end.
    EXPECT_EQ(static_cast<std::size_t>(run->state.steps[i]), i + 1) << compile_step_stage(run->state.steps[i]);
  }
  EXPECT_FALSE(run->result.compiled_design.physical_documents.empty());
  ASSERT_TRUE(run->state.physical_local_options.has_value());
  EXPECT_EQ(run->state.physical_local_options->channel_designator_format, "$Component");
  // One entry for the one sheet, holding its single net.
  EXPECT_EQ(run->state.extraction.local_compile.logical_net_counts, (std::vector<std::uint64_t>{1}));
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
