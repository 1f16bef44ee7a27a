#include "refactor/executor/design_apply.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "platform/files.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/design_proposal.hpp"
#include "refactor/executor/executor_test_support.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/review_test_support.hpp"
#include "refactor/source/preflight_recheck.hpp"
#include "refactor/source/staging_root.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::write_test_file;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The flat board under root/Board with a sibling library ../lib/x.PcbLib, and the plan renaming
// its label CLK with its net.
struct PlannedBoard {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::ScopedTempDir elsewhere;
  fs::path root = fs::canonical(dir.path());
  fs::path project = testing::write_flat_board(root / "Board");
  fs::path out = fs::canonical(elsewhere.path()) / "out";
  DesignEditPlan plan;

  PlannedBoard() {
    write_test_file(root / "lib" / "x.PcbLib", "library bytes");
    testing::write_board_project(project, {"Main.SchDoc", "Power.SchDoc", "..\\lib\\x.PcbLib"}, "1");
    const auto compiled = testing::compile_written(project);
    const std::string clk = testing::net_key_named(compiled, "CLK");
    auto planned = plan_design_edits(
        {project, {{clk, "CLK", "CLK_A"}}, {{"Main.SchDoc", {{"net_label", "LCLK", "", "Text", "CLK", "CLK_A"}}}}});
    EXPECT_TRUE(planned.has_value()) << planned.error().message();
    plan = std::move(*planned);
  }
  ~PlannedBoard() { set_apply_hook(nullptr); }
};

// What a hook saw or did, for the hooks below (they take no state of their own).
struct HookState {
  fs::path source;     // a sheet of the project
  fs::path outside;    // a folder outside the output
  std::string marker;  // "UNVERIFIED.txt" as the candidate was written
};
HookState hook_state;

TEST(DesignApply, AVerifiedCandidateBesideItsSiblingLibraryAndNothingElse) {
  PlannedBoard board;
  EXPECT_EQ(find_common_staging_root(board.plan.admitted_project).value(), board.root);
  static std::vector<fs::path> synced;
  synced.clear();
  platform::set_directory_sync_observer([](const fs::path& path) { synced.push_back(path); });
  set_apply_hook([](ApplyPoint point, const fs::path& output) {
    if (point == ApplyPoint::CandidateWritten) hook_state.marker = slurp(output / "UNVERIFIED.txt");
  });
  auto applied = apply_design_refactor(board.plan, board.out.native());
  platform::set_directory_sync_observer(nullptr);
  ASSERT_TRUE(applied.has_value()) << applied.error().message();
  EXPECT_EQ(hook_state.marker, kUnverifiedText);
  EXPECT_EQ(hook_state.marker.size(), 60u);
  EXPECT_EQ(applied->candidate_project_path, board.out / "candidate" / "Board" / "Board.PrjPcb");
  EXPECT_EQ(applied->verified_marker_path, board.out / "VERIFIED.txt");
  EXPECT_EQ(applied->authored_edit_count, 1u);
  EXPECT_EQ(names_in(board.out), (std::vector<std::string>{"VERIFIED.txt", "candidate"}));
  EXPECT_EQ(slurp(board.out / "VERIFIED.txt"), kVerifiedText);
  EXPECT_EQ(slurp(board.out / "VERIFIED.txt").size(), 118u);
  EXPECT_EQ(names_in(board.out / "candidate"), (std::vector<std::string>{"Board", "lib"}));
  EXPECT_EQ(slurp(board.out / "candidate" / "lib" / "x.PcbLib"), "library bytes");
  EXPECT_EQ(slurp(board.out / "candidate" / "Board" / "Power.SchDoc"), slurp(board.root / "Board" / "Power.SchDoc"));
  EXPECT_NE(slurp(board.out / "candidate" / "Board" / "Main.SchDoc"), slurp(board.root / "Board" / "Main.SchDoc"));
  // The candidate folders were flushed before the marker was renamed, the output folder after.
  for (const fs::path& folder : {board.out / "candidate" / "Board", board.out / "candidate" / "lib", board.out / "candidate"}) {
    EXPECT_NE(std::find(synced.begin(), synced.end(), folder), synced.end()) << folder;
  }
  ASSERT_FALSE(synced.empty());
  EXPECT_EQ(synced.back(), board.out);
  EXPECT_TRUE(check_sources_unchanged_since_preflight(board.plan.admitted_project).has_value());
}

