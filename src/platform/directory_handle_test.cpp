#include "platform/directory_handle.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "platform/staged_publication.hpp"

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;

class DirectoryHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/norvex-handle-XXXXXX";
    dir_ = fs::canonical(::mkdtemp(name));
    fs::create_directories(dir_ / "out");
    fs::create_directories(dir_ / "elsewhere");
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

// A file read in pieces hands on exactly the bytes the whole read gives, across the size of one
// piece, and is refused at the same limit.
TEST_F(DirectoryHandleTest, AFileReadInPiecesIsTheFileReadWhole) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  struct Case {
    std::size_t size;
    std::uint64_t limit;
  };
  const Case cases[] = {{0, 0}, {5, 5}, {5, 4}, {65536, 65536}, {65537, 1 << 20}, {200000, 200000}, {200000, 199999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes(c.size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    std::ofstream(dir_ / "out" / "f.bin", std::ios::binary) << bytes;
    std::string pieces;
    std::size_t count = 0;
    const auto read = out->read_in_pieces("f.bin", c.limit, [&](std::string_view piece) {
      pieces.append(piece);
      ++count;
    });
    const auto whole = out->read_at_most("f.bin", c.limit);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(read->exceeded, whole->exceeded);
    EXPECT_EQ(read->size, whole->size);
    EXPECT_TRUE(read->bytes.empty());
    if (whole->exceeded) {
      EXPECT_EQ(count, 0u);
    } else {
      EXPECT_EQ(pieces, bytes);
    }
  }
  EXPECT_TRUE(out->read_in_pieces("missing", 10, [](std::string_view) {}).error().is(IoErrorKind::NotFound));
}

std::vector<fs::path> handle_syncs;
void record_handle_sync(const fs::path& path) { handle_syncs.push_back(path); }

TEST_F(DirectoryHandleTest, WritesReadsAndRenamesOnlyBelowTheHeldFolder) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  auto deep = out->descend("a/b", true);
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ(deep->path(), dir_ / "out" / "a" / "b");
  auto file = deep->create_or_truncate("f.txt");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(file->write_all("bytes").has_value());
  ASSERT_TRUE(file->close().has_value());
  EXPECT_EQ(deep->read_at_most("f.txt", 100)->bytes, "bytes");
  EXPECT_TRUE(deep->read_at_most("f.txt", 2)->exceeded);
  EXPECT_TRUE(deep->create_new("f.txt").error().is(IoErrorKind::AlreadyExists));
  ASSERT_TRUE(deep->rename_replace("f.txt", "g.txt").has_value());
  EXPECT_FALSE(deep->status("f.txt")->has_value());
  EXPECT_TRUE((*deep->status("g.txt"))->is_regular);
  EXPECT_TRUE(out->make_child("a").error().is(IoErrorKind::AlreadyExists));
  EXPECT_EQ(out->identity().value(), file_identity(dir_ / "out").value());
  for (const char* bad : {"..", ".", "a/b", ""}) EXPECT_FALSE(out->create_or_truncate(bad).has_value()) << bad;
  EXPECT_FALSE(out->descend("../elsewhere", true).has_value());
  EXPECT_FALSE(out->descend("/tmp", true).has_value());

  handle_syncs.clear();
  set_directory_sync_observer(record_handle_sync);
  ASSERT_TRUE(deep->sync().has_value());
  set_directory_sync_observer(nullptr);
  EXPECT_EQ(handle_syncs, std::vector<fs::path>{dir_ / "out" / "a" / "b"});
}

// A link put where a folder or a file of the tree is expected is never followed: nothing is
// written, read or made outside the held folder.
TEST_F(DirectoryHandleTest, ALinkInTheTreeIsAnErrorAndNothingLeavesIt) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out" / "sub");
  std::ofstream(dir_ / "elsewhere" / "target.txt") << "theirs";
  fs::create_symlink(dir_ / "elsewhere" / "target.txt", dir_ / "out" / "file.txt");

  EXPECT_FALSE(out->child("sub", true).has_value());
  EXPECT_FALSE(out->descend("sub/x", true).has_value());
  EXPECT_FALSE(out->create_or_truncate("file.txt").has_value());
  EXPECT_FALSE(out->read_at_most("file.txt", 100).has_value());
  EXPECT_TRUE((*out->status("file.txt"))->is_symlink);
  EXPECT_FALSE(DirectoryHandle::open(dir_ / "out" / "sub").has_value());
  EXPECT_EQ(slurp(dir_ / "elsewhere" / "target.txt"), "theirs");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "elsewhere"), fs::directory_iterator{}), 1);
}

