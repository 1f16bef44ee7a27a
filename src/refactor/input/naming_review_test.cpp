/*
 * Runs the review reader end to end on real files, starting from a review generated out of a small
 * view built in memory. One group of cases changes the generated values before they are written,
 * which exercises the proof. Another edits the written JSON text, which exercises parsing, path
 * resolution and the reading of the view. The fixtures share two root nets and one label that
 * reaches both, so a selection and its explanations can be made to disagree. The last test covers
 * the net set without any files.
 */
#include "refactor/input/naming_review.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "refactor/input/review_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
namespace rd = review_documents;
using design::internal::compilation::testing::uid_key;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;
using testing::GeneratedReview;
using testing::SelectionChoice;

// The small test view with a second root net N2 and a net label whose Text reaches both nets,
// so that N1 has two authored fields and the label's selection touches two nets.
design::internal::compilation::ValidatedCompiledView two_net_view() {
  auto v = design::internal::compilation::testing::small_view();
  auto& root = v.definitions[0];
  root.nets.push_back({"N2", "GND", {}});
  auto& source = design::internal::compilation::testing::design_source(v);
  // The naming row for N2 is a copy of the first row with only the net and the origin replaced, so
  // its other members carry over unchanged.
  source.net_naming.push_back(source.net_naming.front());
  source.net_naming.back().net_ref = "N2";
  source.net_naming.back().origin = jo::KnownNamingOrigin{jo::NamingOriginKind::Generated, std::nullopt};
  // The key L1 is the one kLabel selects below, so the two have to change together. Both N1 and N2
  // are listed under this single field, which is what makes one label touch two nets.
  source.schematic_graph.fields.push_back({uid_key(jo::SchematicObjectKind::NetLabel, "L1"),
                                           jo::SourceFieldName::Text,
                                           "VCC",
                                           {{"PG1", "PD1", "N1", "VCC", false}, {"PG1", "PD1", "N2", "VCC", false}}});
  // The view is edited first and admitted afterwards, because explaining and selecting take a
  // validated view.
  auto admitted = design::internal::compilation::check_compiled_view_c0(std::move(v), {});
  if (!admitted) {
    ADD_FAILURE() << admitted.error().message();
    // A fatal gtest assertion needs a function returning void. This helper returns a value, so it
    // records the failure and then aborts rather than go on with a view it does not have.
    std::abort();
  }
  return std::move(*admitted);
}

// The empty instance path places both nets directly in the root definition.
const jo::NetOccurrence kN1{{}, "N1"};
const jo::NetOccurrence kN2{{}, "N2"};
const SelectionChoice kLabel{jo::CompiledSourceKey{uid_key(jo::SchematicObjectKind::NetLabel, "L1")}, {}, std::nullopt};

// The order of the nets matters to the callers: with N2 before N1, the front explanation is for N2
// and the back one for N1, and the tampering cases pick their rows by that.
GeneratedReview generated(std::vector<jo::NetOccurrence> nets, const std::optional<SelectionChoice>& selection) {
  auto review = testing::generate_review(two_net_view(), nets, selection);
  if (!review) {
    ADD_FAILURE() << review.error().message();
    std::abort();
  }
  return std::move(*review);
}

// The directory is scoped to this call. The result can outlive it because a checked review holds
// its own view, explanations and selection. The review names its view by bare file name, so both
// files have to sit in the same folder.
std::expected<CheckedNamingReview, RefactorError> read_written(const GeneratedReview& review,
                                                             rd::testing::RecordLayout layout = rd::testing::RecordLayout::Declared) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "view.json", review.view_text);
  write_test_file(dir.path() / "review.json", review.review_text("view.json", layout));
  return read_naming_review(dir.path() / "review.json", {});
}

