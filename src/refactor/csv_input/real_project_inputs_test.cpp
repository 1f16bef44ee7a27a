/*
 * Runs the review reader and the field-map reader against a copy of a real board project instead
 * of hand-built facts. The project is prepared once; its compiled view supplies the nets and the
 * review, and its source trace supplies the label fact for the CSV. The review part first proves
 * an intact proposal and then damages it in several ways, and the field-map part sends one row
 * through real admission and checks the resulting plan.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/views.hpp"
#include "refactor/csv_input/admitted_field_map_services.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/input/review_test_support.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

// The locator is a variant, so get_if gives null for a field located in another way, and such a
// field simply does not qualify. The null check must come first because the next test reads
// through the pointer.
bool is_net_label_text(const cv::FieldExplanation& field) {
  const auto* uid = std::get_if<jo::PersistedUidLocator>(&field.key.source_key.locator);
  return uid != nullptr && uid->record_kind == jo::SchematicObjectKind::NetLabel && field.key.field == jo::SourceFieldName::Text;
}

// A copy of the real board project, prepared as the refactor sees it: the review of three of its
// nets (the first named by one net label alone, each label reaching only that net) reads and
// proves, and is refused when a reason, a raw value or a byte of its view changes; a CSV
// renaming that label with its net gives, through real admission, one plan with one edit and
// its decision, and the admission is kept for the later stages.
TEST(RealProjectRefactorInputs, ReviewsProveAndAFieldMapPlansOneEdit) {
  ScopedTempDir dir;
  // Made canonical because the plan's project path is later compared with one built from root; a
  // temporary folder reached through a symbolic link would otherwise differ.
  const fs::path root = fs::canonical(dir.path());
  fs::copy(norvex::testing::corpus_project_folder(), root / "project", fs::copy_options::recursive);
  const fs::path project = root / "project" / norvex::testing::kCorpusProjectFile;
  const auto prepared = design::internal::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const auto& view = prepared->compiled_view;
  const jo::CompiledDefinition* definition = view.find_definition(view.view.root_definition_ref);
  ASSERT_NE(definition, nullptr);

  std::vector<jo::NetOccurrence> chosen;
  std::optional<cv::FieldExplanation> label;
  for (const auto& net : definition->nets) {
    const jo::NetOccurrence target{{}, net.id};
    const auto explained = cv::explain_net(view, target);
    ASSERT_TRUE(explained.has_value()) << explained.error().message();
    // Nets without fields are passed over, so each chosen net brings at least one field. The count
    // of at least three field decisions further down rests on this.
    if (explained->fields.empty()) continue;
    const cv::FieldExplanation& only = explained->fields.front();
    // Demanding one field and one impact on this very net means that renaming the label changes
    // this net's name and no other's.
    if (!label && explained->fields.size() == 1 && is_net_label_text(only) && only.impacts.size() == 1 &&
        only.impacts.front().target == target) {
      label = only;
      // Inserted at the front so that chosen.front() is the label's net wherever it turns up;
      // later steps take the net id and name from the front.
      chosen.insert(chosen.begin(), target);
    } else if (chosen.size() < 3) {
      chosen.push_back(target);
    }
    // Both conditions are needed: three ordinary nets may be found well before a suitable label.
    if (label && chosen.size() >= 3) break;
  }
  ASSERT_TRUE(label.has_value());
  // If the label's net is found after three others, chosen holds four entries, and this drops the
  // last ordinary one while keeping the label's net in front.
  chosen.resize(3);

  auto review = testing::generate_review(view, chosen);
  ASSERT_TRUE(review.has_value()) << review.error().message();
  const auto files = testing::write_review_files(root, *review, testing::rename_every_net(*review, "_R"),
                                                 testing::rename_every_field(*review, "_R"));
  const auto proposal = read_rename_proposal(files.proposal, {});
  ASSERT_TRUE(proposal.has_value()) << proposal.error().message();
  EXPECT_EQ(proposal->review.explanations, review->explanations);
  EXPECT_GE(proposal->field_decisions.size(), 3u);  // every chosen net has authored fields

  const std::string view_text = review->view_text;
  // Rebuilds the field as it appears in the view's JSON text. The value is not escaped here, so
  // the check below confirms that the text occurs before a case replaces it; a failed find would
  // give replace an invalid position.
  const std::string raw = R"("raw_value":")" + label->raw_value + R"(")";
  ASSERT_NE(view_text.find(raw), std::string::npos);
  struct Case {
    const char* what;
    std::function<void(testing::GeneratedReview&, std::string&)> tamper;
    std::string failure;
  };
  // The reason case alters an observation, while the other two break the match between review and
  // view from opposite sides. The raw value case changes only the review. The view byte case
  // changes only the view, putting an x before the closing quote, so "CLK" would become "CLKx".
  // Hence those two share one message.
  for (const Case& c : std::vector<Case>{
           {"reason", [](auto& r, auto&) { r.observations.front().reason += "."; },
            "Review observations disagree with admitted facts"},
           {"raw value", [](auto& r, auto&) { r.explanations.front().fields.front().raw_value += "x"; },
            "Review explanation disagrees with its compiled view"},
           {"view byte", [&](auto&, std::string& v) { v.replace(v.find(raw), raw.size(), raw.substr(0, raw.size() - 1) + "x\""); },
            "Review explanation disagrees with its compiled view"},
       }) {
    // Each case starts from intact copies and rewrites both files, so damage from an earlier case
    // cannot cause a later refusal.
    testing::GeneratedReview tampered = *review;
    std::string tampered_view = view_text;
    c.tamper(tampered, tampered_view);
    write_test_file(files.view, tampered_view);
    write_test_file(files.review, tampered.review_text("view.json"));
    const auto refused = read_naming_review(files.review, {});
    ASSERT_FALSE(refused.has_value()) << c.what;
    EXPECT_EQ(refused.error().message(), c.failure) << c.what;
  }

  // The label as the source trace has it, renamed with its net by a field map.
  const auto& uid = std::get<jo::PersistedUidLocator>(label->key.source_key.locator).unique_id;
  // Points into prepared, which must stay alive while fact is used. The uid alone is not enough
  // for the match, so the record kind is compared too.
  const AuthoredFieldFact* fact = nullptr;
  for (const AuthoredFieldFact& f : prepared->source_trace.carrier_fields) {
    if (f.unique_id == uid && f.record_kind == "net_label") fact = &f;
  }
  ASSERT_NE(fact, nullptr) << uid;
  // Through the refactor's own admission: the copy is admitted, compiled in memory and rechecked.
  AdmittedFieldMapServices services;
  // The review was generated from chosen, and its first explanation is taken as that of the
  // label's net, in step with chosen.front().
  const std::string net_id = chosen.front().net_ref;
  const std::string net_name = review->explanations.front().primary_name.value_or("");
  const std::string renamed = label->raw_value + "_R";
  const fs::path map = root / "map.csv";
  // The project column is relative to root, where the map lies, and the source file is relative to
  // the project's folder. The net's new name and the label's new value are the same text, because
  // this label alone names the net.
  write_test_file(map, testing::field_map_csv_text({testing::field_map_row(
                           {"project/" + std::string(norvex::testing::kCorpusProjectFile), net_id, net_name, renamed,
                            fs::path(fact->document_path).lexically_relative(project.parent_path()).string(), "net_label",
                            "Text", fact->raw_value, renamed, fact->unique_id, fact->owner_unique_id})}));
  const auto plans = read_field_map_csv(map, std::vector{project}, services);
  ASSERT_TRUE(plans.has_value()) << plans.error().message();
  ASSERT_EQ(plans->size(), 1u);
  const FieldMapProjectPlan& plan = plans->front();
  EXPECT_EQ(plan.project_path, project);
  EXPECT_EQ(plan.net_name_decisions, (std::vector<NetNameDecision>{{net_id, net_name, renamed}}));
  ASSERT_EQ(plan.document_edits.size(), 1u);
  // The row gave the document relative to the project, but the plan names it by the path the
  // source trace uses.
  EXPECT_EQ(plan.document_edits[0].document_path, fs::path(fact->document_path));
  EXPECT_EQ(plan.document_edits[0].edits,
            (std::vector<FieldEdit>{{"net_label", fact->unique_id, fact->owner_unique_id, "Text", fact->raw_value, renamed}}));
  // Asks the same services object that served the read, since it holds the admission. The number
  // of sources belongs to this corpus project and must follow it if its files change.
  ASSERT_NE(services.admitted(project), nullptr);
  EXPECT_EQ(services.admitted(project)->sources.size(), 10u);
}

}  // namespace
}  // namespace norvex::refactor
