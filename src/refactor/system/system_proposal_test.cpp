/*
 * Runs plan_system_proposal on proposals written to disk and checks either the finished plan or
 * the exact refusal message. The fixture builds one System and one review for the whole suite, and
 * the tests differ in the decisions they write beside that review, or in the project path they
 * pass. The shared objects are only read after set-up, so the tests do not depend on their order.
 */
#include "refactor/system/system_proposal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/executor/design_decisions.hpp"
#include "refactor/executor/design_proposal.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/review_test_support.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace fs = std::filesystem;
namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
namespace rd = review_documents;

// The clean System with the review of its shared net SHARED_SIG at every module (two place
// Power, one Sensor): the label of Shared.SchDoc is one field reached through both boards'
// definitions.
class SystemProposal : public ::testing::Test {
 protected:
  // Runs once for the suite. A failed ASSERT returns at once and leaves the later pointers null,
  // which the deletes in TearDownTestSuite accept.
  static void SetUpTestSuite() {
    folder_ = new norvex::testing::ScopedTempDir();
    system_ = new testing::CleanSystem(testing::write_clean_system(folder_->path() / "src"));
    auto admitted = admit_system_project(system_->prjmbd);
    ASSERT_TRUE(admitted) << admitted.error().message();
    auto prepared = prepare_system_refactor_context(*admitted);
    ASSERT_TRUE(prepared) << prepared.error().message();
    auto reviewed = testing::review_net_at_every_module(*system_, *prepared, "SHARED_SIG");
    ASSERT_EQ(reviewed.targets.size(), 3u);
    targets_ = new std::map<std::string, jo::NetOccurrence>(std::move(reviewed.targets));
    review_ = new refactor::testing::GeneratedReview(std::move(reviewed.review));
  }
  // Deletes in the reverse order of creation, with the temporary folder last because the System
  // was written inside it.
  static void TearDownTestSuite() {
    delete review_;
    delete targets_;
    delete system_;
    delete folder_;
  }
  // Passing std::nullopt gives an undecided net, which is not the same as an empty name. An
  // instance missing from targets_ makes at() throw.
  static rd::NetDecision decide(const char* instance, std::optional<std::string> name = "SHARED_NEW") {
    return {targets_->at(instance), std::move(name)};
  }
  // One decision per distinct reviewed field (one per board definition), renaming unless told.
  static std::vector<rd::FieldDecision> field_decisions(std::optional<std::size_t> retained = std::nullopt) {
    // The empty name is only a placeholder here: the loop replaces or clears each new_value.
    std::vector<rd::FieldDecision> decisions = refactor::testing::rename_every_field(*review_, "");
    for (std::size_t i = 0; i < decisions.size(); ++i) {
      decisions[i].new_value = "SHARED_NEW";
      // An empty optional equals no index, so without an argument every field is renamed.
      if (retained == i) {
        decisions[i].action = rd::FieldDecisionAction::Retain;
        decisions[i].new_value.reset();
      }
    }
    return decisions;
  }
  // Each name gets its own folder under reviews, so names must differ between calls to keep their
  // files apart. A null project means the fixture's own System.
  static std::expected<SystemEditPlan, RefactorError> plan(const std::string& name, const std::vector<rd::NetDecision>& nets,
                                                          const std::vector<rd::FieldDecision>& fields,
                                                          const fs::path* project = nullptr) {
    const fs::path at = folder_->path() / "reviews" / name;
    fs::create_directories(at);
    const auto files = refactor::testing::write_review_files(at, *review_, nets, fields);
    return plan_system_proposal((project ? *project : system_->prjmbd).native(), files.proposal.native());
  }
  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline testing::CleanSystem* system_ = nullptr;
  static inline std::map<std::string, jo::NetOccurrence>* targets_ = nullptr;
  static inline refactor::testing::GeneratedReview* review_ = nullptr;
};

