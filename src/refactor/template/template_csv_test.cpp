/*
 * Pins the CSV dialect byte for byte, from a single field up to a whole file, and the refusal of a
 * second write to the same path. The last test goes below the CSV code, straight to
 * create_output_file, and follows its bytes through write and finish to the disk.
 */
#include "refactor/template/template_csv.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/testing_temp_dir.hpp"
#include "refactor/template/template_file.hpp"

namespace norvex::refactor::template_output {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF pairs and the byte order mark as they lie on disk; the byte and size
// comparisons depend on that.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(TemplateCsv, QuotesOnlyFieldsThatNeedItAndDoublesTheirQuotes) {
  struct Case {
    const char* field;
    const char* written;
  };
  // Spaces, a semicolon and a bar call for no quotes. The field say "hi" grows from 8 to 12 bytes:
  // two inner quotes doubled and two put around it.
  for (const Case& c : std::initializer_list<Case>{{"", ""},
                                                   {"   ", "   "},
                                                   {" plain ", " plain "},
                                                   {"a,b", "\"a,b\""},
                                                   {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                   {"two\r\nlines", "\"two\r\nlines\""},
                                                   {"lf\n", "\"lf\n\""},
                                                   {"Grün;|", "Grün;|"}}) {
    std::string out;
    append_csv_field(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

TEST(TemplateCsv, WritesTheMarkTheHeaderAndEveryRowIntoANewFileBelowNewFolders) {
  norvex::testing::ScopedTempDir dir;
  FieldMapRow first;
  first.system_names = "SDA | I2C_SDA";
  first.board = "Main / Board";
  first.review = "auto_named | no_editable_field";
  FieldMapRow second;
  second.old_value = "a,\"b\"";
  const fs::path path = dir.path() / "new" / "folder" / "t.txt";
  const std::vector<FieldMapRow> rows = {first, second};
  auto written = write_template_csv_file(path, rows);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, 2u);
  EXPECT_EQ(file_bytes(path),
            "\xEF\xBB\xBFsystem_names,board,project,source_file,object_kind,field,old_value,new_value,resolved_name,"
            "new_netname,child_aliases,review,net_id,system_net_id,object_uid,owner_uid\r\n"
            "SDA | I2C_SDA,Main / Board,,,,,,,,,,auto_named | no_editable_field,,,,\r\n"
            ",,,,,,\"a,\"\"b\"\"\",,,,,,,,,\r\n");

  // Whatever is at the path by now stays as it is.
  auto again = write_template_csv_file(path, {});
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().message().find("exists"), std::string::npos) << again.error().message();
  // The mark takes 3 bytes, the header 167 and the two rows 72 and 26, line ends included, so the
  // refused call neither truncated the file nor added to it.
  EXPECT_EQ(file_bytes(path).size(), 268u);
}

TEST(TemplateFile, BuffersLargeTextsWhole) {
  norvex::testing::ScopedTempDir dir;
  // One write of 204800 bytes between two tiny ones; the differing last byte shows up a tail that
  // was cut or moved.
  std::string big(200 * 1024, 'x');
  big.back() = '}';
  auto file = create_output_file(dir.path() / "a.json");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->write("{"));
  ASSERT_TRUE(file->write(big));
  ASSERT_TRUE(file->write("\n"));
  ASSERT_TRUE(file->finish());
  EXPECT_EQ(file_bytes(dir.path() / "a.json"), "{" + big + "\n");
}

}  // namespace
}  // namespace norvex::refactor::template_output
