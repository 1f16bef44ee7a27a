#include "refactor/source/path_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing_temp_dir.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;

// A project folder whose own name holds a backslash, as a name may on this host: a project's
// reference reads its backslashes as separators, and a path of this host below the folder is
// found as it is, where its backslash used to be read as a separator too and name nothing.
TEST(ResolveProjectSourcePath, ABackslashInTheFolderIsPartOfItsName) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path()) / "case:Sheets\\A.SchDoc@project";
  fs::create_directories(folder / "Sheets");
  std::ofstream(folder / "Sheets" / "Main.SchDoc") << "x";
  struct Case {
    std::string reference;
    bool found;
  };
  const Case cases[] = {
      {"Sheets\\Main.SchDoc", true},
      {"Sheets/Main.SchDoc", true},
      {(folder / "Sheets" / "Main.SchDoc").string(), true},
      {"Sheets\\Gone.SchDoc", false},
  };
  for (const Case& c : cases) {
    const auto resolved = resolve_project_source_path(folder, c.reference);
    EXPECT_EQ(resolved.has_value(), c.found) << c.reference;
    if (resolved) EXPECT_EQ(*resolved, fs::path("Sheets/Main.SchDoc")) << c.reference;
  }
}

}  // namespace
}  // namespace norvex::refactor
