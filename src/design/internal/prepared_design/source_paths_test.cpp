/*
 * Checks path resolution against real files in a temporary folder, with one sheet inside the
 * project folder and one beside it. The expected paths go through std::filesystem::canonical too,
 * so a temporary folder that is itself reached through a link still compares equal.
 */
#include "design/internal/prepared_design/source_paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"

namespace norvex::design::internal::prepared_design {
namespace {

class SchematicSourcePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(project_ / "sheets");
    std::filesystem::create_directories(outside_);
    // Each stream is a temporary, closed at the end of its statement, so the file is on disk
    // before a test body runs.
    std::ofstream(project_ / "sheets" / "A.SchDoc") << "a";
    std::ofstream(outside_ / "B.SchDoc") << "b";
  }
  std::string canonical(const std::filesystem::path& path) { return std::filesystem::canonical(path).string(); }

  // Must stay ahead of the two paths below: members are initialised in the order declared, and
  // both read its path.
  norvex::testing::ScopedTempDir temp_;
  std::filesystem::path project_ = temp_.path() / "project";
  std::filesystem::path outside_ = temp_.path() / "elsewhere";
};

TEST_F(SchematicSourcePaths, RecordedPathsResolveAgainstTheProjectFolder) {
  struct Case {
    std::string recorded;
    std::filesystem::path file;
  };
  const Case cases[] = {
      {"", project_},
      {"sheets/A.SchDoc", project_ / "sheets" / "A.SchDoc"},
      {"sheets\\A.SchDoc", project_ / "sheets" / "A.SchDoc"},
      {".\\sheets\\..\\sheets\\A.SchDoc", project_ / "sheets" / "A.SchDoc"},
      {"..\\elsewhere\\B.SchDoc", outside_ / "B.SchDoc"},
      {(outside_ / "B.SchDoc").string(), outside_ / "B.SchDoc"},
  };
  for (const Case& c : cases) {
    const auto resolved = resolve_schematic_source(c.recorded, project_);
    ASSERT_TRUE(resolved.has_value()) << c.recorded << ": " << resolved.error().message();
    // The recorded half is compared as well, so a result that gave back the slashed copy would
    // fail the backslash cases.
    EXPECT_EQ(*resolved, (ResolvedSourcePath{c.recorded, canonical(c.file)}));
  }
}

TEST_F(SchematicSourcePaths, AMissingFileEndsTheResolution) {
  // The missing sheet stands between two that exist, so a first success must not hide the later
  // failure.
  const std::vector<std::string> recorded = {"sheets\\A.SchDoc", "sheets\\Gone.SchDoc", "sheets\\A.SchDoc"};
  const auto resolved = resolve_schematic_sources(recorded, project_);
  ASSERT_FALSE(resolved.has_value());
  EXPECT_TRUE(resolved.error().message().starts_with("cannot resolve schematic source: ")) << resolved.error().message();
  // The empty path counts as an entry, resolved to the project folder, hence two results.
  EXPECT_EQ(resolve_schematic_sources(std::vector<std::string>{"sheets/A.SchDoc", ""}, project_).value().size(), 2u);
}

}  // namespace
}  // namespace norvex::design::internal::prepared_design
