/*
 * Exercises the comparison of a naming review with a fresh compile from the smallest part
 * outwards: picking the one Design out of a view, comparing lists of impact rows, then running the
 * full check on a proposal read for a test board. A last test covers the rule for a single field
 * decision, which needs no board. Three of the four tests are tables whose rows pair an input with
 * the exact outcome text, so a case that is refused for another reason than the one expected fails
 * too. Refusals are compared with the named message constants, not with copied wording.
 */
#include "refactor/executor/review_consistency.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "refactor/executor/design_decisions.hpp"
#include "refactor/executor/executor_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
using review_documents::FieldDecisionAction;

// Makes a definition with one instance, "I1". A child reference is mere text here: definition("D",
// "C") refers to C whether or not the view also holds a C, which lets the table below separate the
// two refusals.
jo::CompiledDefinition definition(std::string id, std::optional<std::string> child_ref, bool design_source = true) {
  jo::CompiledDefinition d;
  d.id = std::move(id);
  d.instances.push_back({"I1", std::move(child_ref)});
  if (design_source) d.source = jo::DefinitionSource(jo::DesignSource{});
  return d;
}

// Any count of definitions but one, zero included, is refused as nested; a single definition of
// the wrong form is refused as not standalone. The "hierarchy" row meets both conditions, as its D
// also refers to a child, and so fixes which refusal comes first.
TEST(ReviewConsistency, OnlyOneStandaloneDesignIsExecuted) {
  struct Case {
    const char* what;
    design::internal::compilation::CompiledViewC0 view;
    std::string failure;  // "" when selected
  };
  const std::vector<Case> cases{
      {"standalone", {"D", {definition("D", std::nullopt)}, {}}, ""},
      {"hierarchy", {"D", {definition("D", "C"), definition("C", std::nullopt)}, {}}, std::string(kNestedProposal)},
      {"empty", {"D", {}, {}}, std::string(kNestedProposal)},
      {"child reference", {"D", {definition("D", "C")}, {}}, std::string(kNotStandaloneDesign)},
      {"not the root", {"R", {definition("D", std::nullopt)}, {}}, std::string(kNotStandaloneDesign)},
      {"no source", {"D", {definition("D", std::nullopt, false)}, {}}, std::string(kNotStandaloneDesign)},
  };
  for (const Case& c : cases) {
    auto selected = select_standalone_design(c.view);
    // Success is mapped to the empty text, so one comparison serves selected and refused rows
    // alike.
    EXPECT_EQ(selected ? std::string() : selected.error().message(), c.failure) << c.what;
  }
}

TEST(ReviewConsistency, RowsCompareWhateverTheirOrderOrPathSpellingAndRepeatsAreRefused) {
  norvex::testing::ScopedTempDir dir;
  // The temporary folder may itself be reached through a link; resolving it first makes `plain` a
  // canonical path already.
  const fs::path root = fs::canonical(dir.path());
  // The file must exist before any row is compared, since a path that does not resolve is an
  // error. Its content plays no part.
  norvex::testing::write_test_file(root / "sub" / "Board.PrjPcb", "x");
  const std::string plain = (root / "sub" / "Board.PrjPcb").string();
  std::string backslashed = (root / "sub" / ".." / "sub" / "Board.PrjPcb").string();
  // The result reads like \tmp\x\sub\..\sub\Board.PrjPcb. On POSIX systems a backslash is an
  // ordinary character in a file name, so this spelling matches only if separators are translated
  // before the path is resolved.
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  const auto impact = [](std::string net, std::string project) {
    cv::FieldImpact i;
    i.target = {{}, std::move(net)};
    i.project_path = std::move(project);
    i.effective_value = "V";
    return i;
  };
  const std::vector<cv::FieldImpact> reviewed{impact("N1", plain), impact("N2", plain)};
  // Differs from `reviewed` in both ways at once: N2 comes first, and its project path has the
  // other spelling.
  const std::vector<cv::FieldImpact> fresh{impact("N2", backslashed), impact("N1", plain)};
  EXPECT_TRUE(field_impacts_unchanged(reviewed, fresh).value());
  // A missing row is an answer of false, not an error; only the next two comparisons fail to give
  // an answer.
  EXPECT_FALSE(field_impacts_unchanged(reviewed, std::vector<cv::FieldImpact>{impact("N1", plain)}).value());
  // As recorded, the two N1 rows have different texts. They become the same fact once their paths
  // are canonical, so the repeat shows only after normalizing.
  EXPECT_EQ(field_impacts_unchanged(std::vector<cv::FieldImpact>{impact("N1", plain), impact("N1", backslashed)}, fresh)
                .error()
                .message(),
            kDuplicateImpactFact);
  // A recorded path that no longer resolves is an input/output error, not a difference.
  auto gone = field_impacts_unchanged(std::vector<cv::FieldImpact>{impact("N1", (root / "gone.PrjPcb").string())}, fresh);
  ASSERT_FALSE(gone.has_value());
  EXPECT_FALSE(gone.error().is_rejected());
}

