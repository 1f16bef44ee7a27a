#include "sch/storage/staged_replacement.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace norvex::sch::schlib {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::size_t entry_count(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

StagedFileCheck accept_all() {
  return [](std::string_view) -> std::expected<void, SchError> { return {}; };
}

TEST(StagedReplacement, ReplacesOnlyAfterTheCheckAcceptsTheBytesReadBack) {
  norvex::testing::ScopedTempDir dir;
  const fs::path destination = dir.path() / "lib.SchLib";
  write(destination, "old");

  std::string seen;
  auto refuse = [&](std::string_view bytes) -> std::expected<void, SchError> {
    seen = bytes;
    return std::unexpected(storage_error("refused"));
  };
  auto refused = publish_staged_schematic_file(destination, "new bytes", refuse);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("refused"), std::string::npos);
  EXPECT_EQ(seen, "new bytes");
  EXPECT_EQ(slurp(destination), "old");
  EXPECT_EQ(entry_count(dir.path()), 1u) << "the staged file is removed";

  ASSERT_TRUE(publish_staged_schematic_file(destination, "new bytes", accept_all()).has_value());
  EXPECT_EQ(slurp(destination), "new bytes");
  EXPECT_EQ(entry_count(dir.path()), 1u);
}

TEST(StagedReplacement, CreatesMissingFoldersAndStagesBesideTheDestination) {
  norvex::testing::ScopedTempDir dir;
  const fs::path destination = dir.path() / "a" / "b" / "out.SchLib";
  ASSERT_TRUE(publish_staged_schematic_file(destination, "", accept_all()).has_value());
  EXPECT_TRUE(fs::exists(destination));
  EXPECT_EQ(fs::file_size(destination), 0u);

  // A bare file name is staged and published in the current directory.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  auto published = publish_staged_schematic_file("bare.SchLib", "x", accept_all());
  fs::current_path(previous);
  ASSERT_TRUE(published.has_value());
  EXPECT_EQ(slurp(dir.path() / "bare.SchLib"), "x");
  EXPECT_EQ(entry_count(dir.path()), 2u);
}

TEST(StagedReplacement, SkipsExistingStagedNamesAndGivesUpAfter128) {
  norvex::testing::ScopedTempDir dir;
  const fs::path destination = dir.path() / "lib.SchLib";
  const std::uint64_t time_value = 12345;
  const std::uint64_t first = peek_staged_name_counter();
  write(dir.path() / staged_file_name(time_value, first), "someone else's");

  auto accept = [](std::string_view) { return true; };
  ASSERT_TRUE(replace_file_staged(destination, "mine", accept, time_value).has_value());
  EXPECT_EQ(slurp(dir.path() / staged_file_name(time_value, first)), "someone else's");
  EXPECT_EQ(slurp(destination), "mine");

  const std::uint64_t next = peek_staged_name_counter();
  for (std::uint64_t k = 0; k < 128; ++k) write(dir.path() / staged_file_name(time_value, next + k), "");
  auto exhausted = replace_file_staged(destination, "other", accept, time_value);
  ASSERT_FALSE(exhausted.has_value());
  const auto& failure = std::get<StagedStepFailure>(exhausted.error());
  EXPECT_EQ(failure.operation, "create unique staged file");
  EXPECT_EQ(failure.path, destination);
  EXPECT_EQ(failure.error.display(), "staged path retry limit reached");
  EXPECT_EQ(slurp(destination), "mine");
}

TEST(StagedReplacement, ReportsSchematicStepNames) {
  norvex::testing::ScopedTempDir dir;
  const fs::path blocker = dir.path() / "file";
  write(blocker, "");
  auto result = publish_staged_schematic_file(blocker / "sub" / "lib.SchLib", "x", accept_all());
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().structured().find("operation: \"create schematic destination directory\""),
            std::string::npos)
      << result.error().structured();
}

TEST(StagedReplacement, NamesCarryTimeAndCounter) {
  EXPECT_EQ(staged_file_name(1700000000000000000ull, 7), ".norvex-tembly.1700000000000000000.7.tmp");
}

}  // namespace
}  // namespace norvex::sch::schlib
