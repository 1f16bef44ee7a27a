/*
 * Checks staged publication against the real file system by calling it and then looking at what is
 * left on disk. The fixture gives a test its own empty folder, and the sorted listing of that
 * folder is the main evidence: a publication that succeeds or fails must leave no temporary name
 * beside the destination. Failures are provoked with real obstacles such as names already taken, a
 * missing folder or a file size limit. Cases that change state of the whole process, the size
 * limit or the current directory, run in a forked child and report through its exit status. The
 * folder-flush observer and TMPDIR are changed in the test process itself and put back there.
 */
#include "platform/staged_publication.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/files.hpp"

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;
using Step = PublishError::Step;

class StagedPublicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // array. The returned pointer refers to this local array; assigning it to dir_ copies the text
    // before the array goes out of scope.
    char name[] = "/tmp/norvex-publication-XXXXXX";
    dir_ = ::mkdtemp(name);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sorted because a folder listing has no guaranteed order. Names beginning with a dot are
  // included, which the tests rely on: a forgotten staged file would show up here and break the
  // comparison.
  std::vector<std::string> entries() const {
    auto names = list_directory(dir_).value();
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// The stamp and counter are passed in directly, so forming these names takes nothing from the
// shared process-wide counters that the other tests advance.
TEST(TemporaryNames, FamiliesFormTheirNamesFromStampAndCounter) {
  EXPECT_EQ(staged_output_names().name(4242, 0), ".norvex-skelder-output-4242-0.tmp");
  EXPECT_EQ(staged_replacement_names().name(1700000000000000000ull, 7), ".norvex-tembly.1700000000000000000.7.tmp");
  EXPECT_EQ(staged_output_names().current_stamp(), std::uint64_t{static_cast<std::uint32_t>(::getpid())});
  EXPECT_EQ(staged_output_names().tries(), 64);
  EXPECT_EQ(staged_replacement_names().tries(), 128);
}

TEST_F(StagedPublicationTest, PublishesThePiecesLeavingOnlyTheDestination) {
  // One row of the table: the destination's state beforehand, the way of publishing and the step
  // expected to fail. No failure step means that the publication must succeed.
  struct Case {
    const char* name;
    const char* before;  // the destination's content beforehand, or null when absent
    Publication how;
    std::optional<Step> failure;
  };
  const Case cases[] = {
      {"new-replace", nullptr, Publication::Replace, std::nullopt},
      {"old-replace", "old", Publication::Replace, std::nullopt},
      {"new-link", nullptr, Publication::WithoutReplacing, std::nullopt},
      {"old-link", "old", Publication::WithoutReplacing, Step::Publish},
  };
  for (const Case& c : cases) {
    const fs::path destination = dir_ / c.name;
    if (c.before != nullptr) std::ofstream(destination) << c.before;
    // The empty piece in the middle must neither end the file early nor add anything: "ab", "" and
    // "c\n" give the four bytes "abc\n".
    auto published = publish_staged(destination, {"ab", "", "c\n"}, staged_output_names(), {.how = c.how});
    if (!c.failure) {
      ASSERT_TRUE(published) << c.name;
      EXPECT_EQ(read_file(destination).value(), "abc\n") << c.name;
    } else {
      ASSERT_FALSE(published) << c.name;
      EXPECT_EQ(published.error().step, c.failure) << c.name;
      EXPECT_TRUE(published.error().source.is(IoErrorKind::AlreadyExists)) << c.name;
      EXPECT_EQ(published.error().path, destination) << c.name;
      EXPECT_FALSE(published.error().leftover) << c.name;
      // Only the old-link row gets here, so c.before is not null and the old content must have
      // survived the refused link.
      EXPECT_EQ(read_file(destination).value(), c.before) << c.name;
    }
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"new-link", "new-replace", "old-link", "old-replace"}));
}