TEST(DesignApply, FailuresAfterTheMarkerLeaveTheFolderAsItStands) {
  {
    // A sheet of the sources edited once the candidate is written: every other check passes,
    // the last recheck refuses, and the complete candidate stays unverified.
    PlannedBoard board;
    hook_state.source = board.root / "Board" / "Power.SchDoc";
    set_apply_hook([](ApplyPoint point, const fs::path&) {
      if (point == ApplyPoint::CandidateWritten) std::ofstream(hook_state.source, std::ios::app) << "x";
    });
    auto applied = apply_design_refactor(board.plan, board.out.native());
    ASSERT_FALSE(applied.has_value());
    EXPECT_EQ(applied.error().message(),
              "Source changed since preflight: Power.SchDoc; isolated output remains unverified: " + board.out.string());
    EXPECT_EQ(names_in(board.out), (std::vector<std::string>{"UNVERIFIED.txt", "candidate"}));
    EXPECT_EQ(names_in(board.out / "candidate" / "Board"),
              (std::vector<std::string>{"Board.PrjPcb", "Main.SchDoc", "Power.SchDoc"}));
    EXPECT_EQ(slurp(board.out / "candidate" / "lib" / "x.PcbLib"), "library bytes");
  }
  {
    // The rename of the pending marker fails: it stays, complete, and no marker says otherwise.
    PlannedBoard board;
    set_apply_hook([](ApplyPoint point, const fs::path& output) {
      if (point == ApplyPoint::BeforeVerifiedRename) fs::create_directories(output / "VERIFIED.txt" / "taken");
    });
    auto applied = apply_design_refactor(board.plan, board.out.native());
    ASSERT_FALSE(applied.has_value());
    EXPECT_TRUE(applied.error().message().ends_with("; isolated output remains unverified: " + board.out.string()));
    EXPECT_EQ(slurp(board.out / "verification.pending"), kVerifiedText);
    EXPECT_FALSE(fs::exists(board.out / "UNVERIFIED.txt"));
    EXPECT_TRUE(fs::is_directory(board.out / "VERIFIED.txt"));
  }
  {
    // A link swapped into the new folder is never followed: nothing is written outside it.
    PlannedBoard board;
    hook_state.outside = board.root / "theirs";
    fs::create_directories(hook_state.outside);
    set_apply_hook([](ApplyPoint point, const fs::path& output) {
      if (point == ApplyPoint::OutputCreated) fs::create_directory_symlink(hook_state.outside, output / "candidate");
    });
    auto applied = apply_design_refactor(board.plan, board.out.native());
    ASSERT_FALSE(applied.has_value());
    EXPECT_TRUE(applied.error().message().ends_with("; isolated output remains unverified: " + board.out.string()));
    EXPECT_TRUE(fs::is_empty(hook_state.outside));
    EXPECT_EQ(slurp(board.out / "UNVERIFIED.txt"), kUnverifiedText);
  }
}

TEST(DesignApply, TheOutputMustBeAFreshFolderOutsideTheStagingRoot) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  fs::create_directories(root / "src" / "sub");
  fs::create_directories(root / "away");
  write_test_file(root / "file.txt", "x");
  fs::create_directory_symlink(root / "src", root / "alias");
  const std::string fresh(kOutputNotFresh);
  struct Case {
    std::string output;
    std::string result;  // the folder to use, or the refusal
  };
  const std::vector<Case> cases{
      {(root / "away" / "new").string(), (root / "away" / "new").string()},
      {(root / "away" / "a" / "b" / "new").string(), (root / "away" / "a" / "b" / "new").string()},
      {(root / "away" / "x" / ".." / "result").string(), (root / "away" / "result").string()},
      {(root / "away").string(), fresh},
      {(root / "file.txt").string(), fresh},
      {(root / "src" / "new").string(), fresh},
      {(root / "src" / "sub" / "deeper" / "new").string(), fresh},
      {(root / "away" / ".." / "src" / "new").string(), fresh},
      {(root / "alias" / "new").string(), fresh},
      {(root / "srcx").string(), (root / "srcx").string()},  // a sibling that only begins alike
  };
  for (const Case& c : cases) {
    auto checked = check_fresh_output_directory(c.output, root / "src");
    EXPECT_EQ(checked ? checked->string() : checked.error().message(), c.result) << c.output;
  }
  // A relative output is taken against the current folder.
  const fs::path previous = fs::current_path();
  fs::current_path(root / "away");
  auto relative = check_fresh_output_directory("out/../result", root / "src");
  fs::current_path(previous);
  ASSERT_TRUE(relative.has_value());
  EXPECT_EQ(*relative, root / "away" / "result");
}

