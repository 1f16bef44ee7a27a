#include "platform/placed_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_handle.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> flushed_folders;
void record_flush(const fs::path& folder) { flushed_folders.push_back(folder); }

class PlacedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/norvex-replaced-XXXXXX";
    dir_ = fs::canonical(::mkdtemp(name));
    folder_ = DirectoryHandle::open(dir_).value();
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The descriptors of this process that name a file of the folder whose last name is gone.
  int gone_files_held() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (!error && target.starts_with(dir_.string()) && target.ends_with(" (deleted)")) ++count;
    }
    return count;
  }
  PublishResult<void> publish(ReplacedFiles& replaced, std::string_view name, std::string_view bytes,
                              std::function<void()> before_placing = {}) const {
    return publish_staged_at(*folder_, name, bytes, staged_review_names(),
                             {.destination_regular_or_missing = true,
                              .before_placing = std::move(before_placing),
                              .replaced = &replaced});
  }

  fs::path dir_;
  std::optional<DirectoryHandle> folder_;
};

// The file a publication replaces is held, its data alive though its name now gives the new
// bytes, until it is closed; a publication that replaces nothing, or is refused, holds nothing.
TEST_F(PlacedFilesTest, APublicationHoldsOnlyTheFileItReplaced) {
  struct Case {
    const char* name;
    const char* before;  // the destination's bytes beforehand, or null when absent
    bool becomes_folder;  // the destination turns into a folder before the rename
    std::size_t held;
  };
  const Case cases[] = {
      {"replaced", "old bytes", false, 1},
      {"new", nullptr, false, 0},
      {"refused", nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplacedFiles replaced;
    const fs::path destination = dir_ / c.name;
    if (c.before != nullptr) std::ofstream(destination) << c.before;
    const auto swap = [&] {
      if (c.becomes_folder) fs::create_directory(destination);
    };
    auto published = publish(replaced, c.name, "new bytes", swap);
    EXPECT_EQ(published.has_value(), !c.becomes_folder);
    if (!c.becomes_folder) {
      EXPECT_EQ(slurp(destination), "new bytes");
    }
    EXPECT_EQ(replaced.held(), c.held);
    EXPECT_EQ(gone_files_held(), static_cast<int>(c.held));
  }
  EXPECT_EQ(gone_files_held(), 0);
}

// A thread closing them as they come closes every file kept, and returns once the closing is
// ended; a file kept after that is closed at once.
TEST_F(PlacedFilesTest, TheClosingThreadLetsGoOfEveryReplacedFile) {
  ReplacedFiles replaced;
  std::thread closing([&] { replaced.close_until_ended(); });
  for (int i = 0; i < 8; ++i) {
    std::ofstream(dir_ / "doc.bin") << "version " << i;
    ASSERT_TRUE(publish(replaced, "doc.bin", "next").has_value());
  }
  replaced.end();
  closing.join();
  EXPECT_EQ(replaced.held(), 0u);
  EXPECT_EQ(gone_files_held(), 0);
  std::ofstream(dir_ / "doc.bin") << "after";
  ASSERT_TRUE(publish(replaced, "doc.bin", "last").has_value());
  EXPECT_EQ(replaced.held(), 0u);
  EXPECT_EQ(gone_files_held(), 0);
}

// With no thread closing them, no more than the bound are held: each later one is closed as it
// is kept.
TEST_F(PlacedFilesTest, NoMoreThanTheBoundAreHeldWhileNoneCloses) {
  ReplacedFiles replaced;
  for (std::size_t i = 0; i < ReplacedFiles::kMostHeld + 3; ++i) {
    std::ofstream(dir_ / "doc.bin") << "version " << i;
    ASSERT_TRUE(publish(replaced, "doc.bin", "next").has_value());
  }
  EXPECT_EQ(replaced.held(), ReplacedFiles::kMostHeld);
  EXPECT_EQ(gone_files_held(), static_cast<int>(ReplacedFiles::kMostHeld));
}

// Publications left to the folders' flushes flush nothing as they place their files; the flush
// then makes one for each folder renamed in, in the order first renamed in, and forgets them.
TEST_F(PlacedFilesTest, FoldersRenamedInAreFlushedOnceEachWhenAsked) {
  fs::create_directory(dir_ / "inner");
  auto inner = DirectoryHandle::open(dir_ / "inner").value();
  FolderFlushes flushes;
  const auto place = [&](const DirectoryHandle& folder, std::string_view name) {
    return publish_staged_at(folder, name, "bytes", staged_review_names(),
                             {.destination_regular_or_missing = true, .flushes = &flushes});
  };
  flushed_folders.clear();
  set_directory_sync_observer(record_flush);
  ASSERT_TRUE(place(inner, "a").has_value());
  ASSERT_TRUE(place(*folder_, "b").has_value());
  ASSERT_TRUE(place(inner, "c").has_value());
  EXPECT_TRUE(flushed_folders.empty());
  EXPECT_EQ(flushes.pending(), 2u);
  EXPECT_TRUE(flushes.flush().has_value());
  EXPECT_EQ(flushed_folders, (std::vector<fs::path>{dir_ / "inner", dir_}));
  EXPECT_EQ(flushes.pending(), 0u);
  EXPECT_TRUE(flushes.flush().has_value());
  set_directory_sync_observer(nullptr);
  EXPECT_EQ(flushed_folders.size(), 2u);
  EXPECT_EQ(slurp(dir_ / "inner" / "c"), "bytes");
}

// While a thread flushes them, staged files are flushed there and each is placed with its bytes,
// in whatever order they are placed; one never placed leaves nothing. Before that thread runs and
// after it has ended, a staged file is flushed as it is written.
TEST_F(PlacedFilesTest, StagedFilesAreFlushedOnTheFlushingThreadWhileItRuns) {
  FileFlushes flushes;
  const auto stage = [&](std::string_view name, std::string_view bytes) {
    return StagedAt::stage(folder_->duplicate().value(), name, bytes, staged_review_names(), std::nullopt, &flushes);
  };
  const auto place = [](StagedAt& staged) { return staged.place({.destination_regular_or_missing = true}); };
  auto early = stage("early", "before the thread");
  ASSERT_TRUE(early.has_value());
  ASSERT_TRUE(place(*early).has_value());
  EXPECT_EQ(flushes.flushed(), 0u);

  std::thread flushing([&] { flushes.flush_until_ended(); });
  while (!flushes.running()) std::this_thread::yield();
  std::vector<StagedAt> staged;
  for (int i = 0; i < 8; ++i) {
    auto file = stage("doc" + std::to_string(i), "bytes " + std::to_string(i));
    ASSERT_TRUE(file.has_value());
    staged.push_back(std::move(*file));
  }
  ASSERT_TRUE(stage("dropped", "never placed").has_value());
  // A rename may flush its own file when the thread has not come to it yet; here each has been.
  while (flushes.flushed() < 9) std::this_thread::yield();
  for (int i = 7; i >= 0; --i) ASSERT_TRUE(place(staged[static_cast<std::size_t>(i)]).has_value());
  flushes.end();
  flushing.join();
  EXPECT_FALSE(flushes.running());
  EXPECT_EQ(flushes.flushed(), 9u);

  auto late = stage("late", "after the thread");
  ASSERT_TRUE(late.has_value());
  ASSERT_TRUE(place(*late).has_value());
  EXPECT_EQ(flushes.flushed(), 9u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"doc0", "doc1", "doc2", "doc3", "doc4", "doc5", "doc6", "doc7", "early",
                                             "late"}));
  EXPECT_EQ(slurp(dir_ / "doc3"), "bytes 3");
  EXPECT_EQ(slurp(dir_ / "early"), "before the thread");
  EXPECT_EQ(slurp(dir_ / "late"), "after the thread");
}

}  // namespace
}  // namespace norvex::platform
