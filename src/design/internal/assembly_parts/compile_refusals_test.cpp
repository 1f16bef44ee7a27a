// Projects the compile cannot make a design of the usual kind from, compiled through the
// Compiler as a command would: a project none of whose sheets loaded, and a hierarchy mode
// this build does not know. Each must end as a design with the loader's diagnostics or as a
// refusal naming the input, never as a fault of the compile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/testing_expected.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/source/native_loader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

namespace fs = std::filesystem;

void write_project_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string one_sheet_bytes(const std::vector<std::string>& records) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  return sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(all)}});
}

Compiler one_sheet_compiler(const fs::path& folder, std::string_view design_section) {
  write_project_file(folder / "Board.PrjPcb",
             std::string(design_section) + "[Document1]\r\nDocumentPath=Top.SchDoc\r\n");
  const fs::path root = testing::value_or_fail(source::canonicalize_project_root(folder));
  return testing::value_or_fail(
      Compiler::from_loader(testing::value_or_fail(source::load_native_project(root, "Board.PrjPcb", {}))));
}

// The only sheet is not a sheet file. In every mode, the hierarchical ones included, the compile
// gives an empty design that carries the loader's error, and no top-level document.
TEST(CompileRefusals, AProjectWhoseOnlySheetDidNotLoadGivesAnEmptyDesignWithTheLoadError) {
  for (const char* design_section : {"[Design]\r\nHierarchyMode=2\r\n", "[Design]\r\nHierarchyMode=4\r\n",
                                     "[Design]\r\nHierarchyMode=1\r\n", ""}) {
    SCOPED_TRACE(design_section);
    norvex::testing::ScopedTempDir dir;
    write_project_file(dir.path() / "Top.SchDoc", "not a sheet file");
    Compiler compiler = one_sheet_compiler(dir.path(), design_section);
    auto compiled = compiler.compile(true, false);
    ASSERT_TRUE(compiled) << compiled.error().structured();
    const compiled_design::CompiledDesign& design = compiled->get();
    EXPECT_TRUE(design.logical_documents.empty());
    EXPECT_TRUE(design.physical_documents.empty());
    EXPECT_TRUE(design.components.empty());
    EXPECT_TRUE(design.nets.empty());
    ASSERT_FALSE(design.diagnostics.empty());
    EXPECT_EQ(design.diagnostics[0].code, "unreadable_project_schematic");
    EXPECT_EQ(design.diagnostics[0].message, "design source did not load: Top.SchDoc");
    const compiled_design::CompileStatistics* stats = compiled_design::recorded_statistics(design.compile);
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(stats->top_level_logical_document_id);
    EXPECT_FALSE(stats->top_level_physical_document_id);
  }
}

// A mode number outside the five known ones reaches the physical hierarchy as UNKNOWN, which
// refuses it as a feature this build lacks; no stage before it turns it into another error.
TEST(CompileRefusals, AnUnknownHierarchyModeIsRefusedAsUnsupported) {
  norvex::testing::ScopedTempDir dir;
  write_project_file(dir.path() / "Top.SchDoc",
             one_sheet_bytes({"|RECORD=17|OwnerIndex=0|Text=GND|Location.X=10|Location.Y=10|UniqueID=GND1"}));
  Compiler compiler = one_sheet_compiler(dir.path(), "[Design]\r\nHierarchyMode=7\r\n");
  auto compiled = compiler.compile(true, false);
  ASSERT_FALSE(compiled);
  EXPECT_EQ(compiled.error().structured(),
            "UnsupportedFeature { feature: \"hierarchy mode 'UNKNOWN' is neither flat nor hierarchical\", "
            "source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