// A written hierarchy whose child sheet is placed twice: a field edit of the top sheet's label
// plans, applies and verifies, by field map or by proposal; the child's own label cannot be
// renamed alone for one placement.
TEST(DesignApply, AChildPlacedTwiceTakesEditsOfItsTopSheetOnly) {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::ScopedTempDir elsewhere;
  const fs::path root = fs::canonical(dir.path());
  const fs::path project = testing::write_twice_placed_child(root / "Board");
  const auto compiled = testing::compile_written(project);
  std::string rows;
  for (const auto& row : compiled.source_trace.net_rows) rows += row.net_ref + "=" + row.name + "; ";
  ASSERT_TRUE(qualify_compilation_for_refactor(compiled).has_value())
      << qualify_compilation_for_refactor(compiled).error().message() << "\n" << rows;
  // The child's own label names one net per placement: renaming both to one new name would
  // make a shared name that no review scoped.
  std::vector<NetNameDecision> child_decisions;
  for (const auto& field : compiled.source_trace.carrier_fields) {
    if (field.unique_id != "LDATA") continue;
    for (const auto& context : field.contexts) child_decisions.push_back({context.net_ref, "DATA", "DATA_A"});
  }
  ASSERT_EQ(child_decisions.size(), 2u) << rows;
  auto child = plan_design_edits(
      {project, child_decisions, {{"Child.SchDoc", {{"net_label", "LDATA", "", "Text", "DATA", "DATA_A"}}}}});
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error().message(), "Rename introduces duplicate resolved names requiring scoped review");

  const std::string top_net = testing::net_key_named(compiled, "TOPNET");
  ASSERT_FALSE(top_net.empty()) << rows;
  auto plan = plan_design_edits(
      {project, {{top_net, "TOPNET", "TOPNET_A"}}, {{"Top.SchDoc", {{"net_label", "LTOP", "", "Text", "TOPNET", "TOPNET_A"}}}}});
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  const fs::path out = fs::canonical(elsewhere.path()) / "out";
  auto applied = apply_design_refactor(*plan, out.native());
  ASSERT_TRUE(applied.has_value()) << applied.error().message();
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"VERIFIED.txt", "candidate"}));

  // A board design's view is one definition whatever it places, so a proposal is judged by its
  // decisions: the top label's rename is planned; a rename of one placement's net of the twice
  // placed child is refused, as the child's label names the other placement's net too.
  const auto prepared = design::internal::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  ASSERT_EQ(prepared->compiled_view.view.definitions.size(), 1u);
  const auto propose = [&](const std::string& net, const fs::path& folder) {
    fs::create_directories(folder);
    const std::vector<design::internal::json_output::NetOccurrence> chosen{{{}, net}};
    auto review = testing::generate_review(prepared->compiled_view, chosen);
    EXPECT_TRUE(review.has_value()) << review.error().message();
    const auto files = testing::write_review_files(folder, *review, testing::rename_every_net(*review, "_R"),
                                                   testing::rename_every_field(*review, "_R"));
    return plan_design_proposal(project.native(), files.proposal.native());
  };
  auto top_proposal = propose(top_net, root / "top");
  ASSERT_TRUE(top_proposal.has_value()) << top_proposal.error().message();
  EXPECT_EQ(count_selected_field_edits(*top_proposal), 1u);
  auto child_proposal = propose(child_decisions.front().net_id, root / "child");
  ASSERT_FALSE(child_proposal.has_value());
  EXPECT_EQ(child_proposal.error().message(), "Every renamed field impact requires an explicit net decision");
}

}  // namespace
}  // namespace norvex::refactor
