#include "refactor/source/staging_root.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;

TEST(StagingRoot, TheDeepestFolderHoldingEveryFileByWholeComponents) {
  struct Case {
    std::vector<fs::path> paths;
    std::string result;  // the root, or the refusal
  };
  const std::vector<Case> cases{
      {{"/w/p/Board.PrjPcb", "/w/p/a.SchDoc", "/w/p/sub/b.SchDoc"}, "/w/p"},
      {{"/w/p/Board.PrjPcb", "/w/lib/x.PcbLib"}, "/w"},
      {{"/w/ab/Board.PrjPcb", "/w/a/x.PcbLib"}, "/w"},
      {{"/w/a/b/c/Board.PrjPcb", "/w/a/b/x.PcbLib", "/w/a/b/c/d/e.SchDoc"}, "/w/a/b"},
      {{"/Board.PrjPcb"}, "/"},
      {{}, std::string(kNothingToStage)},
      {{"/"}, std::string(kSourceHasNoParent)},
  };
  for (const Case& c : cases) {
    auto root = find_common_root_of_paths(c.paths);
    EXPECT_EQ(root ? root->string() : root.error().message(), c.result) << (c.paths.empty() ? "none" : c.paths.front().string());
  }
}

// An admitted project gathers its local files under its folder, then the shared and the
// unprocessed dependencies; an absent dependency still widens the root.
TEST(StagingRoot, AnAdmittedProjectWidensToItsUnprocessedDependencies) {
  AdmittedProject project;
  project.project_folder = "/w/p";
  project.local_files.emplace("Board.PrjPcb", "x");
  project.local_files.emplace("sub/a.SchDoc", "x");
  EXPECT_EQ(find_common_staging_root(project).value(), fs::path("/w/p"));
  project.unprocessed_dependencies.insert("/w/other/missing.PcbLib");
  EXPECT_EQ(find_common_staging_root(project).value(), fs::path("/w"));
}

}  // namespace
}  // namespace norvex::refactor
