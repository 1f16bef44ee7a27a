#include "cli/staged_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;

std::string read_text(const fs::path& path) { return platform::read_file(path).value(); }

std::size_t entries_in(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(StagedOutput, PublishesBytesAndOneNewlineLeavingNoTemporaryFile) {
  ScopedTempDir dir;
  for (const std::string product : {"{\"a\":1}", ""}) {
    fs::path out = dir.path() / ("product" + std::to_string(product.size()) + ".json");
    ASSERT_TRUE(publish_staged_output(out, product).has_value());
    EXPECT_EQ(read_text(out), product + "\n");
  }
  EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(StagedOutput, NeverReplacesAnExistingDestination) {
  ScopedTempDir dir;
  fs::path out = dir.path() / "product.json";
  std::ofstream(out) << "precious";
  auto result = publish_staged_output(out, "new");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(std::holds_alternative<StagedOutputError::OutputExists>(result.error().kind));
  EXPECT_EQ(result.error().message(), "output already exists");
  EXPECT_EQ(read_text(out), "precious");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(StagedOutput, DanglingLinkAtTheDestinationCountsAsExisting) {
  ScopedTempDir dir;
  fs::path out = dir.path() / "product.json";
  fs::create_symlink(dir.path() / "nowhere", out);
  auto result = publish_staged_output(out, "x");
  ASSERT_FALSE(result.has_value());
  // The link itself is not followed, so the destination name is never replaced; the
  // metadata query that follows links fails, which makes this a publication error.
  EXPECT_TRUE(std::holds_alternative<StagedOutputError::Io>(result.error().kind));
  EXPECT_TRUE(fs::is_symlink(out));
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(StagedOutput, MissingDirectoryFailsAtCreationWithTheSystemError) {
  ScopedTempDir dir;
  auto result = publish_staged_output(dir.path() / "missing" / "product.json", "x");
  ASSERT_FALSE(result.has_value());
  const auto* io = std::get_if<StagedOutputError::Io>(&result.error().kind);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->operation, "create staged output");
  EXPECT_EQ(result.error().message(), "create staged output failed: No such file or directory (os error 2)");
  EXPECT_EQ(result.error().structured(),
            "Io(\"create staged output\", Os { code: 2, kind: NotFound, message: \"No such file or directory\" })");
}

// Runs inside a fresh copy of this test program (started by the test below), so that the
// process-wide attempt counter starts at 0 as it does in a real run.
TEST(StagedOutputFreshProcess, SkipsTakenNamesAndGivesUpAfterSixtyFourAttempts) {
  const char* dir_text = std::getenv("NORVEX_STAGED_OUTPUT_DIR");
  if (dir_text == nullptr) GTEST_SKIP() << "started only by TemporaryNamesAreExhaustedAfterSixtyFourAttempts";
  const fs::path dir = dir_text;
  const std::uint32_t self = platform::process_id();
  for (std::uint64_t n = 0; n < 64; ++n) std::ofstream(dir / platform::staged_output_names().name(self, n)) << "leftover";
  auto first = publish_staged_output(dir / "a.json", "x");
  ASSERT_FALSE(first.has_value());
  EXPECT_TRUE(std::holds_alternative<StagedOutputError::TemporaryNameExhausted>(first.error().kind));
  EXPECT_EQ(first.error().message(), "could not reserve a staged output name");
  EXPECT_FALSE(fs::exists(dir / "a.json"));
  // The next call goes on with counter values 64 to 127, which are free.
  ASSERT_TRUE(publish_staged_output(dir / "b.json", "y").has_value());
  EXPECT_EQ(read_text(dir / "b.json"), "y\n");
  EXPECT_FALSE(fs::exists(dir / platform::staged_output_names().name(self, 64)));
}

TEST(StagedOutput, TemporaryNamesAreExhaustedAfterSixtyFourAttempts) {
  if (std::getenv("NORVEX_STAGED_OUTPUT_DIR") != nullptr) GTEST_SKIP();
  ScopedTempDir dir;
  // The fresh process runs the one test whole: a shard of this run would hand it to another shard.
  std::string command = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE "
                        "NORVEX_STAGED_OUTPUT_DIR='" + dir.path().string() +
                        "' /proc/" + std::to_string(::getpid()) +
                        "/exe --gtest_filter=StagedOutputFreshProcess.* >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "b.json"));
  EXPECT_EQ(entries_in(dir.path()), 64u + 1u);  // the leftovers and the product, no temporary file
}

TEST(StagedOutput, BareFileNameLandsInTheCurrentDirectory) {
  ScopedTempDir dir;
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(2);
    auto result = publish_staged_output("bare.json", "z");
    ::_exit(result.has_value() ? 0 : 1);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  EXPECT_EQ(WEXITSTATUS(wstatus), 0);
  EXPECT_EQ(read_text(dir.path() / "bare.json"), "z\n");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

}  // namespace
}  // namespace norvex::cli