TEST_F(StagedPublicationTest, SkipsTakenNamesWithoutOpeningThemAndGivesUpAfterItsTries) {
  // A family of its own starts its counter at 0, and with the fixed stamp 5 the names can be told
  // in advance: .t.5.0.tmp, .t.5.1.tmp and so on.
  TemporaryNames names(".t.", NameStamp::PublicationTime, '.', 3, "all taken");
  const PublishOptions options{.stamp = 5};
  std::ofstream(dir_ / ".t.5.0.tmp") << "keep";
  // A dangling link: exclusive creation treats the entry itself as taken, whereas an open that
  // followed it would create "nowhere", which is checked for below.
  fs::create_symlink(dir_ / "nowhere", dir_ / ".t.5.1.tmp");
  ASSERT_TRUE(publish_staged(dir_ / "out", {"new"}, names, options));
  EXPECT_EQ(read_file(dir_ / "out").value(), "new");
  EXPECT_EQ(read_file(dir_ / ".t.5.0.tmp").value(), "keep");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  // Counters 0 and 1 met taken names and 2 succeeded, so the third and last allowed try was the
  // one used, and 3 comes next.
  EXPECT_EQ(names.next_counter(), 3u);

  // Three names in a row taken: nothing is created and the destination stays.
  for (int k = 3; k < 6; ++k) std::ofstream(dir_ / (".t.5." + std::to_string(k) + ".tmp")) << "";
  // This publication tries counters 3, 4 and 5, all just occupied, and so uses up its three tries.
  auto exhausted = publish_staged(dir_ / "out", {"other"}, names, options);
  ASSERT_FALSE(exhausted);
  EXPECT_EQ(exhausted.error().step, Step::NamesTaken);
  EXPECT_EQ(exhausted.error().path, dir_ / "out");
  EXPECT_TRUE(exhausted.error().source.is(IoErrorKind::AlreadyExists));
  EXPECT_EQ(exhausted.error().source.display(), "all taken");
  EXPECT_EQ(read_file(dir_ / "out").value(), "new");
  // The staged name with counter 2 is not among them, because the rename turned it into "out".
  EXPECT_EQ(entries().size(), 6u);  // the destination, the two names met first and the three taken
  // The next publication goes on with the next counter values.
  ASSERT_TRUE(publish_staged(dir_ / "out", {"third"}, names, options));
  // The failed publication used up its counters, so this one starts at 6, whose name is free;
  // restarting at 3 would have failed again.
  EXPECT_EQ(read_file(dir_ / "out").value(), "third");
}

TEST_F(StagedPublicationTest, ChecksTheBytesReadBackBeforeTheDestinationIsTouched) {
  const fs::path destination = dir_ / "lib";
  std::ofstream(destination) << "old";
  std::string seen;
  auto refuse = [&](std::string_view bytes) {
    // Copies the bytes, so the comparison after the call does not depend on how long the view
    // stays valid.
    seen = bytes;
    return false;
  };
  auto refused = publish_staged(destination, {"new ", "bytes"}, staged_replacement_names(), {.check = refuse});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().step, Step::CheckRefused);
  // The check is handed the whole file at once, with the two pieces already joined.
  EXPECT_EQ(seen, "new bytes");
  EXPECT_EQ(read_file(destination).value(), "old");
  EXPECT_EQ(entries(), std::vector<std::string>{"lib"});

  auto accepted = publish_staged(destination, {"new bytes"}, staged_replacement_names(),
                                 {.check = [](std::string_view bytes) { return bytes == "new bytes"; }});
  ASSERT_TRUE(accepted);
  EXPECT_EQ(read_file(destination).value(), "new bytes");
  EXPECT_EQ(entries(), std::vector<std::string>{"lib"});
}

TEST_F(StagedPublicationTest, AStagedFileThatCannotBeRemovedIsReportedWithTheFirstCause) {
  // With one try, stamp 9 and a fresh counter, the staged file can only be .t.9.0.tmp, so the
  // check below knows which path to swap.
  TemporaryNames names(".t.", NameStamp::PublicationTime, '.', 1, "all taken");
  const fs::path staged = dir_ / ".t.9.0.tmp";
  // The check puts a folder that cannot be unlinked like a file in the staged file's place.
  auto swap_for_folder = [&](std::string_view) {
    fs::remove(staged);
    fs::create_directory(staged);
    // Content in the folder also defeats a removal that would accept an empty folder.
    std::ofstream(staged / "inside") << "x";
    return false;
  };
  auto refused = publish_staged(dir_ / "out", {"x"}, names, {.check = swap_for_folder, .stamp = 9});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().step, Step::CheckRefused);
  ASSERT_TRUE(refused.error().leftover);
  EXPECT_EQ(refused.error().leftover->path, staged);
  // Linux's unlink answers EISDIR for a folder. That second error is kept in the leftover, while
  // the step above still names the refusal that came first.
  EXPECT_TRUE(refused.error().leftover->source.is(IoErrorKind::IsADirectory));
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(StagedPublicationTest, FoldersAreCreatedOnlyWhenAsked) {
  const fs::path destination = dir_ / "a" / "b" / "out";
  // Default options leave create_folders false, so the missing parent shows up as a failure to
  // create the staged file.
  auto missing = publish_staged(destination, {"x"}, staged_output_names(), {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().step, Step::CreateStaged);
  EXPECT_TRUE(missing.error().source.is(IoErrorKind::NotFound));
  EXPECT_TRUE(entries().empty());

  ASSERT_TRUE(publish_staged(destination, {"x"}, staged_output_names(), {.create_folders = true}));
  EXPECT_EQ(read_file(destination).value(), "x");

  std::ofstream(dir_ / "file") << "";
  auto blocked = publish_staged(dir_ / "file" / "sub" / "out", {"x"}, staged_output_names(), {.create_folders = true});
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().step, Step::CreateFolder);
  // The path reported is the folder that was asked for, not the regular file "file" above it that
  // stands in the way.
  EXPECT_EQ(blocked.error().path, dir_ / "file" / "sub");
}

