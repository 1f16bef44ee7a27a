// The real project through the whole preparation of its compile: the compiled view is built,
// admitted and the same on every run.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "design/internal/prepared_design/prepared_rows.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

TEST(PreparedDesignCorpus, TheRealProjectIsPreparedWithTheSameAdmittedViewOnEveryRun) {
  auto compiler = assembly_parts::corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();

  std::string texts[2];
  for (std::string& text : texts) {
    auto prepared = compile_prepared_design(*compiler, "design", {});
    ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
    const auto& view = prepared->compiled_view.view;
    ASSERT_EQ(view.definitions.size(), 1u);
    EXPECT_EQ(view.root_definition_ref, "design");
    const auto& source = std::get<json_output::DesignSource>(*view.definitions[0].source);
    EXPECT_FALSE(source.components.empty());
    EXPECT_EQ(source.components.size(), prepared->source_details->document_source_identities.components.size());
    EXPECT_EQ(source.schematic_graph.pages.size(), prepared->compiled_design.physical_documents.size());
    EXPECT_FALSE(source.schematic_graph.source_bindings.empty());
    EXPECT_EQ(prepared->compile_generation, compiler->compile_generation());
    text = compilation::testing::view_text(view);
  }
  EXPECT_EQ(texts[0], texts[1]);
}

// Every path of the real project's view is rewritten to its file's canonical path; the
// readmission proves the new text from the replaced paths, so the length it keeps must be the
// rendered view's.
TEST(PreparedDesignCorpus, TheRealProjectsFilePreparedViewKeepsItsTextLength) {
  const auto project = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  auto prepared = prepare_project_design(project, "design", {}, {});
  ASSERT_TRUE(prepared.has_value()) << prepared.error().message();
  const auto& source = std::get<json_output::DesignSource>(*prepared->compiled_view.view.definitions.at(0).source);
  EXPECT_FALSE(source.schematic_graph.fields.empty());
  EXPECT_EQ(prepared->compiled_view.text_bytes, compilation::testing::view_text(prepared->compiled_view.view).size());
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
