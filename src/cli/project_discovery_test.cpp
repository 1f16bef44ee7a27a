/*
 * Runs the project search on real temporary directory trees and checks either the path found or
 * the exact text shown to the user. A table covers the choice among candidates, and two further
 * tests cover a linked directory and a child that cannot be listed.
 */
#include "cli/project_discovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "";
}

// Each case builds its own tree, so no file carries over to the next. An empty error marks a case
// that must find a project. The cases include a root project hiding one in a child, a PrjMbd
// winning among children but not in the root, byte order of the names listed, and directories
// named like projects.
TEST(ProjectDiscovery, FindsTheOneProjectOrExplainsWhatToPass) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::string found;  // relative to the root, or empty when an error is expected
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"A.PrjPcb", "x/B.PrjPcb"}, {}, "A.PrjPcb", ""},
           {{"A.PrjPcb", "B.PrjMbd"}, {}, "", "Multiple projects found; pass one explicitly: A.PrjPcb, B.PrjMbd"},
           {{"x/x.PrjPcb", "y/y.PrjMbd"}, {}, "y/y.PrjMbd", ""},
           {{"b/two.PrjPcb", "a/one.PrjPcb"}, {},
            "", "Multiple projects found; pass one explicitly: a/one.PrjPcb, b/two.PrjPcb"},
           {{"B/p.PrjPcb", "a/p.PrjPcb"}, {}, "", "Multiple projects found; pass one explicitly: B/p.PrjPcb, a/p.PrjPcb"},
           {{"P.prjpcb"}, {"Q.PrjPcb"}, "P.prjpcb", ""},
           {{".PrjPcb", "x/y/deep.PrjPcb", "notes.txt"}, {"Q.PrjPcb"}, "",
            "No .PrjPcb or .PrjMbd found in the current directory or its immediate child directories; pass a project "
            "explicitly"},
       }) {
    ScopedTempDir root;
    for (const auto& f : c.files) touch(root.path() / f);
    for (const auto& d : c.dirs) fs::create_directories(root.path() / d);
    auto result = discover_project_file(root.path());
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(*result, root.path() / c.found);
    } else {
      // A failing ASSERT leaves the whole test, so the cases after it do not run.
      ASSERT_FALSE(result.has_value()) << *result;
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

// The only project lies behind the link, so finding anything would mean the link was entered.
TEST(ProjectDiscovery, LinkedDirectoriesAreNotEntered) {
  ScopedTempDir root, elsewhere;
  touch(elsewhere.path() / "far.PrjPcb");
  fs::create_directory_symlink(elsewhere.path(), root.path() / "link");
  auto result = discover_project_file(root.path());
  EXPECT_FALSE(result.has_value());
}

// Child "a" holds a perfectly good project, yet the search must fail because "b" cannot be read.
TEST(ProjectDiscovery, UnlistableChildEndsTheSearchWithItsError) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ScopedTempDir root;
  touch(root.path() / "a" / "a.PrjPcb");
  fs::create_directories(root.path() / "b");
  ::chmod((root.path() / "b").c_str(), 0);
  // The mode is put back before the assertions, since a failing ASSERT would return and leave the
  // directory closed.
  auto result = discover_project_file(root.path());
  ::chmod((root.path() / "b").c_str(), 0755);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace norvex::cli
