/*
 * Checks what the System planner accepts, what the resulting plan holds and which refusal it gives
 * when several could apply. Most tests share one admitted and prepared System, built once and only
 * read, and differ in the requests they pass to plan_system_edits. The last test builds its own
 * boards and enters through plan_system_field_map, so that it covers admission and preparation as
 * well. Net keys are looked up in a compile each time, because requests name nets by key and not
 * by their visible name.
 */
#include "refactor/system/system_edit_plan.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/executor_test_support.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace fs = std::filesystem;

// The clean System admitted and prepared once; each case plans its own requests against it.
class SystemEditPlanning : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. A failed assertion returns early and leaves the later
  // pointers null, which the deletes at the end accept.
  static void SetUpTestSuite() {
    folder_ = new norvex::testing::ScopedTempDir();
    system_ = new testing::CleanSystem(testing::write_clean_system(folder_->path() / "src"));
    // Lies inside the System's folder without being declared by its project, which makes it a real
    // board that requests may not select.
    multiboard::system::testing::write_small_board(system_->root / "Loose", "Loose", {"GND"});
    auto admitted = admit_system_project(system_->prjmbd);
    ASSERT_TRUE(admitted) << admitted.error().message();
    admitted_ = new AdmittedSystem(std::move(*admitted));
    auto prepared = prepare_system_refactor_context(*admitted_);
    ASSERT_TRUE(prepared) << prepared.error().message();
    prepared_ = new multiboard::project::PreparedSystem(std::move(*prepared));
  }
  // Releases in reverse order of creation, so the folder with the files goes last.
  static void TearDownTestSuite() {
    delete prepared_;
    delete admitted_;
    delete system_;
    delete folder_;
  }
  // Built from the System's root so that it matches the keys of child_projects, which decision()
  // reads with at().
  static fs::path board(const char* name) { return system_->root / "Boards" / (std::string(name) + ".PrjPcb"); }
  // The decision keeping (or renaming) the child's net of that name.
  static NetNameDecision decision(const char* project, std::string_view name, std::string decided) {
    // Compiled from the admitted files, not from the prepared System, so the key belongs to the
    // child taken by itself.
    auto compiled = compile_admitted_design(admitted_->child_projects.at(board(project)));
    EXPECT_TRUE(compiled);
    for (const CompiledNetRow& row : compiled_net_rows(*compiled)) {
      if (row.resolved_name == name) return {std::string(row.net_key), std::string(name), std::move(decided)};
    }
    ADD_FAILURE() << "no net " << name << " in " << project;
    return {};
  }
  // The request for Power and the one for Sensor carry the same edit and differ in board and net
  // key, so together they form one shared edit with both boards' nets decided.
  static ProjectEditRequest shared_rename(const char* project, std::string document = "Shared.SchDoc") {
    return {board(project),
            {decision(project, "SHARED_SIG", "SHARED_NEW")},
            {{document, {{"net_label", "SHRLABL1", "", "Text", "SHARED_SIG", "SHARED_NEW"}}}}};
  }
  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline testing::CleanSystem* system_ = nullptr;
  static inline AdmittedSystem* admitted_ = nullptr;
  static inline multiboard::project::PreparedSystem* prepared_ = nullptr;
};

TEST_F(SystemEditPlanning, AnEditOfTheSharedSheetReachesBothBoardsOnce) {
  auto plan = plan_system_edits(*admitted_, *prepared_, {shared_rename("Power"), shared_rename("Sensor")});
  ASSERT_TRUE(plan) << plan.error().message();
  // One edit leads to two child plans but to one edited document and one set of facts, since both
  // plans arrive at the same absolute path.
  EXPECT_EQ(plan->authored_edit_count, 1u);
  ASSERT_EQ(plan->child_edit_plans.size(), 2u);
  ASSERT_EQ(plan->edited_documents.size(), 1u);
  EXPECT_EQ(plan->edited_documents.begin()->first, system_->root / "Boards" / "Shared.SchDoc");
  EXPECT_EQ(plan->predicted_facts.size(), 1u);
  EXPECT_EQ(plan->expected_partitions.size(), 2u);
  // Both boards hold the edited sheet, so no child is left to baseline.
  EXPECT_TRUE(plan->untouched_baselines.empty());
  // Membership covers one project more than the partitions do, as it counts declared projects and
  // not only the children that are planned.
  EXPECT_EQ(plan->expected_membership.child_project_paths.size(), 3u);
}