TEST(NamingReview, GeneratedReviewsReadAndProve) {
  const GeneratedReview with_selection = generated({kN2, kN1}, kLabel);
  ASSERT_TRUE(with_selection.selection.has_value());
  // Guards the fixture: with fewer than two selected nets, the case that drops one explanation
  // would no longer test the comparison of selection and explanations.
  EXPECT_EQ(with_selection.selection->nets.size(), 2u);
  EXPECT_FALSE(with_selection.observations.empty());
  // The layout changes only how the review is written, so each one must read back to the same
  // explanations and selection, in the same order.
  for (const auto layout : rd::testing::kAllLayouts) {
    const auto read = read_written(with_selection, layout);
    ASSERT_TRUE(read.has_value()) << rd::testing::layout_name(layout) << ": " << read.error().message();
    EXPECT_EQ(read->explanations, with_selection.explanations);
    EXPECT_EQ(read->selection, with_selection.selection);
    EXPECT_EQ(read->view.view.root_definition_ref, "root");
  }
  // Without a selection any nets of the view may be explained; none at all is a review too.
  EXPECT_TRUE(read_written(generated({kN1}, std::nullopt)).has_value());
  // With no explanations the duplicate check compares 0 with 0, the loop over explanations does
  // not run and the selection is skipped. Only the observations are left to agree with what empty
  // facts give.
  const auto empty = read_written(generated({}, std::nullopt));
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_TRUE(empty->explanations.empty());
}

// Each tampering of a generated review is refused with its own text, in the order of the checks.
TEST(NamingReview, TamperedReviewsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(GeneratedReview&)> tamper;
    // Empty where the refusal comes from a query on the view; the loop below then checks only what
    // kind of message it is.
    std::string failure;
  };
  // Each case leaves the checks before its own satisfied. Dropping N1's explanation keeps the
  // remaining rows distinct and correct, so only the selection's set comparison can notice.
  // Listing a selected net twice leaves that set unchanged, so only the comparison of whole
  // selections refuses it.
  const std::vector<Case> cases = {
      // Both copies agree with the view; the duplicate is found before anything is recomputed,
      // even when the copy itself would disagree.
      {"duplicate",
       [](GeneratedReview& r) {
         // The rows become N2, N1, N2: three explanations but two distinct targets.
         r.explanations.push_back(r.explanations.front());
         r.explanations.back().primary_name = "other";
       },
       "Duplicate review net explanation"},
      {"primary name null", [](GeneratedReview& r) { r.explanations.front().primary_name.reset(); },
       "Review explanation disagrees with its compiled view"},
      {"fields reordered",
       [](GeneratedReview& r) {
         auto& fields = r.explanations.back().fields;
         // The back explanation belongs to N1, the net with two authored fields. With fewer, the
         // swap below would have nothing to exchange.
         ASSERT_EQ(fields.size(), 2u);
         std::swap(fields[0], fields[1]);
       },
       "Review explanation disagrees with its compiled view"},
      {"raw value", [](GeneratedReview& r) { r.explanations.back().fields.front().raw_value += "x"; },
       "Review explanation disagrees with its compiled view"},
      {"unknown net", [](GeneratedReview& r) { r.explanations.front().target.net_ref = "N7"; }, ""},
      {"one of two selected nets explained", [](GeneratedReview& r) { r.explanations.pop_back(); },
       "Review selection disagrees with its compiled view"},
      {"selection nets listed twice",
       [](GeneratedReview& r) { r.selection->nets.push_back(r.selection->nets.front()); },
       "Review selection disagrees with its compiled view"},
      {"selection page", [](GeneratedReview& r) { r.selection->page_ref = ""; }, ""},
      {"reason with a trailing blank", [](GeneratedReview& r) { r.observations.back().reason += " "; },
       "Review observations disagree with admitted facts"},
      {"observations reordered", [](GeneratedReview& r) { std::swap(r.observations.front(), r.observations.back()); },
       "Review observations disagree with admitted facts"},
      {"extra observation", [](GeneratedReview& r) { r.observations.push_back(r.observations.front()); },
       "Review observations disagree with admitted facts"},
      {"observation left out", [](GeneratedReview& r) { r.observations.pop_back(); },
       "Review observations disagree with admitted facts"},
  };
  for (const Case& c : cases) {
    // Generated anew for each case, so one tampering does not carry over into the next.
    GeneratedReview review = generated({kN2, kN1}, kLabel);
    c.tamper(review);
    const auto read = read_written(review);
    ASSERT_FALSE(read.has_value()) << c.what;
    if (!c.failure.empty()) {
      EXPECT_EQ(read.error().message(), c.failure) << c.what;
    } else {
      // A query's own refusal of a target or page the view lacks.
      EXPECT_NE(read.error().message().find_first_not_of(' '), std::string::npos) << c.what;
      // The texts for disagreement start with "Review", so finding that word would mean the proof
      // had compared values instead of stopping at the query's error.
      EXPECT_EQ(read.error().message().find("Review"), std::string::npos) << c.what << ": " << read.error().message();
    }
  }
}

