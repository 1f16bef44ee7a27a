/*
 * Publishes libraries into temporary folders and checks both outcomes: a replaced destination with
 * every stream intact, or an untouched one with an error that names the failed step. Folder
 * entries are counted after publishing to show that no staged file stays behind. The error texts
 * for a leftover staged file are tested on hand-made failures, without touching the disk. The last
 * test covers opening, from an empty file to a pipe.
 */
#include "pcb/pcblib/publication.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/testing_temp_dir.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts direct entries of every type, names with a leading dot included, so a leftover staged
// file would show. The default iterator marks the end.
std::size_t entry_count(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(PcbLibPublication, ALibraryWrittenBackKeepsEveryStream) {
  norvex::testing::ScopedTempDir dir;
  const PcbLibrary library = parse_bytes(build_library({footprint("R1", {pad("1", 0), track(top(), 10)}), footprint("C1")}));
  // Neither "new" nor "folder" exists yet, so the write has to create both.
  const fs::path destination = dir.path() / "new" / "folder" / "Lib.PcbLib";
  ASSERT_TRUE(write_pcblib_file(library, destination));
  auto reopened = open_pcblib_file(destination);
  ASSERT_TRUE(reopened) << reopened.error().message();
  // canonical() resolves symbolic links, which the temporary folder's path may contain, and needs
  // an existing file, so it can be used only after the write.
  EXPECT_EQ(reopened->name, fs::canonical(destination));
  EXPECT_EQ(reopened->source_path, fs::canonical(destination));
  EXPECT_EQ(reopened->inventory->storages, library.inventory->storages);
  EXPECT_EQ(reopened->inventory->root_class_id, library.inventory->root_class_id);
  // ASSERT, because the loop below uses one index for both inventories; it also makes the order of
  // the streams part of the check.
  ASSERT_EQ(reopened->inventory->streams.size(), library.inventory->streams.size());
  for (std::size_t i = 0; i < library.inventory->streams.size(); ++i) {
    EXPECT_EQ(reopened->inventory->streams[i].path, library.inventory->streams[i].path);
    EXPECT_EQ(reopened->inventory->streams[i].view(), library.inventory->streams[i].view()) << library.inventory->streams[i].path;
  }
  EXPECT_EQ(entry_count(destination.parent_path()), 1u);
}

TEST(PcbLibPublication, BytesThatDoNotProveLeaveTheDestinationAlone) {
  norvex::testing::ScopedTempDir dir;
  const fs::path destination = dir.path() / "Lib.PcbLib";
  // The temporary stream closes at the end of the statement, so "old" is on disk before anything
  // is published.
  std::ofstream(destination) << "old";
  auto refused = publish_staged_pcb_file(destination, "not a compound file", PcbFileKind::Library);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), PcbErrorKind::Ole);
  EXPECT_EQ(refused.error().context().operation, "reopen staged PcbLib");
  EXPECT_EQ(slurp(destination), "old");
  EXPECT_EQ(entry_count(dir.path()), 1u) << "the staged file is removed";

  // The kind changes just the wording of the operation here, since these bytes already fail as a
  // compound file.
  auto board = publish_staged_pcb_file(destination, "x", PcbFileKind::Board);
  EXPECT_EQ(board.error().context().operation, "reopen staged PcbDoc");

  // A directory in the destination's place cannot be replaced by a file.
  const fs::path locked = dir.path() / "Locked.PcbLib";
  fs::create_directory(locked);
  std::ofstream(locked / "inside") << "x";
  // A valid blank library passes the check, so the failure must come from the step that replaces
  // the destination.
  auto blank = author_blank_pcblib();
  ASSERT_TRUE(blank);
  auto replaced = publish_staged_pcb_file(locked, *blank, PcbFileKind::Library);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().kind(), PcbErrorKind::Io);
  EXPECT_EQ(replaced.error().context().operation, "replace destination");
  EXPECT_EQ(replaced.error().context().path, path_text(locked));
  // The two entries are Lib.PcbLib and the directory; the file inside the directory is not
  // counted.
  EXPECT_EQ(entry_count(dir.path()), 2u);

  // The same bytes succeed on a regular file, which shows that the directory was the obstacle, and
  // they replace "old" completely.
  ASSERT_TRUE(publish_staged_pcb_file(destination, *blank, PcbFileKind::Library));
  EXPECT_EQ(slurp(destination), *blank);
}

