/*
 * Checks the planning of net renames on a small board written to a temporary directory: an
 * accepted plan, the refusals along the way, and the two checks on compiled nets that qualify a
 * board and compare its partitions. The fixture compiles the board once to learn its net keys, and
 * requests are built from those keys. Plans are judged by their predicted bytes, facts and
 * partitions, while the sheet on disk must stay as it was.
 */
#include "cli/refactor/executor/design_edit_plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/refactor/executor/compilation_qualification.hpp"
#include "cli/refactor/executor/executor_test_support.hpp"
#include "cli/refactor/source/preflight_recheck.hpp"
#include "core/testing_temp_dir.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::cli::refactor {
namespace {

namespace fs = std::filesystem;

// Members initialise in declaration order, and each needs the ones before it: the directory holds
// the project, the compile reads it, and the keys come from the compile. A key is empty when no
// net has the name, so moving a member or renaming a label in the written sheet breaks the tests
// here.
struct FlatBoard {
  norvex::testing::ScopedTempDir dir;
  fs::path project = testing::write_flat_board(fs::canonical(dir.path()) / "Board");
  design::prepared_design::PreparedDesign compiled = testing::compile_written(project);
  std::string clk = testing::net_key_named(compiled, "CLK");
  std::string data = testing::net_key_named(compiled, "DATA");

  // The new value comes first here because most callers change neither, but the edit itself takes
  // the old value before the new one. So clk_label("CLK_A", "CLOCK") claims that the sheet now
  // reads CLOCK.
  FieldEdit clk_label(std::string new_value = "CLK_A", std::string old_value = "CLK") const {
    return {"net_label", "LCLK", "", "Text", std::move(old_value), std::move(new_value)};
  }
  // Decides the CLK net alone, so an edit that renames another net has no decision to cover it.
  ProjectEditRequest rename_clk(std::vector<DocumentEditBatch> batches) const {
    return {project, {{clk, "CLK", "CLK_A"}}, std::move(batches)};
  }
};

TEST(DesignEditPlan, ARenamedLabelIsPredictedSavedAndRecompiledInMemory) {
  FlatBoard board;
  ASSERT_FALSE(board.clk.empty());
  // Shows that the untouched board qualifies, so a refusal further down comes from the planning
  // and not from the fixture.
  ASSERT_TRUE(qualify_compilation_for_refactor(board.compiled).has_value());
  // Taken before planning, to be compared at the end.
  const auto before = fs::last_write_time(board.project.parent_path() / "Main.SchDoc");
  auto plan = plan_design_edits(board.rename_clk({{"Main.SchDoc", {board.clk_label()}}}));
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  EXPECT_EQ(count_selected_field_edits(*plan), 1u);
  ASSERT_EQ(plan->document_edits.size(), 1u);
  EXPECT_EQ(plan->document_edits.begin()->first, fs::path("Main.SchDoc"));
  ASSERT_TRUE(plan->edited_documents.contains("Main.SchDoc"));
  // The decided net carries its new name under the key it had before the edit, and the other net
  // keeps its name.
  EXPECT_EQ(plan->predicted_partitions.at(board.clk).resolved_name, "CLK_A");
  EXPECT_EQ(plan->predicted_partitions.at(board.data).resolved_name, "DATA");
  // The predicted bytes read back with the new text, and the facts the plan keeps are theirs.
  auto reopened = sch::schdoc::parse_schdoc_bytes(plan->edited_documents.at("Main.SchDoc"));
  ASSERT_TRUE(reopened.has_value());
  auto facts = collect_authored_facts(*reopened);
  ASSERT_TRUE(facts.has_value());
  EXPECT_TRUE(same_authored_facts(*facts, plan->predicted_facts.at("Main.SchDoc")));
  // Exactly one fact may read CLK_A: zero would mean the edit was lost, and two that it reached
  // another object.
  std::size_t renamed = 0;
  for (const auto& fact : *facts) renamed += fact.get("Text") == "CLK_A" ? 1 : 0;
  EXPECT_EQ(renamed, 1u);
  // Nothing was written: the sheet on disk is the admitted one.
  EXPECT_EQ(fs::last_write_time(board.project.parent_path() / "Main.SchDoc"), before);
  EXPECT_TRUE(check_sources_unchanged_since_preflight(plan->admitted_project).has_value());
}

// Each request is sound except in one respect, and its message is compared whole, so a refusal
// from a different step fails the case. In "twice" the second batch spells the same sheet as
// "./Main.SchDoc", which shows that duplicates are found by the file and not by the spelling. In
// "undecided net" both edits match the sheet, but only CLK has a decision.
TEST(DesignEditPlan, EachRefusalComesFromItsStep) {
  FlatBoard board;
  const FieldEdit label = board.clk_label();
  struct Case {
    const char* what;
    ProjectEditRequest request;
    std::string failure;
  };
  const std::vector<Case> cases{
      {"no batch", board.rename_clk({}), std::string(kNoSelectedEdits)},
      {"no decision", {board.project, {}, {{"Main.SchDoc", {label}}}}, "Refactor requires explicit canonical net decisions"},
      {"empty batch", board.rename_clk({{"Main.SchDoc", {}}}), std::string(kBatchNotLoadedSchematic)},
      {"project file", board.rename_clk({{"Board.PrjPcb", {label}}}), std::string(kBatchNotLoadedSchematic)},
      {"twice", board.rename_clk({{"Main.SchDoc", {label}}, {"./Main.SchDoc", {label}}}), std::string(kDuplicateBatch)},
      {"stale value", board.rename_clk({{"Main.SchDoc", {board.clk_label("CLK_A", "CLOCK")}}}),
       "Expected old source value does not match"},
      {"owner", board.rename_clk({{"Main.SchDoc", {{"net_label", "LCLK", "CU1", "Text", "CLK", "CLK_A"}}}}),
       "Source owner UID does not match"},
      {"undecided net", board.rename_clk({{"Main.SchDoc", {label, {"net_label", "LDATA", "", "Text", "DATA", "DATA_A"}}}}),
       std::string(kUnselectedImpacts)},
      // The decided name is not what the edit gives the net: the recompile disagrees.
      {"wrong prediction", {board.project, {{board.clk, "CLK", "CLK_B"}}, {{"Main.SchDoc", {label}}}},
       std::string(kPartitionsChanged)},
  };
  for (const Case& c : cases) {
    auto plan = plan_design_edits(c.request);
    ASSERT_FALSE(plan.has_value()) << c.what;
    EXPECT_EQ(plan.error().message(), c.failure) << c.what;
  }
  // A batch naming a file that is not there fails on its resolution.
  auto missing = plan_design_edits(board.rename_clk({{"Gone.SchDoc", {label}}}));
  // Only the start of the message is compared, leaving the cause after the colon open.
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().message().starts_with("Cannot resolve project source Gone.SchDoc: ")) << missing.error().message();
}

