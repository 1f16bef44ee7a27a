#include "refactor/executor/design_decisions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/executor/design_proposal.hpp"
#include "refactor/executor/executor_test_support.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/review_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
namespace rd = review_documents;
namespace cv = design::internal::compiled_view;

// Two parts wired pin to pin at height y with no label, their records from owner index `at`.
std::vector<std::string> unnamed_pair(int at, int y, const std::string& a, const std::string& b) {
  const std::string wy = std::to_string(y);
  const auto own = [](int i) { return "|OwnerIndex=" + std::to_string(i); };
  return {"|RECORD=27|OwnerIndex=0|LocationCount=2|X1=130|Y1=" + wy + "|X2=300|Y2=" + wy + "|UniqueID=W" + a,
          "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=C" + a + "|Location.X=300|Location.Y=" + wy,
          "|RECORD=34" + own(at + 1) + "|Name=Designator|Text=" + a,
          "|RECORD=2" + own(at + 1) + "|OwnerPartId=1|Designator=1|Name=A|Location.X=300|Location.Y=" + wy + "|UniqueID=P" + a,
          "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=C" + b + "|Location.X=130|Location.Y=" + wy,
          "|RECORD=34" + own(at + 4) + "|Name=Designator|Text=" + b,
          "|RECORD=2" + own(at + 4) + "|OwnerPartId=1|Designator=1|Name=A|Location.X=130|Location.Y=" + wy + "|UniqueID=P" + b};
}

std::string outcome(const std::expected<DesignEditPlan, RefactorError>& plan) {
  return plan ? std::string() : plan.error().message();
}

// Refusals that follow from the sources or the proposal a user gives: each case differs from a
// plan that succeeds in the one thing named.
TEST(DesignDecisions, RefusalsReachedFromWrittenSourcesAndProposals) {
  std::vector<std::string> main = testing::flat_board_main_records();
  const auto unnamed = unnamed_pair(14, 500, "U5", "U6");
  main.insert(main.end(), unnamed.begin(), unnamed.end());
  {
    testing::ReviewedBoard board(main, {"CLK", ""});
    auto nets = testing::rename_every_net(board.review, "_R");
    ASSERT_EQ(nets.size(), 2u);
    const auto fields = testing::rename_every_field(board.review, "_R");
    auto keep = nets;
    keep.pop_back();
    EXPECT_EQ(outcome(plan_design_proposal(board.project.native(), board.write(keep, fields, "named").native())), "");
    // The net no label names is auto-named, so its decision is taken as a rename of that name;
    // no authored field carries it, and the recompile refuses the name it keeps.
    nets[1].new_name = "NEW";
    EXPECT_EQ(outcome(plan_design_proposal(board.project.native(), board.write(nets, fields, "unnamed").native())),
              "Refactor changes resolved names or fixed-terminal partitions");
  }
  {
    // A net named by two labels sharing one UniqueID: which object carries the name is
    // ambiguous, a gap in its naming that the review shows.
    std::vector<std::string> gap = testing::flat_board_main_records();
    const auto pair = unnamed_pair(14, 700, "U7", "U8");
    gap.insert(gap.end(), pair.begin(), pair.end());
    gap.push_back("|RECORD=25|OwnerIndex=0|Text=GAP|Location.X=200|Location.Y=700|UniqueID=LGAP");
    gap.push_back("|RECORD=25|OwnerIndex=0|Text=GAP|Location.X=250|Location.Y=700|UniqueID=LGAP");
    testing::ReviewedBoard board(gap, {"CLK", "GAP"});
    const fs::path proposal =
        board.write(testing::rename_every_net(board.review, "_R"), testing::rename_every_field(board.review, "_R"), "gap");
    EXPECT_EQ(outcome(plan_design_proposal(board.project.native(), proposal.native())), kIncompleteNaming);
  }
  {
    // A project option the compile context records, changed after the review.
    testing::ReviewedBoard board(testing::flat_board_main_records(), {"CLK"});
    const fs::path proposal =
        board.write(testing::rename_every_net(board.review, "_R"), testing::rename_every_field(board.review, "_R"), "options");
    testing::write_board_project(board.project, {"Main.SchDoc", "Power.SchDoc"}, "1\r\nPushECOToAnnotationFile=1");
    EXPECT_EQ(outcome(plan_design_proposal(board.project.native(), proposal.native())), kContextChanged);
  }
  {
    // A part joined to the reviewed net after the review: its name and authored fields stay,
    // but a net's key is made of its terminals, so the reviewed net is no longer there. The
    // query's own error ends the proposal; the decisions' comparison of terminals under one key
    // (below, on hand-built views) is never reached from the sources.
    testing::ReviewedBoard board(testing::flat_board_main_records(), {"CLK"});
    const fs::path proposal =
        board.write(testing::rename_every_net(board.review, "_R"), testing::rename_every_field(board.review, "_R"), "parts");
    std::vector<std::string> joined = testing::flat_board_main_records();
    joined.push_back("|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=CU9|Location.X=130|Location.Y=100");
    joined.push_back("|RECORD=34|OwnerIndex=14|Name=Designator|Text=U9");
    joined.push_back("|RECORD=2|OwnerIndex=14|OwnerPartId=1|Designator=1|Name=A|Location.X=130|Location.Y=100|UniqueID=PU9");
    testing::write_board_sheet(board.root / "Board" / "Main.SchDoc", "MAINDOCID", joined);
    EXPECT_EQ(outcome(plan_design_proposal(board.project.native(), proposal.native())), "net unavailable in definition scope");
  }
}