TEST_F(SystemEditPlanning, RefusesRequestsWhoseEffectsAreNotAcknowledged) {
  // Keeps the edit and drops only the decision, so the records agree and the refusal must come
  // from the impact check.
  ProjectEditRequest without_decision = shared_rename("Sensor");
  without_decision.net_decisions.clear();
  ProjectEditRequest other_value = shared_rename("Sensor");
  other_value.batches[0].edits[0].new_value = "SHARED_OTHER";
  ProjectEditRequest respelt = shared_rename("Power");
  respelt.project_path = system_->root / "Boards" / "." / "Power.PrjPcb";
  ProjectEditRequest relative = shared_rename("Power");
  relative.project_path = fs::relative(board("Power"));  // from the working folder
  ASSERT_TRUE(relative.project_path.is_relative());
  // The second batch has no edits and still counts, because duplicates are judged by the resolved
  // document alone.
  ProjectEditRequest twice = shared_rename("Power");
  twice.batches.push_back({"./Shared.SchDoc", {}});
  // Both boards have to claim the same wrong old value to reach the stale check. With only one of
  // them wrong the two records disagree, and the conflict is reported first.
  ProjectEditRequest stale = shared_rename("Power");
  stale.batches[0].edits[0].old_value = "OLD";
  ProjectEditRequest stale_too = shared_rename("Sensor");
  stale_too.batches[0].edits[0].old_value = "OLD";
  // Has no decisions because decision() can look up only the System's declared children; the
  // refusal comes before decisions matter.
  ProjectEditRequest loose{system_->root / "Loose" / "Loose.PrjPcb", {}, {}};
  // The decision is valid and keeps the name, so the lack of an edit is the only ground for
  // refusal.
  ProjectEditRequest names_only{board("Sensor"), {decision("Sensor", "SENSE", "SENSE")}, {}};
  struct Case {
    const char* name;
    std::vector<ProjectEditRequest> requests;
    std::string_view message;
  } cases[] = {
      {"no edit at all", {names_only}, kNoSystemEdits},
      {"an undeclared board", {loose}, kUndeclaredChild},
      {"one board by two spellings", {shared_rename("Power"), respelt}, kDuplicateChildRequest},
      {"one board by a relative and an absolute path", {relative, shared_rename("Power")}, kDuplicateChildRequest},
      {"one document twice", {twice}, "Duplicate document edit batch"},
      {"two new values for one shared field", {shared_rename("Power"), other_value}, kConflictingSharedDecisions},
      {"a stale old value", {stale, stale_too}, kStaleSharedValue},
      // Told apart from the same edit of the other board before anything is explained.
      {"one stale old value", {stale, shared_rename("Sensor")}, kConflictingSharedDecisions},
      {"the other board's net undecided", {shared_rename("Power"), without_decision}, kUnacknowledgedImpact},
      {"the other board not requested", {shared_rename("Power")}, kUnacknowledgedImpact},
      // An edit outside the executable fields is not explained, yet still reaches every user.
      {"a shared sheet's user not requested",
       {{board("Power"), {}, {{"Shared.SchDoc", {{"wire", "SHRWIRE1", "", "Text", "", "x"}}}}}},
       kUntouchedUser},
  };
  // The requests are moved out of the case, so each case can be planned only once. The messages
  // are compared in full, which also pins the order of the checks where a request breaks more than
  // one rule.
  for (Case& c : cases) {
    const auto plan = plan_system_edits(*admitted_, *prepared_, std::move(c.requests));
    ASSERT_FALSE(plan) << c.name;
    EXPECT_EQ(plan.error().message(), c.message) << c.name;
  }
}

