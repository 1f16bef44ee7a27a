#include <gtest/gtest.h>

#include <filesystem>

#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/source/preflight_recheck.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;

// A copy of the real board project is admitted (its panel board and absent documents as
// dependencies), compiles in memory to the compiled design the ordinary compile of the copy
// gives, compiles equal from a second copy elsewhere, and passes the recheck.
TEST(RealProjectRefactorAdmission, AdmitsAndCompilesInMemoryAsTheOrdinaryCompile) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  fs::copy(norvex::testing::corpus_project_folder(), root / "one", fs::copy_options::recursive);
  fs::create_directories(root / "two");
  fs::copy(norvex::testing::corpus_project_folder(), root / "two" / "deeper", fs::copy_options::recursive);
  const fs::path project = root / "one" / norvex::testing::kCorpusProjectFile;

  const auto admitted = admit_project_sources(project);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
  EXPECT_EQ(admitted->sources.size(), 10u);
  EXPECT_FALSE(admitted->unprocessed_dependencies.empty());
  EXPECT_TRUE(check_sources_unchanged_since_preflight(*admitted).has_value());

  const auto compiled = compile_admitted_design(*admitted);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().message();
  const auto ordinary = design::internal::prepared_design::prepare_project_design(project, kRefactorDesignLabel, {}, {});
  ASSERT_TRUE(ordinary.has_value()) << ordinary.error().message();
  EXPECT_TRUE(compiled->compiled_design == ordinary->compiled_design);
  EXPECT_EQ(compiled->source_trace.net_rows.size(), ordinary->source_trace.net_rows.size());

  const auto elsewhere = admit_project_sources(root / "two" / "deeper" / norvex::testing::kCorpusProjectFile);
  ASSERT_TRUE(elsewhere.has_value()) << elsewhere.error().message();
  const auto compiled_elsewhere = compile_admitted_design(*elsewhere);
  ASSERT_TRUE(compiled_elsewhere.has_value());
  EXPECT_TRUE(compiled_elsewhere->compiled_design == compiled->compiled_design);
  EXPECT_TRUE(compiled_elsewhere->compiled_view.view == compiled->compiled_view.view);
}

}  // namespace
}  // namespace norvex::refactor