// Runs `work` in a child whose files may not grow past 4 bytes; its verdict is the child's
// exit status.
void expect_with_four_byte_files(const std::function<bool()>& work) {
  // The limit cannot be raised again by an ordinary process once its hard value is lowered, so
  // only a child takes it on. Ignoring SIGXFSZ there makes an oversized write fail with EFBIG
  // instead of killing the child. The child leaves through _exit, which skips the exit handlers
  // and stream buffers inherited from the test process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    // Status 3 tells a limit that could not be set from a false verdict, which is 1.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StagedPublicationTest, AFailedWriteRemovesItsStagedFile) {
  // The write fails half-way.
  expect_with_four_byte_files([&] {
    // Twenty bytes against a limit of four. The outcome is returned as a bool because an
    // expectation failing in the child would not be counted in the parent.
    auto published = publish_staged(dir_ / "out", {"more than four bytes"}, staged_output_names(), {});
    return !published && published.error().step == Step::WriteStaged &&
           published.error().source.is(IoErrorKind::FileTooLarge) && !published.error().leftover;
  });
  EXPECT_TRUE(entries().empty());
}

TEST_F(StagedPublicationTest, ABareNameIsStagedAndPublishedInTheCurrentDirectory) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The current directory belongs to the whole process, so the change is made in the child.
    if (::chdir(dir_.c_str()) != 0) ::_exit(2);
    // A bare name has an empty parent path, and asking for folders to be created must not turn
    // that into an error.
    auto published = publish_staged("bare", {"z"}, staged_replacement_names(), {.create_folders = true});
    ::_exit(published ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir_ / "bare").value(), "z");
  EXPECT_EQ(entries(), std::vector<std::string>{"bare"});
}

// What the folder-sync observer saw: each folder flushed, and what the destination being
// published held at that moment.
struct SyncRecord {
  fs::path folder;
  std::string destination_bytes;
};
// Shared with the observer, which is a plain function and has no other way to reach the test's
// state.
std::vector<SyncRecord> sync_records;
fs::path watched_destination;

void record_sync(const fs::path& folder) {
  // The destination is read during the flush itself. Had the flush come before the rename or link,
  // the record would hold "(absent)" instead of "new".
  sync_records.push_back({folder, read_file(watched_destination).value_or("(absent)")});
}

TEST_F(StagedPublicationTest, TheFolderIsFlushedAfterTheFileIsInPlace) {
  set_directory_sync_observer(record_sync);
  for (Publication how : {Publication::Replace, Publication::WithoutReplacing}) {
    watched_destination = dir_ / (how == Publication::Replace ? "replaced" : "linked");
    // Emptied for each way of publishing, so the size check below counts the flushes of one
    // publication.
    sync_records.clear();
    ASSERT_TRUE(publish_staged(watched_destination, {"new"}, staged_output_names(), {.how = how}));
    ASSERT_EQ(sync_records.size(), 1u);
    EXPECT_EQ(sync_records[0].folder, dir_);
    EXPECT_EQ(sync_records[0].destination_bytes, "new");
  }
  set_directory_sync_observer(nullptr);
  EXPECT_EQ(entries(), (std::vector<std::string>{"linked", "replaced"}));
}

// A product written as it is made stands under its staged name only; the destination's name
// comes with the publication, and a product dropped or refused leaves nothing.
TEST_F(StagedPublicationTest, AStagedOutputTakesItsNameOnlyWhenPublished) {
  // The destination's content beforehand (null when absent: a taken name refuses the
  // publication) and whether the product is published or dropped.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"published", nullptr, true},
      {"dropped", nullptr, false},
      {"taken", "old", true},
  };
  for (const auto& [name, before, publish] : cases) {
    const fs::path destination = dir_ / name;
    if (before != nullptr) std::ofstream(destination) << before;
    {
      // The enclosing block ends this object's life before the folder is examined, which is what
      // removes the staged file in the "dropped" case.
      auto out = StagedOutputFile::beside(destination, staged_output_names());
      ASSERT_TRUE(out.write("ab") && out.write("") && out.write("c\n")) << name;
      EXPECT_EQ(out.size(), 4u) << name;
      ASSERT_TRUE(out.staged_path()) << name;
      EXPECT_EQ(out.staged_path()->parent_path(), dir_) << name;
      // Looks at the entry itself while the product is written but unpublished: the destination
      // exists only if the case put it there.
      EXPECT_EQ(status_of_link(destination).has_value(), before != nullptr) << name;
      if (publish) {
        auto published = out.publish();
        EXPECT_EQ(published.has_value(), before == nullptr) << name;
        if (!published) {
          EXPECT_EQ(published.error().step, Step::Publish) << name;
          EXPECT_TRUE(published.error().source.is(IoErrorKind::AlreadyExists)) << name;
          EXPECT_FALSE(published.error().leftover) << name;
        }
        // Holds after a refused publication as well: the staged name is given up either way.
        EXPECT_FALSE(out.staged_path()) << name;
      }
    }
    auto after = read_file(destination);
    if (before != nullptr) {
      EXPECT_EQ(after.value(), before) << name;
    } else if (publish) {
      EXPECT_EQ(after.value(), "abc\n") << name;
    } else {
      EXPECT_FALSE(after) << name;
    }
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"published", "taken"}));
}

