/*
 * Checks the reading of field-map files up to their rows, without resolving any project. Each text
 * is written to a temporary folder and read back through the file entry point, so the size limit,
 * the header rules and the CSV errors are exercised together. The refusals are told apart by exact
 * message and by whether they count as rejected.
 */
#include "refactor/csv_input/field_map_csv.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

constexpr std::uint64_t kDefaultLimit = 1073741824;
// Holds the eleven required names without a line end, so a test can add columns before or after
// them. Since project stands last, cutting at the last comma removes exactly that column.
const std::string kExecutionHeader =
    "owner_uid,object_uid,net_id,new_netname,resolved_name,new_value,old_value,field,object_kind,source_file,project";

// Each call overwrites the same file, so a result must come from the text just written.
std::expected<FieldMapCsv, RefactorError> read_text(const ScopedTempDir& dir, std::string_view text,
                                                    std::uint64_t limit = kDefaultLimit) {
  const fs::path file = dir.path() / "map.csv";
  write_test_file(file, text);
  return read_field_map_csv_rows(file, limit);
}

TEST(FieldMapCsv, ColumnsAreFoundByTheirNamesInAnyOrder) {
  ScopedTempDir dir;
  const auto read = read_text(dir, kExecutionHeader + "\nO,U,N,VCC,V3,R1x,R1,Name,Part,a.SchDoc,b.PrjPcb\n");
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(read->canonical_path, fs::canonical(dir.path()) / "map.csv");
  FieldMapRow expected;
  expected.owner_uid = "O";
  expected.object_uid = "U";
  expected.net_id = "N";
  expected.new_netname = "VCC";
  expected.resolved_name = "V3";
  expected.new_value = "R1x";
  expected.old_value = "R1";
  expected.field = "Name";
  expected.object_kind = "Part";
  expected.source_file = "a.SchDoc";
  expected.project = "b.PrjPcb";
  ASSERT_EQ(read->rows.size(), 1u);
  EXPECT_EQ(read->rows[0], expected);

  // Template columns are carried; rows are neither filtered nor merged; a header alone gives
  // no rows; a byte-order mark reads as if absent.
  const auto full = read_text(dir, "\xEF\xBB\xBF" "review,board," + kExecutionHeader +
                                       "\nok,\"B,1\",,,,,,,,,,,\n\n\"\",,,,,,,,,,,,\r\n\"\",,,,,,,,,,,,\r\n");
  // The header has thirteen columns: two template names and the eleven required ones. Of the four
  // lines after it, the blank one is no record, while the two that begin with an empty quoted
  // field are, which leaves three rows.
  ASSERT_TRUE(full.has_value()) << full.error().message();
  ASSERT_EQ(full->rows.size(), 3u);
  EXPECT_EQ(full->rows[0].review, "ok");
  // The comma inside the quotes belongs to the value and does not shift the later columns.
  EXPECT_EQ(full->rows[0].board, "B,1");
  // A record of empty fields equals a default row and is kept, and so is the identical one after
  // it.
  EXPECT_EQ(full->rows[1], FieldMapRow{});
  EXPECT_EQ(full->rows[2], FieldMapRow{});
  const auto empty = read_text(dir, kExecutionHeader + "\r\n");
  ASSERT_TRUE(empty.has_value()) << empty.error().message();
  EXPECT_TRUE(empty->rows.empty());
}

TEST(FieldMapCsv, RefusalsAndTheirTexts) {
  ScopedTempDir dir;
  struct Case {
    std::string text;
    std::string message;
    bool rejected;
  };
  // The byte offsets follow from the header, whose names take 101 bytes and whose commas take 10.
  // Its line end is byte 111, so the next record starts at 112. In the last text the record of ten
  // commas and its line end take 11 bytes more, so the bad record starts at 123. The name "
  // review" is refused because header names are not trimmed.
  for (const Case& c : std::vector<Case>{
           {kExecutionHeader + ",project", "Unknown or duplicate CSV header", true},
           {"Project," + kExecutionHeader, "Unknown or duplicate CSV header", true},
           {kExecutionHeader + ", review", "Unknown or duplicate CSV header", true},
           {"", "CSV is missing required execution columns", true},
           {"\n\n", "CSV is missing required execution columns", true},
           {"review,board,child_aliases,system_names,system_net_id", "CSV is missing required execution columns", true},
           {kExecutionHeader.substr(0, kExecutionHeader.rfind(',')), "CSV is missing required execution columns", true},
           {kExecutionHeader + "\n,,,,,,,,,\n",
            "CSV error: record 1 (line: 2, byte: 112): found record with 10 fields, but the previous record has 11 fields",
            false},
           {kExecutionHeader + "\n,,,,,,,,,,\n,,,,,,,,,\xFF,\n",
            "CSV parse error: record 2 (line 3, field: 9, byte: 123): invalid utf-8: invalid UTF-8 in field 9 near byte "
            "index 0",
            false},
       }) {
    const auto read = read_text(dir, c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().message(), c.message) << c.text;
    // The header refusals count as rejected, while both CSV reader failures do not.
    EXPECT_EQ(read.error().is_rejected(), c.rejected) << c.text;
  }
}

TEST(FieldMapCsv, FilesThatCannotBeReadSafelyAreRefused) {
  ScopedTempDir dir;
  const std::string text = kExecutionHeader + "\n";
  // The limit is inclusive: a file of exactly that many bytes is read, and lowering the limit by
  // one refuses it.
  EXPECT_TRUE(read_text(dir, text, text.size()).has_value());
  const auto large = read_text(dir, text, text.size() - 1);
  ASSERT_FALSE(large.has_value());
  EXPECT_EQ(large.error().message(), "CSV input exceeds max_input_bytes");
  EXPECT_TRUE(large.error().is_rejected());

  // This fails while the path is being made canonical, before any read, and still names the path
  // that was passed in.
  EXPECT_EQ(read_field_map_csv_rows(dir.path() / "none.csv", kDefaultLimit).error().message(),
            (dir.path() / "none.csv").string() + ": No such file or directory (os error 2)");
  const fs::path fifo = dir.path() / "pipe.csv";
  // Nothing ever opens the pipe for writing, so a plain blocking open for reading would hang the
  // test here instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto piped = read_field_map_csv_rows(fifo, kDefaultLimit);
  ASSERT_FALSE(piped.has_value());
  EXPECT_FALSE(piped.error().is_rejected());
}

}  // namespace
}  // namespace norvex::refactor