TEST_F(SystemEditPlanning, AChildWithoutEditsMayOnlyRestateItsNames) {
  const ProjectEditRequest power_only{board("Power"),
                                      {decision("Power", "VCC", "VCC_MAIN")},
                                      {{"Power.SchDoc", {{"power_port", "PowW0001", "", "Text", "VCC", "VCC_MAIN"}}}}};
  // Sensor does not use Power.SchDoc, so it counts as untouched although it has a request: it gets
  // a baseline, and its partitions are expected as they are now.
  auto restated = plan_system_edits(*admitted_, *prepared_,
                                    {power_only, {board("Sensor"), {decision("Sensor", "SENSE", "SENSE")}, {}}});
  ASSERT_TRUE(restated) << restated.error().message();
  EXPECT_EQ(restated->untouched_baselines.size(), 1u);
  EXPECT_TRUE(restated->untouched_baselines.contains(board("Sensor")));
  EXPECT_EQ(restated->expected_partitions.size(), 2u);

  // The same request but for the decided name. SENSE_2 would need an edit on Sensor, and there is
  // none.
  const auto renamed = plan_system_edits(*admitted_, *prepared_,
                                         {power_only, {board("Sensor"), {decision("Sensor", "SENSE", "SENSE_2")}, {}}});
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().message(), kChangedNetWithoutEdit);

  // The edited child's plan is refused first: its refusal is the one reported, whether the
  // child without edits restates its names or renames one.
  const ProjectEditRequest power_mismatched{board("Power"),
                                            {decision("Power", "VCC", "VCC_MAIN")},
                                            {{"Power.SchDoc", {{"power_port", "PowW0001", "", "Text", "VCC", "VCC_OTHER"}}}}};
  // The decision says VCC_MAIN while the edit writes VCC_OTHER, so Power's own plan must fail. Its
  // message is not pinned, only that it is not the one about a child without edits.
  const auto alone = plan_system_edits(*admitted_, *prepared_,
                                       {power_mismatched, {board("Sensor"), {decision("Sensor", "SENSE", "SENSE")}, {}}});
  ASSERT_FALSE(alone);
  EXPECT_NE(alone.error().message(), kChangedNetWithoutEdit);
  const auto both = plan_system_edits(*admitted_, *prepared_,
                                      {power_mismatched, {board("Sensor"), {decision("Sensor", "SENSE", "SENSE_2")}, {}}});
  ASSERT_FALSE(both);
  // Sensor's bad decision is found while the children are compiled, before Power is planned, yet
  // Power's refusal must be the one returned. Equal messages show that the earlier result was held
  // back.
  EXPECT_EQ(both.error().message(), alone.error().message());
}

}  // namespace
}  // namespace norvex::refactor::system

namespace norvex::refactor::system {
namespace {

// Boards placed by modules without connectors (as the benchmark's systems are): one board's
// label renamed, the others baselined untouched.
TEST(SystemOfBoards, OneBoardRenamedTheOthersBaselined) {
  norvex::testing::ScopedTempDir dir;
  // Made canonical so that the paths built from it match those of the admitted System even if the
  // temporary folder is reached through a link.
  const fs::path root = fs::canonical(dir.path());
  refactor::testing::write_flat_board(root / "Boards" / "Edited");
  multiboard::system::testing::write_small_board(root / "Boards" / "Small1", "Small1", {"GND", "VCC"});
  multiboard::system::testing::write_small_board(root / "Boards" / "Small2", "Small2", {"GND", "VCC"});
  const fs::path prjmbd = testing::write_board_system(root, {"Boards/Edited/Board.PrjPcb", "Boards/Small1/Small1.PrjPcb",
                                                             "Boards/Small2/Small2.PrjPcb"});
  const fs::path edited = root / "Boards" / "Edited" / "Board.PrjPcb";
  const std::string clk = testing::board_net_key(edited, "CLK");
  // An empty key would make the plan fail for a reason unrelated to this test, so the lookup is
  // checked by itself.
  ASSERT_FALSE(clk.empty());
  // The decision and the edit both turn CLK into CLOCK; the prediction from the edit has to agree
  // with the decided name.
  auto plan = plan_system_field_map(prjmbd, {{edited, {{clk, "CLK", "CLOCK"}}, {{"Main.SchDoc", {{"net_label", "LCLK", "", "Text", "CLK", "CLOCK"}}}}}});
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(plan->authored_edit_count, 1u);
  // Of the three boards one is edited, which leaves two to baseline. Small1 and Small2 have nets
  // of the same names but separate files and paths, so each has its own entry.
  EXPECT_EQ(plan->untouched_baselines.size(), 2u);
  EXPECT_EQ(plan->expected_membership.child_project_paths.size(), 3u);
}

}  // namespace
}  // namespace norvex::refactor::system
