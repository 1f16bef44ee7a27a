/*
 * Publishes into scratch folders and looks at what is left on disk: the destination's content, the
 * number of entries and the error's operation name. The first two tests cover replacement, refusal
 * and folder creation; the last runs a table of failures under a fixed stamp, which lets it
 * predict the staged names and occupy or swap them. The staged-name counter is shared by its
 * cases, so names are computed when a case runs and not when the table is built.
 */
#include "sch/storage/staged_replacement.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/staged_publication.hpp"

namespace norvex::sch::schlib {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller goes on.
void write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Counts direct entries only; a nested folder counts as one whatever it holds.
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
    // Copied into a string so that the content can be compared after the publication has returned.
    seen = bytes;
    return std::unexpected(storage_error("refused"));
  };
  auto refused = publish_staged_schematic_file(destination, "new bytes", refuse);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("refused"), std::string::npos);
  EXPECT_EQ(seen, "new bytes");
  EXPECT_EQ(slurp(destination), "old");
  // Only the old destination may remain; a second entry would be a staged file left behind.
  EXPECT_EQ(entry_count(dir.path()), 1u) << "the staged file is removed";

  ASSERT_TRUE(publish_staged_schematic_file(destination, "new bytes", accept_all()).has_value());
  EXPECT_EQ(slurp(destination), "new bytes");
  EXPECT_EQ(entry_count(dir.path()), 1u);
}

TEST(StagedReplacement, CreatesMissingFoldersAndStagesBesideTheDestination) {
  norvex::testing::ScopedTempDir dir;
  const fs::path destination = dir.path() / "a" / "b" / "out.SchLib";
  // Empty content is a valid publication: the file must exist with size 0, and both missing folder
  // levels are created on the way.
  ASSERT_TRUE(publish_staged_schematic_file(destination, "", accept_all()).has_value());
  EXPECT_TRUE(fs::exists(destination));
  EXPECT_EQ(fs::file_size(destination), 0u);

  // A bare file name is staged and published in the current directory.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  auto published = publish_staged_schematic_file("bare.SchLib", "x", accept_all());
  // The current directory belongs to the whole process, so it is restored before the assertion,
  // which would leave the test on failure.
  fs::current_path(previous);
  ASSERT_TRUE(published.has_value());
  EXPECT_EQ(slurp(dir.path() / "bare.SchLib"), "x");
  // The two entries are the folder "a" and the bare file.
  EXPECT_EQ(entry_count(dir.path()), 2u);
}

TEST(StagedReplacement, ReportsEachFailureUnderItsSchematicStep) {
  norvex::testing::ScopedTempDir dir;
  const std::uint64_t stamp = 12345;
  const auto staged_name = [&](std::uint64_t counter) {
    return platform::staged_replacement_names().name(stamp, counter);
  };
  struct Case {
    const char* name;
    // A function and not a path, because it runs just before its own publication, when the counter
    // has the value the case relies on.
    std::function<fs::path()> prepare;  // gives the destination
    StagedFileCheck check;
    const char* operation;  // null: the check's own error
  };
  const Case cases[] = {
      {"folder blocked by a file",
       [&] {
         write(dir.path() / "file", "");
         return dir.path() / "file" / "sub" / "lib.SchLib";
       },
       accept_all(), "create schematic destination directory"},
      {"every name taken",
       [&] {
         // Occupies 128 consecutive names from the next counter on. The expected error shows that
         // the search for a free name gives up within them and does not overwrite a file it finds
         // there.
         const std::uint64_t next = platform::staged_replacement_names().next_counter();
         for (std::uint64_t k = 0; k < 128; ++k) write(dir.path() / staged_name(next + k), "someone else's");
         return dir.path() / "taken.SchLib";
       },
       accept_all(), "create unique staged schematic"},
      {"destination is a folder",
       [&] {
         // The inner folder makes the destination non-empty, so a rename could not replace it even
         // if it were tried.
         fs::create_directories(dir.path() / "folder.SchLib" / "inside");
         return dir.path() / "folder.SchLib";
       },
       accept_all(), "replace schematic destination"},
      {"refused", [&] { return dir.path() / "refused.SchLib"; },
       [](std::string_view) -> std::expected<void, SchError> { return std::unexpected(storage_error("refused")); },
       nullptr},
      {"staged file cannot be removed", [&] { return dir.path() / "stuck.SchLib"; },
       [&](std::string_view) -> std::expected<void, SchError> {
         // The staged file of this try becomes a folder that cannot be unlinked like a file.
         const fs::path staged = dir.path() / staged_name(platform::staged_replacement_names().next_counter() - 1);
         // The check runs while the staged file exists, so it can swap that file for a non-empty
         // folder, which an unlink cannot remove. The check also refuses, yet the cleanup error is
         // expected: schematic_publish_error looks at the leftover before the failed step.
         fs::remove(staged);
         fs::create_directories(staged / "inside");
         return std::unexpected(storage_error("refused"));
       },
       "clean staged schematic file"},
  };
  for (const Case& c : cases) {
    const fs::path destination = c.prepare();
    // Content and stamp are the same for each case, so the outcome depends on the prepared folder
    // and the check.
    auto result = publish_staged_schematic_file(destination, "x", c.check, stamp);
    ASSERT_FALSE(result.has_value()) << c.name;
    const std::string text = result.error().structured();
    if (c.operation == nullptr) {
      EXPECT_NE(text.find("refused"), std::string::npos) << c.name << ": " << text;
    } else {
      EXPECT_NE(text.find(std::string("operation: \"") + c.operation + "\""), std::string::npos)
          << c.name << ": " << text;
    }
    // Holds for the folder case too, where the destination exists but is still a directory.
    EXPECT_FALSE(fs::is_regular_file(destination)) << c.name;
  }
  // The names after the taken ones are free again.
  EXPECT_TRUE(publish_staged_schematic_file(dir.path() / "x.SchLib", "x", accept_all(), stamp).has_value());
}

}  // namespace
}  // namespace norvex::sch::schlib