TEST_F(SystemProposal, DecisionsOnBothPowerInstancesGiveOneDecisionAndTheSharedEditCountsOnce) {
  ASSERT_EQ(field_decisions().size(), 2u);  // the label through Power's and through Sensor's definition
  auto planned = plan("accepted", {decide("Power1"), decide("Power2"), decide("Sensor1")}, field_decisions());
  ASSERT_TRUE(planned) << planned.error().message();
  // Two field decisions lead to the same label in one shared document: both boards get a child
  // plan, but the edit and the document count once.
  EXPECT_EQ(planned->authored_edit_count, 1u);
  ASSERT_EQ(planned->child_edit_plans.size(), 2u);
  ASSERT_EQ(planned->edited_documents.size(), 1u);
  EXPECT_EQ(planned->edited_documents.begin()->first, system_->root / "Boards" / "Shared.SchDoc");
  EXPECT_NE(planned->edited_documents.begin()->second.find("SHARED_NEW"), std::string::npos);
}

TEST_F(SystemProposal, RefusesDecisionsTheReviewDoesNotCarry) {
  // Repeating the first path element gives an occurrence that is not among the reviewed targets,
  // although its net is unchanged.
  jo::NetOccurrence nested = targets_->at("Power1");
  nested.instance_path.push_back(nested.instance_path.front());
  // Cases that fail in the net pass stop before any field is looked at; one_instance passes it and
  // fails on the field's impact at Power2. The two retain cases keep field 1 and field 0, so the
  // conflict is met once with the rename first and once with the kept field first. With no
  // decisions at all, both loops do nothing and the count of decided fields, 0 against 2, gives
  // the refusal.
  const struct {
    const char* name;
    std::vector<rd::NetDecision> nets;
    std::vector<rd::FieldDecision> fields;
    std::string_view message;
  } cases[] = {
      {"conflicting", {decide("Power1"), decide("Power2", "SHARED_OTHER"), decide("Sensor1")}, field_decisions(), kConflictingRepeatedDecisions},
      {"one_instance", {decide("Power1"), decide("Sensor1")}, field_decisions(), kRepeatedImpactUndecided},
      {"twice", {decide("Power1"), decide("Power1"), decide("Power2"), decide("Sensor1")}, field_decisions(), kNetDecisionOutside},
      {"unreviewed", {{nested, "SHARED_NEW"}}, field_decisions(), kNetDecisionOutside},
      {"empty_name", {decide("Power1", ""), decide("Power2"), decide("Sensor1")}, field_decisions(), kNetDecisionUndecidedOrEmpty},
      {"undecided", {decide("Power1", std::nullopt), decide("Power2"), decide("Sensor1")}, field_decisions(), kNetDecisionUndecidedOrEmpty},
      {"retain_and_rename", {decide("Power1"), decide("Power2"), decide("Sensor1")}, field_decisions(1), kConflictingSharedDecisions},
      {"retain_first", {decide("Power1"), decide("Power2"), decide("Sensor1")}, field_decisions(0), kConflictingSharedDecisions},
      {"field_missing", {decide("Power1"), decide("Power2"), decide("Sensor1")}, {field_decisions()[0]}, kUndecidedField},
      {"no_decisions", {}, {}, kUndecidedField},
  };
  for (const auto& c : cases) {
    auto planned = plan(c.name, c.nets, c.fields);
    ASSERT_FALSE(planned) << c.name;
    // Comparing the whole message shows that the case was stopped by the intended check and not by
    // an earlier one.
    EXPECT_EQ(planned.error().message(), c.message) << c.name;
  }
}

// The review and its System recorded where it was taken: the same System copied elsewhere is not
// the reviewed one, whatever the decisions say.
TEST_F(SystemProposal, ACopiedSystemIsRefusedAsRelocated) {
  const fs::path copy = folder_->path() / "copy";
  fs::copy(system_->root, copy, fs::copy_options::recursive);
  const fs::path prjmbd = copy / "System.PrjMbd";
  // These are the same decisions as in the accepted plan, so only the project path differs.
  auto planned = plan("relocated", {decide("Power1"), decide("Power2"), decide("Sensor1")}, field_decisions(), &prjmbd);
  ASSERT_FALSE(planned);
  EXPECT_EQ(planned.error().message(), kRelocatedProposal);
}

}  // namespace
}  // namespace norvex::refactor::system
