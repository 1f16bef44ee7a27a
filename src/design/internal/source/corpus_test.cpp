#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testing_corpus.hpp"
#include "design/internal/source/native_loader.hpp"
#include "sch/primitives/image_record.hpp"

namespace norvex::design::internal::source {
namespace {

// The real ten-sheet project loads whole: every sheet is read and kept in the project's order,
// and the documents that were not published with it (the main board, the libraries) are only named
// in diagnostics.
TEST(RealProject, LoadsEverySheet) {
  const auto folder = testing::corpus_project_folder();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  const auto root = canonicalize_project_root(folder);
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  const auto design = load_native_project(*root, testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();

  ASSERT_EQ(design->schematic_sources.size(), 10u);
  EXPECT_EQ(design->schematic_sources[0].source_identity, "Schematics/01_Block_Diagram.SchDoc");
  EXPECT_EQ(design->schematic_sources[9].source_identity, "Schematics/10_Misc.SchDoc");
  EXPECT_EQ(design->compile_order.size(), 10u);
  for (const auto& diagnostic : design->diagnostics) {
    EXPECT_NE(diagnostic.code, "unreadable_project_schematic") << diagnostic.message;
  }
  EXPECT_GT(design->source_counts.document_records, 10000u);
  // The block diagram's two embedded pictures are known by name only: a project listing many
  // sheets does not hold each one's pictures inflated.
  const auto& pictures = design->schematic_sources[0].document.image_storage;
  EXPECT_GE(pictures.size(), 2u);
  for (const auto& source : design->schematic_sources) {
    for (const auto& row : source.document.image_storage) {
      EXPECT_TRUE(row.data.empty() && !row.stored_bytes) << source.source_identity << ": " << row.name;
    }
  }

  // Read for drawing, each of them is inflated and bound to its Image record.
  const auto drawn = load_native_project(*root, testing::kCorpusProjectFile, {}, sch::RowBodies::Inflated);
  ASSERT_TRUE(drawn.has_value()) << drawn.error().structured();
  const sch::schdoc::SchDocument& diagram = drawn->schematic_sources[0].document;
  ASSERT_EQ(diagram.image_storage.size(), pictures.size());
  for (const auto& row : diagram.image_storage) EXPECT_FALSE(row.data.empty()) << row.name;
  std::size_t bound = 0;
  for (const auto& record : diagram.in(sch::schdoc::Warehouse::FileHeader).records) {
    if (const auto* image = record.get_if<sch::SchRecordVariant::Image>(); image != nullptr && image->payload) ++bound;
  }
  EXPECT_GE(bound, 2u);
}

// Each sheet also loads on its own, without the project.
TEST(RealProject, LoadsEachSheetAlone) {
  const auto root = canonicalize_project_root(testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  for (const auto& entry : std::filesystem::directory_iterator(*root / "Schematics")) {
    const std::string name = "Schematics/" + entry.path().filename().string();
    const auto design = load_native_schematics(*root, name, {});
    ASSERT_TRUE(design.has_value()) << name << ": " << design.error().structured();
    EXPECT_EQ(design->schematic_sources.size(), 1u) << name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::source