TEST(NamingReview, DocumentAndCompanionFailures) {
  // Without a selection the written text has no such key, which lets a case below insert a null
  // one without making a duplicate.
  const GeneratedReview review = generated({kN1}, std::nullopt);
  const std::string good = review.review_text("view.json");
  // Takes the text by value, so the good document stays intact for the next case, and changes the
  // first match only. If the needle is missing, the expectation fails and the replace call throws
  // out_of_range, so a change of the written format cannot go unnoticed.
  const auto replace = [&](std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  ScopedTempDir dir;
  write_test_file(dir.path() / "view.json", review.view_text);
  struct Case {
    std::string document;
    // Prefixes stop before the column number or whatever follows an unknown variant. An empty
    // prefix matches any message and gets a further check below.
    std::string failure_prefix;
  };
  // The record's own closing brace is left out here and in the text being replaced, so the rest of
  // the observation still follows and the JSON stays well formed.
  const std::string observation_target = R"({"code":"collision_unassessed","target":null)";
  // The first five cases fail while parsing and the next two while resolving the path. The last
  // passes both and strict reading, and is refused only when the file is read as a compiled view.
  for (const Case& c : std::vector<Case>{
           {replace(good, R"("view.json")", R"("")"), "string must be nonempty at line 1 column "},
           {replace(good, R"("compiled_view_file":"view.json")", R"("compiled_view_file":"view.json","selection":null)"),
            "invalid type: null, expected struct SourceSelectionC0 at line 1 column "},
           {replace(good, R"({"code":"collision_unassessed","target":{"instance_path":[],"net_ref":"N1"})", observation_target),
            "invalid type: null, expected struct NetOccurrence at line 1 column "},
           {replace(good, R"("collision_unassessed")", R"("collision_assessed")"), "unknown variant `collision_assessed`"},
           {replace(good, R"("norvex_tembly.net_explanation.c0")", R"("norvex_tembly.net_explanation.c1")"),
            "unknown variant `norvex_tembly.net_explanation.c1`"},
           {replace(good, R"("view.json")", R"("/view.json")"), "JSON companion paths must be document-relative"},
           {replace(good, R"("view.json")", R"("C:view.json")"), "JSON companion paths must be document-relative"},
           // The review is no compiled view document.
           {replace(good, R"("view.json")", R"("review.json")"), ""},
       }) {
    // The view file beside it remains valid, so a refusal comes from the edited review.
    write_test_file(dir.path() / "review.json", c.document);
    const auto read = read_naming_review(dir.path() / "review.json", {});
    ASSERT_FALSE(read.has_value()) << c.document;
    EXPECT_TRUE(read.error().message().starts_with(c.failure_prefix)) << read.error().message();
    if (c.failure_prefix.empty()) {
      EXPECT_EQ(read.error().message().find("Review"), std::string::npos) << read.error().message();
    }
  }
  // A view byte changed: the view still admits, its explanation no longer agrees.
  write_test_file(dir.path() / "review.json", good);
  write_test_file(dir.path() / "view.json", replace(review.view_text, R"("raw_value":"VCC")", R"("raw_value":"VCD")"));
  const auto read = read_naming_review(dir.path() / "review.json", {});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(), "Review explanation disagrees with its compiled view");
}

TEST(NamingReview, NetOccurrenceSetsCompareWholeValues) {
  const std::vector<jo::NetOccurrence> listed = {kN1, {{"S1"}, "N1"}, kN1, {{}, "N1 "}};
  const NetOccurrenceSet set = collect_net_occurrence_set(listed);
  // Four are listed and three remain: N1 at the root appears twice, while the one under S1 and the
  // one with a trailing blank stay separate.
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(jo::NetOccurrence{{"S1"}, "N1"}));
  // A path with an extra empty part is a different path. An order that joined the parts into one
  // text could confuse the two.
  EXPECT_FALSE(set.contains(jo::NetOccurrence{{"S1", ""}, "N1"}));
}

}  // namespace
}  // namespace norvex::refactor
