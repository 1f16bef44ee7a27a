/*
 * Runs the whole road from files on disk to plan or refusal. The fixture writes a flat board into
 * a temporary folder and generates a review from a real compile of it; a test then writes that
 * review with a set of decisions and passes plan_design_proposal the two paths. One test expects a
 * plan, the others alter one decision, the project path or a source sheet and compare the exact
 * refusal text. The review is taken once, in the constructor, so later edits to the sheets make it
 * stale.
 */
#include "refactor/executor/design_proposal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/source_field_edits.hpp"
#include "refactor/executor/design_decisions.hpp"
#include "refactor/executor/executor_test_support.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/review_test_support.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_writer.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
namespace rd = review_documents;

// The flat board reviewed on its nets CLK and DATA, each named by its one label.
struct ReviewedBoard {
  // Members are initialised in this order and each path needs the one before it, so the order must
  // stay. The folder, declared first, is also removed last.
  norvex::testing::ScopedTempDir dir;
  // Made canonical because recorded paths are compared in canonical form, and a temporary folder
  // may be reached through a symbolic link.
  fs::path root = fs::canonical(dir.path());
  fs::path project = testing::write_flat_board(root / "Board");
  testing::GeneratedReview review;

  ReviewedBoard() {
    auto prepared = design::internal::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
    EXPECT_TRUE(prepared.has_value()) << prepared.error().message();
    // The empty first member is the instance path: on a flat board a net is not nested, and a
    // nested occurrence is refused.
    const std::vector<design::internal::json_output::NetOccurrence> nets{{{}, testing::net_key_named(*prepared, "CLK")},
                                                               {{}, testing::net_key_named(*prepared, "DATA")}};
    auto generated = testing::generate_review(prepared->compiled_view, nets);
    EXPECT_TRUE(generated.has_value()) << generated.error().message();
    review = std::move(*generated);
  }
  // Writes the stored review with the given decisions into `folder` and plans against the original
  // project path, so a moved project cannot be tested through it.
  std::expected<DesignEditPlan, RefactorError> propose(const std::vector<rd::NetDecision>& nets,
                                                       const std::vector<rd::FieldDecision>& fields,
                                                       const std::string& folder = "review") const {
    fs::create_directories(root / folder);
    const auto files = testing::write_review_files(root / folder, review, nets, fields);
    return plan_design_proposal(project.native(), files.proposal.native());
  }
};

TEST(DesignProposal, RenamesEveryReviewedNetAndField) {
  ReviewedBoard board;
  // Nets and labels get the same suffix, so the name decided for a net agrees with the text its
  // label will carry.
  auto plan = board.propose(testing::rename_every_net(board.review, "_R"), testing::rename_every_field(board.review, "_R"));
  ASSERT_TRUE(plan.has_value()) << plan.error().message();
  // One edit for the label of CLK and one for that of DATA. Both labels are on Main.SchDoc, hence
  // a single document below, keyed by its path relative to the project; Power.SchDoc is untouched.
  EXPECT_EQ(count_selected_field_edits(*plan), 2u);
  ASSERT_EQ(plan->document_edits.size(), 1u);
  EXPECT_EQ(plan->document_edits.begin()->first, fs::path("Main.SchDoc"));
}

TEST(DesignProposal, EachDecisionRefusalComesFromItsStep) {
  ReviewedBoard board;
  const auto nets = testing::rename_every_net(board.review, "_R");
  const auto fields = testing::rename_every_field(board.review, "_R");
  // The cases index n[1] and f[1], so both lists must hold two entries before any case runs.
  ASSERT_EQ(nets.size(), 2u);
  ASSERT_EQ(fields.size(), 2u);
  struct Case {
    const char* what;
    std::function<void(std::vector<rd::NetDecision>&, std::vector<rd::FieldDecision>&)> change;
    std::string failure;
  };
  // Each case spoils one thing in decisions that otherwise plan successfully. Dropping the last
  // net while its label is still renamed leaves an impact without a decision. In the last case the
  // decisions are complete, but the net's name no longer agrees with its renamed label.
  const std::vector<Case> cases{
      {"unreviewed net", [](auto& n, auto&) { n[0].target.net_ref = "elsewhere"; }, std::string(kNetDecisionOutside)},
      {"net twice", [](auto& n, auto&) { n[1] = n[0]; }, std::string(kNetDecisionOutside)},
      {"net undecided", [](auto& n, auto&) { n[0].new_name.reset(); }, std::string(kNetUndecided)},
      {"empty net name", [](auto& n, auto&) { n[0].new_name = ""; }, std::string(kEmptyNetName)},
      {"field twice", [](auto&, auto& f) { f[1] = f[0]; }, std::string(kDuplicateFieldDecision)},
      {"field missing", [](auto&, auto& f) { f.pop_back(); }, std::string(kUndecidedField)},
      {"field unreviewed", [](auto&, auto& f) { f[0].key.definition_ref += "x"; }, std::string(kNotReviewedContributor)},
      {"all retained",
       [](auto&, auto& f) {
         for (auto& d : f) {
           d.action = rd::FieldDecisionAction::Retain;
           // A retained field carries no new value, so the old one is cleared along with the
           // action.
           d.new_value.reset();
         }
       },
       std::string(kNoRename)},
      {"renamed field, net kept", [](auto& n, auto&) { n.pop_back(); }, std::string(kImpactWithoutDecision)},
      {"wrong net name", [](auto& n, auto&) { *n[0].new_name += "X"; }, "Refactor changes resolved names or fixed-terminal partitions"},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so one change cannot leak into the next.
    auto n = nets;
    auto f = fields;
    c.change(n, f);
    auto plan = board.propose(n, f);
    ASSERT_FALSE(plan.has_value()) << c.what;
    // The whole message is compared, so a refusal raised by some other step fails the case.
    EXPECT_EQ(plan.error().message(), c.failure) << c.what;
  }
}

// The review must still describe the sources and belong to this very project file.
TEST(DesignProposal, AChangedSourceOrARelocatedProjectIsRefused) {
  ReviewedBoard board;
  const auto nets = testing::rename_every_net(board.review, "_R");
  const auto fields = testing::rename_every_field(board.review, "_R");
  // A copy of the project elsewhere: the review names the original's file.
  fs::copy(board.root / "Board", board.root / "Copy", fs::copy_options::recursive);
  fs::create_directories(board.root / "review");
  const auto files = testing::write_review_files(board.root / "review", board.review, nets, fields);
  // The copy holds the same sheets as the original, so the project path is the only difference
  // that can cause this refusal.
  auto relocated = plan_design_proposal((board.root / "Copy" / "Board.PrjPcb").native(), files.proposal.native());
  ASSERT_FALSE(relocated.has_value());
  EXPECT_EQ(relocated.error().message(), kRelocatedProposal);
  // The label of DATA renamed in the sources since the review.
  auto sheet = sch::schdoc::open_schdoc(board.root / "Board" / "Main.SchDoc");
  ASSERT_TRUE(sheet.has_value());
  ASSERT_TRUE(apply_schematic_object_edits(*sheet, {{"net_label", "LDATA", "", "Text", "DATA", "DATA2"}})
                  .has_value());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*sheet, board.root / "Board" / "Main.SchDoc").has_value());
  auto changed = board.propose(nets, fields, "again");
  ASSERT_FALSE(changed.has_value());
  // The comparison of nets runs before that of field values, so the stale label is reported as a
  // changed relationship and not as a changed value.
  EXPECT_EQ(changed.error().message(), kRelationshipsChanged);
}

}  // namespace
}  // namespace norvex::refactor
