/*
 * Checks that the error which made a publication fail survives the removal of its staged file. The
 * tests work in a real temporary directory, so both the successful and the failing removal come
 * from the file system itself.
 */
#include "pcb/staged_file_cleanup.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"

namespace norvex::pcb {
namespace {

// Starts without a cleanup failure, so one found after the call must have come from the removal.
StagedIoError replace_failure(const std::filesystem::path& destination) {
  return StagedIoError{destination, "replace destination",
                       platform::IoError::simple(platform::IoErrorKind::PermissionDenied, "destination locked"),
                       std::nullopt};
}

TEST(StagedFileCleanup, KeepsThePendingErrorWhenTheStagedFileIsGoneOrRemoved) {
  norvex::testing::ScopedTempDir dir;
  const auto destination = dir.path() / "out.PcbLib";
  const auto staged = dir.path() / ".staged.tmp";

  // Never created.
  StagedIoError missing = remove_staged_file(staged, replace_failure(destination));
  EXPECT_EQ(missing.operation, "replace destination");
  EXPECT_EQ(missing.path, destination);
  EXPECT_FALSE(missing.cleanup_failure);

  // The temporary stream closes at the end of the statement, so the bytes are written and the file
  // is no longer open when it is removed. Windows may refuse to delete an open file.
  std::ofstream(staged) << "staged bytes";
  StagedIoError removed = remove_staged_file(staged, replace_failure(destination));
  EXPECT_FALSE(std::filesystem::exists(staged));
  EXPECT_EQ(removed.operation, "replace destination");
  EXPECT_EQ(removed.message(), "destination locked");
  EXPECT_FALSE(removed.cleanup_failure);
}

TEST(StagedFileCleanup, AFailedRemovalIsAddedToTheFirstCauseNotSwappedForIt) {
  norvex::testing::ScopedTempDir dir;
  const auto destination = dir.path() / "out.PcbLib";
  // A directory in the staged file's place exists but cannot be unlinked like a file.
  const auto staged = dir.path() / ".staged.tmp";
  std::filesystem::create_directory(staged);
  // The content makes the directory non-empty, so even a call that can remove empty directories
  // fails.
  std::ofstream(staged / "inside") << "x";

  StagedIoError reported = remove_staged_file(staged, replace_failure(destination));
  EXPECT_EQ(reported.operation, "replace destination");
  EXPECT_EQ(reported.path, destination);
  ASSERT_TRUE(reported.cleanup_failure);
  EXPECT_EQ(reported.cleanup_failure->path, staged);
  EXPECT_TRUE(std::filesystem::exists(staged));
  // Only the start is compared, since the operating system's own text follows it.
  EXPECT_TRUE(reported.message().starts_with("destination locked; the staged file " + staged.string() +
                                             " could not be removed: "))
      << reported.message();
  EXPECT_NE(reported.structured().find("cleanup_failure: CleanupFailure {"), std::string::npos)
      << reported.structured();
}

}  // namespace
}  // namespace norvex::pcb