// Damages copies of a sound compile one way at a time, first for the qualification and then for
// the comparison of partitions.
TEST(CompilationQualification, UnlinkedPortsAndErrorsRefuseAndPartitionsCompareWhole) {
  FlatBoard board;
  // A second compile takes the added diagnostics and gaps, so board.compiled stays unaltered for
  // the partition checks below.
  design::prepared_design::PreparedDesign compiled = testing::compile_written(board.project);
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Warning, "sheet_entry_not_linked_to_port", "m", {}});
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Error, "b_code", "m", {}});
  compiled.compiled_design.diagnostics.push_back({design::DiagnosticSeverity::Error, "b_code", "n", {}});
  auto refused = qualify_compilation_for_refactor(compiled);
  // The repeated b_code is named once, and it stands before the warning although that was added
  // first. The warning's code is listed among the reasons too.
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(),
            "Schematic compilation is not qualified for refactoring: b_code, sheet_entry_not_linked_to_port");
  // With the diagnostics gone, the gaps are the only reason left to refuse.
  compiled.compiled_design.diagnostics.clear();
  compiled.source_trace.gap_texts = {"gap one", "gap two"};
  EXPECT_EQ(qualify_compilation_for_refactor(compiled).error().message(),
            "Incomplete refactor source/identity coverage: gap one; gap two");

  // The unchanged map must pass first; otherwise the two refusals after it would prove nothing
  // about the changes made.
  const std::vector<CompiledNetRow> rows = compiled_net_rows(board.compiled);
  const NetPartitionMap same = collect_net_partitions(rows);
  EXPECT_TRUE(verify_net_partitions_unchanged(board.compiled, same).has_value());
  NetPartitionMap renamed = same;
  renamed.at(board.clk).resolved_name = "OTHER";
  EXPECT_EQ(verify_net_partitions_unchanged(board.compiled, renamed).error().message(), kPartitionsChanged);
  // Starts again from the unchanged map, so the names all agree and only the terminals differ.
  // DATA gains a terminal that CLK also keeps, which shows that membership is compared as well as
  // names.
  NetPartitionMap moved = same;
  moved.at(board.data).terminals.push_back(moved.at(board.clk).terminals.front());
  EXPECT_EQ(verify_net_partitions_unchanged(board.compiled, moved).error().message(), kPartitionsChanged);
}

}  // namespace
}  // namespace norvex::cli::refactor