// Refusals that no proposal can reach on this road, because a check before them refuses
// the same difference first: each is shown on the proposal as read, changed in memory.
TEST(DesignDecisions, RefusalsBehindEarlierChecksHoldOnTheirOwn) {
  testing::ReviewedBoard board(testing::flat_board_main_records(), {"CLK", "DATA"});
  testing::write_board_project(board.root / "Board" / "Other.PrjPcb", {"Main.SchDoc"}, "1");
  const std::string other = (board.root / "Board" / "Other.PrjPcb").string();
  const auto nets = testing::rename_every_net(board.review, "_R");
  const auto fields = testing::rename_every_field(board.review, "_R");
  ASSERT_EQ(fields.size(), 2u);
  const auto every_row = [](CheckedRenameProposal& p, const std::function<void(cv::FieldExplanation&)>& change) {
    for (cv::NetExplanation& e : p.review.explanations) {
      for (cv::FieldExplanation& f : e.fields) change(f);
    }
  };
  struct Case {
    const char* what;
    std::function<void(CheckedRenameProposal&)> change;
    std::string failure;
    std::function<void(design::internal::compilation::ValidatedCompiledView&)> also_fresh = nullptr;
  };
  const std::string clk = testing::ReviewedBoard::key_of(board.fresh(), "CLK");
  // The same change made to the reviewed view and to the fresh one, so that the two agree.
  const auto net_named = [&](design::internal::compilation::ValidatedCompiledView& view) -> design::internal::json_output::StructuralNet& {
    for (auto& net : view.view.definitions.front().nets) {
      if (net.id == clk) return net;
    }
    ADD_FAILURE() << "no net CLK in the view";
    return view.view.definitions.front().nets.front();
  };
  const auto unnamed = [&](design::internal::compilation::ValidatedCompiledView& view) { net_named(view).name.reset(); };
  const auto with_gap = [&](design::internal::compilation::ValidatedCompiledView& view) {
    std::get<design::internal::json_output::DesignSource>(*view.view.definitions.front().source)
        .schematic_graph.naming_gaps.push_back({clk, std::nullopt, "source field unavailable"});
  };
  const auto twin_row = [](CheckedRenameProposal& p, std::string_view suffix) {
    cv::FieldExplanation twin = p.review.explanations.front().fields.front();
    const fs::path document(twin.key.source_key.document_path.text());
    twin.key.source_key.document_path = (document.parent_path() / "." / document.filename()).string();
    p.review.explanations.front().fields.push_back(twin);
    p.field_decisions.push_back({twin.key, rd::FieldDecisionAction::Rename, twin.raw_value + std::string(suffix)});
  };
  const std::vector<Case> cases{
      {"as reviewed", [](CheckedRenameProposal&) {}, ""},
      {"a net the view leaves nameless", [&](CheckedRenameProposal& p) { unnamed(p.review.view); },
       std::string(kNamelessPartition), unnamed},
      {"a net with a naming gap", [&](CheckedRenameProposal& p) { with_gap(p.review.view); }, std::string(kIncompleteNaming),
       with_gap},
      {"names differing between review and now", [&](CheckedRenameProposal& p) { unnamed(p.review.view); },
       std::string(kNetChangedSinceReview)},
      {"field of another project", [&](CheckedRenameProposal& p) { every_row(p, [&](auto& f) { f.project_path = other; }); },
       std::string(kOtherProject)},
      {"impact in another project",
       [&](CheckedRenameProposal& p) {
         every_row(p, [&](auto& f) {
           for (auto& impact : f.impacts) impact.project_path = other;
         });
       },
       std::string(kSharedImpacts)},
      {"one authored field reviewed under two spellings, decided apart",
       [&](CheckedRenameProposal& p) { twin_row(p, "_OTHER"); }, std::string(kConflictingDecisions)},
      {"the same two spellings decided alike", [&](CheckedRenameProposal& p) { twin_row(p, "_R"); }, ""},
  };
  for (const Case& c : cases) {
    CheckedRenameProposal proposal = board.read(nets, fields);
    c.change(proposal);
    design::internal::prepared_design::PreparedDesign now = board.fresh();
    if (c.also_fresh) c.also_fresh(now.compiled_view);
    auto request = check_design_decisions(board.project, proposal, now);
    EXPECT_EQ(request ? std::string() : request.error().message(), c.failure) << c.what;
  }
  // Through the whole road, the consistency check meets each of these changes first.
  CheckedRenameProposal moved = board.read(nets, fields);
  every_row(moved, [&](auto& f) { f.project_path = other; });
  auto consistent = check_design_review_unchanged(moved, board.fresh().compiled_view);
  ASSERT_FALSE(consistent.has_value());
  EXPECT_EQ(consistent.error().message(), kRelationshipsChanged);
}

}  // namespace
}  // namespace norvex::refactor
