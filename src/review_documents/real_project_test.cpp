/*
 * Compiles a real board project, runs the net and source queries over every definition reached,
 * and checks that each result survives being written as JSON and read back. The walk from the root
 * pairs a definition with the instance path leading to it, since the queries need both. Each pair
 * yields net explanations and, where its source is a design, source selections. Both pass the
 * field keys they meet to one shared map, which shows whether two keys ever share a text.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/internal/compiled_view/queries/source_selection.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/views.hpp"
#include "review_documents/review_documents.hpp"
#include "review_documents/review_documents_test_support.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;
using testing::kAllLayouts;
using testing::layout_name;
using testing::node_text;
using testing::read_text_as;
using testing::RecordLayout;
using testing::to_node;

// A definition used by two instances gives two of these, with different paths. The root has the
// empty path.
struct Reached {
  std::vector<std::string> instance_path;
  const jo::CompiledDefinition* definition;
};

// Every definition of the view with each instance path that reaches it from the root.
std::vector<Reached> reached_definitions(const design::internal::compilation::ValidatedCompiledView& view) {
  std::vector<Reached> out;
  std::vector<Reached> pending{{{}, view.find_definition(view.view.root_definition_ref)}};
  // The cap on collected entries ends the walk even if definitions refer to each other in a
  // circle, where the paths would otherwise grow without end.
  while (!pending.empty() && out.size() < 10000) {
    Reached next = std::move(pending.back());
    pending.pop_back();
    if (next.definition == nullptr) continue;
    for (const auto& instance : next.definition->instances) {
      if (!instance.definition_ref) continue;
      // The child starts from a copy of the parent's path and adds its own instance id, so
      // instance B inside instance A under the root gets the path A, B. The parent is moved into
      // the result only after this loop, because its path and instances are still being read here.
      Reached child{next.instance_path, view.find_definition(*instance.definition_ref)};
      child.instance_path.push_back(instance.id);
      pending.push_back(std::move(child));
    }
    out.push_back(std::move(next));
  }
  return out;
}

// The real board project compiled through the compile entry: the explanation of every net and
// the selection of every authored field's source, written out in each layout, read back to the
// very rows the queries gave; and every reviewed field key has a text of its own.
TEST(RealProjectReviewDocuments, ExplanationsAndSelectionsReadBackToTheirRows) {
  const auto compiled = design::internal::compilation::compile_entry_file(
      norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile, {}, {});
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const auto& view = compiled->view;

  std::size_t nets = 0;
  std::size_t selections = 0;
  std::map<std::string, cv::FieldKey> key_texts;
  const auto check_key = [&](const cv::FieldKey& key) {
    // A text already in the map keeps its first key. Meeting the same key again is therefore fine,
    // while a different key with the same text fails the comparison.
    const auto [at, inserted] = key_texts.emplace(field_key_text(key), key);
    EXPECT_TRUE(inserted || at->second == key) << at->first;
  };
  // One view's indexes serve every net's explanation and every source's selection, as they serve
  // a review's.
  cv::QueryIndexes indexes(view);
  for (const Reached& reached : reached_definitions(view)) {
    std::vector<cv::NetExplanation> explanations;
    for (const auto& net : reached.definition->nets) {
      auto explained = cv::explain_net(view, indexes, jo::NetOccurrence{reached.instance_path, net.id});
      ASSERT_TRUE(explained.has_value()) << net.id << ": " << explained.error().message();
      for (const auto& field : explained->fields) check_key(field.key);
      explanations.push_back(std::move(*explained));
    }
    nets += explanations.size();
    // The list is compared whole, so the order of the nets must also survive. A definition without
    // nets still tests the empty list.
    for (RecordLayout layout : kAllLayouts) {
      const auto read = read_text_as<std::vector<cv::NetExplanation>>(node_text(testing::list_of(explanations), layout));
      ASSERT_TRUE(read.has_value()) << layout_name(layout) << ": " << read.error().text();
      EXPECT_TRUE(*read == explanations) << layout_name(layout);
    }

    if (!reached.definition->source) continue;
    const auto* design_source = std::get_if<jo::DesignSource>(&*reached.definition->source);
    if (design_source == nullptr) continue;
    // Several fields can belong to one source. Keying by the source key's text leaves one
    // selection for each source.
    std::map<std::string, jo::SchematicSourceKey> keys;
    for (const auto& field : design_source->schematic_graph.fields) {
      keys.emplace(design::internal::compilation::row_key_text(field.source_key), field.source_key);
    }
    for (const auto& [text, key] : keys) {
      // Each selection gets a budget of its own, so what an earlier one used cannot make a later
      // one fail.
      design::internal::compilation::DerivedRelationshipBudget budget{0, view.limits.max_endpoints};
      const auto selected =
          cv::select_source(view, indexes, jo::CompiledSourceKey{key}, reached.instance_path, std::nullopt, budget);
      ASSERT_TRUE(selected.has_value()) << text << ": " << selected.error().message();
      for (const auto& field : selected->fields) check_key(field.key);
      for (RecordLayout layout : kAllLayouts) {
        const auto read = read_text_as<cv::SourceSelection>(node_text(to_node(*selected), layout));
        ASSERT_TRUE(read.has_value()) << text << " " << layout_name(layout) << ": " << read.error().text();
        EXPECT_TRUE(*read == *selected) << text << " " << layout_name(layout);
      }
      ++selections;
    }
  }
  // The checks above sit inside loops and would pass if the project yielded nothing. These lower
  // bounds make sure that enough rows were really compared.
  EXPECT_GT(nets, 100u);
  EXPECT_GT(selections, 50u);
  EXPECT_GT(key_texts.size(), 50u);
}

}  // namespace
}  // namespace norvex::review_documents