TEST(PcbLibPublication, AStagedFileLeftBehindIsNamedAfterTheFirstCause) {
  using platform::PublishError;
  const fs::path staged = "out/.norvex-tembly.1.0.tmp";
  const PublishError::Leftover leftover{staged, platform::IoError::simple(platform::IoErrorKind::PermissionDenied, "no")};
  const std::string suffix = "; the staged file out/.norvex-tembly.1.0.tmp could not be removed: no";

  // The error's path is the destination that could not be replaced, while the staged path appears
  // only in the message.
  const PublishError locked{PublishError::Step::Publish, "out/Lib.PcbLib",
                            platform::IoError::simple(platform::IoErrorKind::PermissionDenied, "destination locked"),
                            leftover};
  const PcbError replace = pcb_publish_error(locked, std::nullopt);
  EXPECT_EQ(replace.kind(), PcbErrorKind::Io);
  EXPECT_EQ(replace.context().operation, "replace destination");
  EXPECT_EQ(replace.context().path, "out/Lib.PcbLib");
  EXPECT_EQ(replace.detail().message, "destination locked" + suffix);

  PcbErrorContext context;
  context.operation = "reopen staged PcbLib";
  // The I/O error is left empty because its text is not used when a refusal is passed along.
  const PublishError refused{PublishError::Step::CheckRefused, staged, {}, leftover};
  const PcbError cause = pcb_publish_error(refused, make_pcb_error(PcbErrorKind::Ole, context, "not a compound file"));
  EXPECT_EQ(cause.kind(), PcbErrorKind::Ole);
  EXPECT_EQ(cause.context().operation, "reopen staged PcbLib");
  EXPECT_EQ(cause.detail().message, "not a compound file" + suffix);
}

TEST(PcbFiles, OpeningLibrariesAndBoards) {
  norvex::testing::ScopedTempDir dir;
  const fs::path empty = dir.path() / "Empty.PcbLib";
  // Opening the stream is enough to create a file of zero bytes. It must open as a blank library
  // that has a Library/Data stream and no footprints, not fail as a broken compound file.
  std::ofstream(empty).flush();
  auto blank = open_pcblib_file(empty);
  ASSERT_TRUE(blank) << blank.error().message();
  EXPECT_EQ(blank->name, fs::canonical(empty));
  auto blank_library = parse_pcblib(blank->inventory);
  ASSERT_TRUE(blank_library);
  EXPECT_TRUE(blank_library->catalog.empty());
  EXPECT_TRUE(blank->inventory->stream_bytes("Library/Data"));

  // Bytes have no file behind them: the name is taken as given and there is no source path.
  auto from_bytes = open_pcblib_bytes("", "x.PcbLib");
  ASSERT_TRUE(from_bytes);
  EXPECT_EQ(from_bytes->name, "x.PcbLib");
  EXPECT_FALSE(from_bytes->source_path);

  // Resolving the path is what fails here, so the error carries the path as the caller gave it.
  auto missing = open_pcblib_file(dir.path() / "missing.PcbLib");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), PcbErrorKind::Io);
  EXPECT_EQ(missing.error().context().operation, "resolve PcbLib source path");
  EXPECT_EQ(missing.error().context().path, path_text(dir.path() / "missing.PcbLib"));
  EXPECT_EQ(open_pcbdoc_file(dir.path() / "missing.PcbDoc").error().context().operation, "resolve PcbDoc source path");

  // Unlike the empty file, this one has content and is refused as a compound file. The operation
  // tells a file from bytes and a library from a board.
  const fs::path text = dir.path() / "Text.PcbLib";
  std::ofstream(text) << "not a compound file";
  auto not_compound = open_pcblib_file(text);
  ASSERT_FALSE(not_compound);
  EXPECT_EQ(not_compound.error().kind(), PcbErrorKind::Ole);
  EXPECT_EQ(not_compound.error().context().operation, "open PcbLib file");
  EXPECT_EQ(open_pcbdoc_bytes("abc").error().context().operation, "open PcbDoc bytes");
  EXPECT_EQ(open_pcblib_bytes("abc", "y").error().context().operation, "open PcbLib bytes");

  // A pipe reports no size either, but it is not an empty library.
  const fs::path pipe = dir.path() / "Pipe.PcbLib";
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test; the
  // file type has to be checked before that.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto piped = open_pcblib_file(pipe);
  ASSERT_FALSE(piped);
  EXPECT_EQ(piped.error().kind(), PcbErrorKind::Io);
  EXPECT_EQ(piped.error().detail().message, path_text(fs::canonical(pipe)) + " is not a regular file");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