// Each way the review can disagree with the fresh compile, made in memory on the proposal as
// read. A written review is proved against its own view when it is read, so the reviewed
// impacts of a field (and its value) always equal that view's: a difference there can only be
// built by hand, as below; every other difference a user can make in the sources meets the
// relationships check first.
TEST(ReviewConsistency, EachChangeSinceTheReviewIsNamed) {
  testing::ReviewedBoard board(testing::flat_board_main_records(), {"CLK", "DATA"});
  const auto nets = testing::rename_every_net(board.review, "_R");
  const auto fields = testing::rename_every_field(board.review, "_R");
  // One fresh compile serves every case, because the cases alter the proposal and leave the
  // sources alone.
  const design::internal::prepared_design::PreparedDesign fresh = board.fresh();
  // Returns a reference into the view, so that a case can edit the reviewed Design in place. The
  // view needs a first definition that has a Design source.
  const auto design_source = [](design::internal::compilation::ValidatedCompiledView& view) -> jo::DesignSource& {
    return std::get<jo::DesignSource>(*view.view.definitions.front().source);
  };
  struct Case {
    const char* what;
    std::function<void(CheckedRenameProposal&)> change;
    std::string failure;
  };
  const std::vector<Case> cases{
      {"as reviewed", [](CheckedRenameProposal&) {}, ""},
      {"compile context",
       [&](CheckedRenameProposal& p) {
         // This is a change only while the fresh compile has the flag off.
         std::get<jo::KnownCompileContext>(design_source(p.review.view).compile_context).push_eco_to_annotation_file = true;
       },
       std::string(kContextChanged)},
      {"a nested occurrence", [](CheckedRenameProposal& p) { p.review.explanations.front().target.instance_path = {"I1"}; },
       std::string(kNestedOccurrence)},
      {"another primary name", [](CheckedRenameProposal& p) { p.review.explanations.front().primary_name = "OTHER"; },
       std::string(kRelationshipsChanged)},
      {"another authored value", [](CheckedRenameProposal& p) { p.review.explanations.front().fields.front().raw_value += "X"; },
       std::string(kRelationshipsChanged)},
      {"one field under two spellings",
       [](CheckedRenameProposal& p) {
         auto& rows = p.review.explanations.front().fields;
         cv::FieldExplanation twin = rows.front();
         // Adding a "." folder turns dir/a.SchDoc into dir/./a.SchDoc: another text for the same
         // document. The twin is therefore refused as a duplicate locator and not reported as a
         // changed relationship.
         const fs::path document(twin.key.source_key.document_path.text());
         twin.key.source_key.document_path = (document.parent_path() / "." / document.filename()).string();
         rows.push_back(twin);
       },
       std::string(kDuplicateFullLocator)},
      {"the reviewed view's impacts of a field",
       [&](CheckedRenameProposal& p) {
         // Only the view's own fields lose their contexts; the explanations stay as read. The
         // relationships check thus still passes and the impacts check is the one to object.
         for (jo::AuthoredField& field : design_source(p.review.view).schematic_graph.fields) {
           if (field.raw_value == "CLK") field.contexts.clear();
         }
       },
       std::string(kImpactsChanged)},
  };
  for (const Case& c : cases) {
    // Read anew for each case, so that no change carries over into the next one.
    CheckedRenameProposal proposal = board.read(nets, fields);
    c.change(proposal);
    auto checked = check_design_review_unchanged(proposal, fresh.compiled_view);
    EXPECT_EQ(checked ? std::string() : checked.error().message(), c.failure) << c.what;
  }
}

// The authored value is "OLD" in every row. A rename needs a value that is present, nonempty and
// different from it; retaining must come without a value, and an undecided field is refused.
TEST(DesignDecisions, EachFieldActionHasItsOwnRule) {
  struct Case {
    FieldDecisionAction action;
    std::optional<std::string> value;
    std::string result;  // the new value, "<retain>", or the refusal
  };
  const std::vector<Case> cases{
      {FieldDecisionAction::Undecided, std::nullopt, std::string(kFieldUndecided)},
      {FieldDecisionAction::Retain, std::nullopt, "<retain>"},
      {FieldDecisionAction::Retain, "X", std::string(kRetainWithValue)},
      {FieldDecisionAction::Rename, std::nullopt, std::string(kRenameNeedsValue)},
      {FieldDecisionAction::Rename, "", std::string(kRenameNeedsValue)},
      {FieldDecisionAction::Rename, "OLD", std::string(kRenameNeedsValue)},
      {FieldDecisionAction::Rename, "NEW", "NEW"},
  };
  for (const Case& c : cases) {
    auto checked = check_field_decision(c.action, c.value, "OLD");
    // Three outcomes become one text: the refusal's message, the new value, or "<retain>" when the
    // check succeeds but holds no new value.
    const std::string got = !checked ? checked.error().message() : checked->value_or("<retain>");
    EXPECT_EQ(got, c.result) << static_cast<int>(c.action) << " " << c.value.value_or("null");
  }
}

}  // namespace
}  // namespace norvex::refactor