// A walk through real folders creates what is missing and stops at the first entry on the way
// that is not a real folder, naming the route up to it and whether it is a link; nothing is made
// beyond it, nor where a link leads.
TEST_F(DirectoryHandleTest, AWalkThroughRealFoldersStopsAtTheFirstLinkOrFile) {
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out" / "link");
  std::ofstream(dir_ / "out" / "file") << "x";
  struct Case {
    fs::path path;
    std::optional<fs::path> not_real;
    bool link;
  };
  const Case cases[] = {
      {dir_ / "out" / "new" / "deeper", std::nullopt, false},
      {dir_ / "out" / "link", dir_ / "out" / "link", true},
      {dir_ / "out" / "link" / "below", dir_ / "out" / "link", true},
      {dir_ / "out" / "file" / "below", dir_ / "out" / "file", false},
      {dir_ / "out" / "gone" / ".." / "link", dir_ / "out" / "link", true},
  };
  for (const Case& c : cases) {
    auto walked = open_real_folder(c.path, true);
    if (!c.not_real) {
      ASSERT_TRUE(walked.has_value()) << c.path;
      EXPECT_TRUE(walked->created) << c.path;
      EXPECT_EQ(walked->handle.path(), c.path) << c.path;
      continue;
    }
    ASSERT_FALSE(walked.has_value()) << c.path;
    EXPECT_EQ(walked.error().not_real, c.not_real) << c.path;
    EXPECT_EQ(walked.error().link, c.link) << c.path;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out" / "gone"));
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
  auto again = open_real_folder(dir_ / "out" / "new", false);
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(again->created);
  EXPECT_TRUE(open_real_folder(dir_ / "out" / "absent", false).error().io.is(IoErrorKind::NotFound));
  auto below = descend_real_folders(again->handle, "deeper/link", false);
  ASSERT_FALSE(below.has_value());
  EXPECT_EQ(below.error().io.kind, IoErrorKind::NotFound);
}

// A descent from a handle gives a handle of its own, the starting folder's for an empty path,
// and refuses a link or a file as readily at its first step as at a later one.
TEST_F(DirectoryHandleTest, ADescentFromAHandleGivesAFolderOfItsOwn) {
  fs::create_directories(dir_ / "out" / "sub" / "deeper");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out" / "link");
  fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out" / "sub" / "link");
  std::ofstream(dir_ / "out" / "file") << "x";
  std::ofstream(dir_ / "out" / "sub" / "deeper" / "mark") << "here";
  struct Case {
    const char* relative;
    std::optional<fs::path> reached;   // the folder reached, or none when refused
    std::optional<fs::path> not_real;  // what was refused
    bool link;
  };
  const Case cases[] = {
      {"", dir_ / "out", std::nullopt, false},
      {"sub/deeper", dir_ / "out" / "sub" / "deeper", std::nullopt, false},
      {"link", std::nullopt, dir_ / "out" / "link", true},
      {"link/below", std::nullopt, dir_ / "out" / "link", true},
      {"sub/link", std::nullopt, dir_ / "out" / "sub" / "link", true},
      {"file/below", std::nullopt, dir_ / "out" / "file", false},
  };
  for (const Case& c : cases) {
    std::optional<RealFolderResult<DirectoryHandle>> walked;
    {
      auto out = DirectoryHandle::open(dir_ / "out");
      ASSERT_TRUE(out.has_value());
      walked = descend_real_folders(*out, c.relative, false);
    }
    // The starting handle is closed by now: what the descent gave holds its folder itself.
    if (c.reached) {
      ASSERT_TRUE(walked->has_value()) << c.relative;
      EXPECT_EQ((*walked)->path(), *c.reached) << c.relative;
      auto listed = (*walked)->status(c.reached->filename() == "deeper" ? "mark" : "sub");
      ASSERT_TRUE(listed.has_value()) << c.relative;
      EXPECT_TRUE(listed->has_value()) << c.relative;
      continue;
    }
    ASSERT_FALSE(walked->has_value()) << c.relative;
    EXPECT_EQ(walked->error().not_real, c.not_real) << c.relative;
    EXPECT_EQ(walked->error().link, c.link) << c.relative;
  }
}

TEST_F(DirectoryHandleTest, AStagedPublicationInsideTheFolderReplacesOrLeavesItAsItWas) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  std::ofstream(dir_ / "out" / "doc.bin") << "old";
  const auto refuse = [](std::string_view) { return false; };
  auto refused = publish_staged_at(*out, "doc.bin", "new", staged_replacement_names(), {.check = refuse});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().step, PublishError::Step::CheckRefused);
  EXPECT_EQ(slurp(dir_ / "out" / "doc.bin"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator{}), 1);

  std::string seen;
  const auto accept = [&](std::string_view bytes) {
    seen = bytes;
    return true;
  };
  ASSERT_TRUE(publish_staged_at(*out, "doc.bin", "new", staged_replacement_names(), {.check = accept}).has_value());
  EXPECT_EQ(seen, "new");
  EXPECT_EQ(slurp(dir_ / "out" / "doc.bin"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator{}), 1);
}

