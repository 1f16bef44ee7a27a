#include "multiboard/mbsdoc/container/zip_directory.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "multiboard/mbsdoc/container/zip_writer_test_support.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using testing::le16;
using testing::le32;
using testing::le64;
using testing::write_zip;
using testing::ZipArchiveSpec;
using testing::ZipMemberSpec;
using testing::zip64_extra_block;

std::string failure_of(const std::string& archive) {
  auto directory = read_zip_central_directory(archive);
  return directory ? "read" : directory.error().message();
}

TEST(ZipCentralDirectory, FindsTheHighestEndRecordAndWalksTheHeaders) {
  // An empty archive: the walk meets the end record's own signature and stops.
  auto empty = read_zip_central_directory(write_zip({}));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(write_zip({}).size(), 22u);
  EXPECT_TRUE(empty->entries.empty());

  // A comment that holds an end record is passed over: the record nearest the end counts.
  const std::string decoy = le32(0x06054b50) + std::string(18, '\0');
  ZipArchiveSpec spec{.members = {{.name = "core.json", .content = "{}"}}};
  spec.comment = decoy;
  auto commented = read_zip_central_directory(write_zip(spec));
  ASSERT_TRUE(commented.has_value()) << commented.error().message();
  ASSERT_EQ(commented->entries.size(), 0u) << "the decoy in the comment is the highest signature";

  // Names are UTF-8 whatever the flag says; a Windows-1252 letter becomes U+FFFD.
  auto named = read_zip_central_directory(write_zip({.members = {{.name = "caf\xE9.json", .content = "x"}}}));
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->entries[0].name, "caf\xEF\xBF\xBD.json");
}

TEST(ZipCentralDirectory, RefusesWhatCannotBeReadWithOneFixedText) {
  ZipArchiveSpec surplus{.members = {{.name = "a"}, {.name = "b"}}, .count_field = 1};
  // With no locator in reach the saturated offset is kept, and lies past the end.
  ZipArchiveSpec past_end{.members = {{.name = "a"}}, .directory_offset_field = 0xFFFFFFFF};
  std::string spanned = write_zip({});
  spanned[4] = 1;
  std::string located = write_zip({.zip64_end = true});
  // A locator pointing at bytes that are no ZIP64 end record.
  std::string misplaced = located;
  misplaced[located.size() - 22 - 20 + 8] = 1;
  struct Case {
    std::string archive;
    const char* failure;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::string(17, 'x'), "Central Directory corrupt."},
           {std::string(21, 'x'), "End of Central Directory record could not be found."},
           {"not a zip archive at all, only text", "End of Central Directory record could not be found."},
           {spanned, "Split or spanned archives are not supported."},
           {write_zip({.directory_offset_field = 0xFFFFFFFF}), "Central Directory corrupt."},  // end record below 16
           {write_zip(past_end), "The central directory offset is past the end of the archive."},
           {write_zip(surplus),
            "Number of entries expected in End Of Central Directory does not correspond to number of entries in "
            "Central Directory."},
           {misplaced, "Zip64 end of central directory record not where expected."},
       }) {
    EXPECT_EQ(failure_of(c.archive), c.failure);
  }
  EXPECT_EQ(failure_of(located), "read");
}

TEST(ZipCentralDirectory, Zip64ValuesAtFixedPlacesOrPacked) {
  // Only the local header offset is saturated. A block of 28 bytes holds it at 16, a block of
  // 16 bytes packs it first.
  const std::string body = "{}";
  const auto archive_with = [&](const std::string& block_data) {
    return write_zip({.members = {{.name = "core.json", .content = body, .local_offset_field = 0xFFFFFFFF,
                                   .central_extra = le16(0x5455) + le16(1) + "t" + zip64_extra_block(block_data)}}});
  };
  auto fixed = read_zip_central_directory(archive_with(le64(111) + le64(222) + le64(0) + le32(9)));
  ASSERT_TRUE(fixed.has_value()) << fixed.error().message();
  EXPECT_EQ(fixed->entries[0].local_header_offset, 0u);
  EXPECT_EQ(fixed->entries[0].disk_number_start, 0u);
  EXPECT_EQ(fixed->entries[0].uncompressed_size, 2u);
  auto packed = read_zip_central_directory(archive_with(le64(0) + le64(333)));
  ASSERT_TRUE(packed.has_value()) << packed.error().message();
  EXPECT_EQ(packed->entries[0].local_header_offset, 0u);
  auto wrong_place = read_zip_central_directory(archive_with(le64(444) + le64(0)));
  ASSERT_TRUE(wrong_place.has_value());
  EXPECT_EQ(wrong_place->entries[0].local_header_offset, 444u);

  // A saturated size without a ZIP64 block stays saturated.
  auto saturated = read_zip_central_directory(
      write_zip({.members = {{.name = "a", .content = "x", .uncompressed_field = 0xFFFFFFFF}}}));
  ASSERT_TRUE(saturated.has_value());
  EXPECT_EQ(saturated->entries[0].uncompressed_size, 0xFFFFFFFFu);

  EXPECT_EQ(failure_of(archive_with(le64(0) + le64(0) + le64(~std::uint64_t{0}) + le32(0))),
            "A ZIP64 extra field value is too large.");
}

TEST(ZipCentralDirectory, FileNamesByHostSystem) {
  EXPECT_EQ(zip_entry_file_name("a\\b.json", 0), "b.json");
  EXPECT_EQ(zip_entry_file_name("a\\b.json", 3), "a\\b.json");
  EXPECT_EQ(zip_entry_file_name("c:core.json", 0), "core.json");
  EXPECT_EQ(zip_entry_file_name("d/e/f.json", 3), "f.json");
  EXPECT_EQ(zip_entry_file_name("images/", 0), "");
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
