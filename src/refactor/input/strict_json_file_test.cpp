/*
 * Exercises the strict reader and the companion path resolver against real files in temporary
 * folders, including a sparse file and a FIFO. Accepted input must come back byte for byte, and
 * refusals are compared with their full text wherever that text is fixed. The path tests compare
 * with canonical paths, since the temporary folder itself may be reached through a link.
 */
#include "refactor/input/strict_json_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using design::internal::project::ContractLimits;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

TEST(StrictJsonFile, BytesAreCheckedWholeUnderTheLimits) {
  ScopedTempDir dir;
  ContractLimits small;
  // With a limit of 8 bytes, the 9 bytes of {"a":[1]} are refused and the 7 bytes of {"a":1} pass.
  small.max_input_bytes = 8;
  struct Case {
    std::string bytes;
    ContractLimits limits;
    std::string failure;  // empty: accepted
  };
  for (const Case& c : std::vector<Case>{
           {R"({"a":[1]})", small, "input_too_large at <root>: JSON input byte limit exceeded"},
           {R"({"a":1})", small, ""},
           {"[1]  \n", {}, ""},
           {"\xEF\xBB\xBF{}", {}, "json_bom at <root>: UTF-8 BOM is forbidden"},
           {"{} {}", {}, "invalid_json at <root>: trailing data"},
           {R"({"a":1,"a":2})", {}, "duplicate_key at <root>: duplicate object key"},
           {"", {}, "invalid_json at <root>: unexpected token"},
       }) {
    const fs::path file = dir.path() / "doc.json";
    write_test_file(file, c.bytes);
    const auto read = read_strict_json_file(file, c.limits);
    if (c.failure.empty()) {
      ASSERT_TRUE(read.has_value()) << c.bytes << ": " << read.error().message();
      // The text is returned unchanged, so the trailing spaces and newline of the third row are
      // still there.
      EXPECT_EQ(*read, c.bytes);
    } else {
      ASSERT_FALSE(read.has_value()) << c.bytes;
      EXPECT_EQ(read.error().message(), c.failure) << c.bytes;
    }
  }
}

// The same missing path is read twice. With a recursion depth of 129, above the default, the
// answer is about the limits; with default limits it is the file error.
TEST(StrictJsonFile, LimitsAreJudgedBeforeTheFileIsTouched) {
  ContractLimits deep;
  deep.max_recursion_depth = 129;
  EXPECT_EQ(read_strict_json_file("/nonexistent/doc.json", deep).error().message(),
            "invalid_limits at /max_recursion_depth: limit exceeds default");
  const auto missing = read_strict_json_file("/nonexistent/doc.json", {});
  EXPECT_EQ(missing.error().message(), "/nonexistent/doc.json: No such file or directory (os error 2)");
}

TEST(StrictJsonFile, AFileOneBytePastTheDefaultLimitIsRefusedUnread) {
  ScopedTempDir dir;
  const fs::path file = dir.path() / "huge.json";
  // The file has to exist first, because truncate changes the size of a file but does not create
  // one. The new size is 2^30 + 1 bytes.
  write_test_file(file, "");
  // Sparse: takes no disk, and is refused by its size before any byte is read.
  ASSERT_EQ(::truncate(file.c_str(), 1073741825), 0);
  EXPECT_EQ(read_strict_json_file(file, {}).error().message(), "input_too_large at <root>: JSON input byte limit exceeded");
}

// No writer ever opens the pipe. A plain blocking open for reading would wait for one, and the
// test would hang instead of failing.
TEST(StrictJsonFile, AFifoFailsAtOnce) {
  ScopedTempDir dir;
  const fs::path fifo = dir.path() / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto read = read_strict_json_file(fifo, {});
  ASSERT_FALSE(read.has_value());
  // Only the path prefix is compared, so the wording of the reason is left open.
  EXPECT_TRUE(read.error().message().starts_with(fifo.string() + ": ")) << read.error().message();
}

TEST(CompanionPath, RelativeTextsResolveInTheNamingDocumentsFolder) {
  ScopedTempDir dir;
  const fs::path doc = dir.path() / "reviews" / "proposal.json";
  write_test_file(doc, "{}");
  write_test_file(dir.path() / "reviews" / "sub" / "review.json", "{}");
  write_test_file(dir.path() / "view.json", "{}");
  // Here \r is a carriage return, not a backslash and an r. The file name merely begins with two
  // dots, and the last row below checks that it is taken as an ordinary name and not as a step to
  // the parent.
  write_test_file(dir.path() / "..\r.json", "{}");
  const fs::path root = fs::canonical(dir.path());
  struct Case {
    std::string companion;
    fs::path expected;
  };
  // The third row goes into sub, back to reviews and then up to the root. The backslash rows must
  // reach the same files as their slash forms.
  for (const Case& c : std::vector<Case>{
           {"sub/review.json", root / "reviews" / "sub" / "review.json"},
           {"sub\\review.json", root / "reviews" / "sub" / "review.json"},
           {"./sub/../../view.json", root / "view.json"},
           {"..\\view.json", root / "view.json"},
           {"../..\r.json", root / "..\r.json"},
       }) {
    const auto resolved = resolve_companion_path(doc, c.companion);
    ASSERT_TRUE(resolved.has_value()) << c.companion << ": " << resolved.error().message();
    EXPECT_EQ(*resolved, c.expected) << c.companion;
  }
  // After backslashes are turned, \\s\x reads as //s/x and c:\x as c:/x, so every entry ends up as
  // a drive or with a leading slash.
  for (const std::string companion : {"C:x", "C:/x", "c:\\x", "//s", "\\\\s\\x", "/abs", "\\abs"}) {
    EXPECT_EQ(resolve_companion_path(doc, companion).error().message(), kCompanionNotRelative) << companion;
  }
  // The message shows the joined path as given, not a canonical one, so it is built from
  // dir.path() and not from root.
  EXPECT_EQ(resolve_companion_path(doc, "missing.json").error().message(),
            (dir.path() / "reviews" / "missing.json").string() + ": No such file or directory (os error 2)");
}

TEST(CompanionPath, ABareDocumentNameResolvesInTheCurrentFolder) {
  ScopedTempDir dir;
  write_test_file(dir.path() / "review.json", "{}");
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const auto resolved = resolve_companion_path("proposal.json", "review.json");
  // The current folder belongs to the whole process. It is put back before the assertion, which
  // would otherwise leave the test early with the folder still changed.
  fs::current_path(before);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
  EXPECT_EQ(*resolved, fs::canonical(dir.path()) / "review.json");
}

}  // namespace
}  // namespace norvex::refactor