// Staged and placed in two steps: the staged file stands beside the old destination, which
// keeps its bytes until the file is placed; a staged file never placed, or replaced by another,
// is removed.
TEST_F(DirectoryHandleTest, AFileStagedAwayFromItsTurnIsPlacedLaterOrLeavesNothing) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  std::ofstream(dir_ / "out" / "doc.bin") << "old";
  const auto count = [&] { return std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator{}); };
  {
    auto staged = StagedAt::stage(out->duplicate().value(), "doc.bin", "new", staged_review_names());
    ASSERT_TRUE(staged.has_value());
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(slurp(dir_ / "out" / "doc.bin"), "old");
    ASSERT_TRUE(staged->place({.destination_regular_or_missing = true}).has_value());
    EXPECT_EQ(slurp(dir_ / "out" / "doc.bin"), "new");
    EXPECT_EQ(count(), 1);
  }
  {
    auto first = StagedAt::stage(out->duplicate().value(), "doc.bin", "lost", staged_review_names());
    auto second = StagedAt::stage(out->duplicate().value(), "doc.bin", "also lost", staged_review_names());
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(count(), 3);
    *first = std::move(*second);
    EXPECT_EQ(count(), 2);
  }
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(slurp(dir_ / "out" / "doc.bin"), "new");
}

// The folder of a running publication is swapped for a link to another folder after the bytes
// are staged: the rename still happens in the folder held, and nothing reaches the other one.
TEST_F(DirectoryHandleTest, AFolderSwappedForALinkDuringAPublicationKeepsTheWriteInTheHeldFolder) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  const auto swap = [&] {
    fs::rename(dir_ / "out", dir_ / "moved");
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "out");
  };
  ASSERT_TRUE(publish_staged_at(*out, "doc.bin", "new", staged_review_names(),
                                {.destination_regular_or_missing = true, .before_placing = swap})
                  .has_value());
  EXPECT_EQ(slurp(dir_ / "moved" / "doc.bin"), "new");
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "moved"), fs::directory_iterator{}), 1);
}

// The destination turns into a folder or a link while the bytes are staged: the second look
// refuses it, the staged file goes and the entry there is left as it is.
TEST_F(DirectoryHandleTest, ADestinationThatStopsBeingARegularFileIsNotReplaced) {
  auto out = DirectoryHandle::open(dir_ / "out");
  ASSERT_TRUE(out.has_value());
  const std::function<void()> changes[] = {
      [&] { fs::create_directory(dir_ / "out" / "doc.bin"); },
      [&] { fs::create_symlink(dir_ / "elsewhere" / "target.txt", dir_ / "out" / "doc.bin"); },
  };
  for (const auto& change : changes) {
    fs::remove_all(dir_ / "out" / "doc.bin");
    auto refused = publish_staged_at(*out, "doc.bin", "new", staged_review_names(),
                                     {.destination_regular_or_missing = true, .before_placing = change});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().step, PublishError::Step::DestinationNotRegular);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir_ / "out" / "doc.bin")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator{}), 1);
  }
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere" / "target.txt"));
}

}  // namespace
}  // namespace norvex::platform