// A write that fails is kept, later writes are dropped, and the publication tells it and
// removes the staged file; a staged file that could not even be made is told the same way.
TEST_F(StagedPublicationTest, AStagedOutputTellsItsFirstFailureWhenPublished) {
  expect_with_four_byte_files([&] {
    auto out = StagedOutputFile::beside(dir_ / "out", staged_output_names());
    // Two bytes fit under the limit of four and the next twenty do not. The later "x" is turned
    // down because a failure is already kept, and size() stays at 2 since the failed and dropped
    // writes are not counted.
    const bool writes = out.write("ab") && !out.write("more than four bytes") && !out.write("x") && out.size() == 2;
    auto published = out.publish();
    return writes && !published && published.error().step == Step::WriteStaged &&
           published.error().source.is(IoErrorKind::FileTooLarge);
  });
  EXPECT_TRUE(entries().empty());

  // Creation fails here because the folder does not exist, yet beside() still returns an object;
  // the error waits in it until publish().
  auto nowhere = StagedOutputFile::beside(dir_ / "missing" / "out", staged_output_names());
  EXPECT_FALSE(nowhere.write("x"));
  auto published = nowhere.publish();
  ASSERT_FALSE(published);
  EXPECT_EQ(published.error().step, Step::CreateStaged);
  EXPECT_TRUE(published.error().source.is(IoErrorKind::NotFound));
  EXPECT_TRUE(entries().empty());
}

// A scratch file has no name from the start, so nothing is left behind however the run ends;
// its bytes come back in order, until the reader refuses a chunk.
TEST_F(StagedPublicationTest, AScratchOutputLeavesNoNameAndReadsBackItsBytes) {
  const char* const old = std::getenv("TMPDIR");
  // Copied into a string because the setenv below may invalidate the pointer getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", dir_.c_str(), 1);
  auto out = StagedOutputFile::scratch(staged_output_names());
  // TMPDIR matters only while the scratch file is being made, so it is restored at once, before an
  // assertion can leave the test early.
  if (saved) ::setenv("TMPDIR", saved->c_str(), 1); else ::unsetenv("TMPDIR");
  EXPECT_TRUE(entries().empty());
  // Three mebibytes, 3145728 bytes, meant to exceed a single chunk so that the order of several
  // chunks is tested too.
  const std::string big(3u << 20, 'x');
  ASSERT_TRUE(out.write("head:") && out.write(big) && out.write(":tail"));
  std::string back;
  int chunks = 0;
  auto read = out.read_back([&](std::string_view chunk) {
    back.append(chunk);
    ++chunks;
    return true;
  });
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read);
  EXPECT_EQ(back, "head:" + big + ":tail");
  EXPECT_GT(chunks, 1);
  // A second reading starts again from the first byte. A refusal by the reader is a value of
  // false, not an error.
  auto refused = out.read_back([](std::string_view) { return false; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(*refused);
  EXPECT_TRUE(entries().empty());
}

// Where the temporary folder is not there, a scratch output is held in memory and reads back the
// same bytes.
TEST_F(StagedPublicationTest, AScratchOutputWithoutATemporaryFolderIsHeldInMemory) {
  const char* const old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", (dir_ / "none").c_str(), 1);
  // TMPDIR names a subfolder that was never created, so no scratch file can be made there.
  auto out = StagedOutputFile::scratch(staged_output_names());
  if (saved) ::setenv("TMPDIR", saved->c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(out.write("head:") && out.write(":tail"));
  EXPECT_EQ(out.size(), 10u);
  std::string back;
  auto read = out.read_back([&](std::string_view chunk) {
    back.append(chunk);
    return true;
  });
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read);
  // The double colon is right: one ends "head:" and the other begins ":tail", ten bytes in all.
  EXPECT_EQ(back, "head::tail");
  // The missing temporary folder must not have been created on the way either.
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace norvex::platform
