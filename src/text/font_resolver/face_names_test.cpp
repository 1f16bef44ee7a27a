#include "text/font_resolver/face_names.hpp"

#include <gtest/gtest.h>

#include "text/sfnt/sfnt_test_support.hpp"

namespace norvex::text::font_resolver {
namespace {

using namespace sfnt::testing;

std::string face_with_names(const std::vector<NameRecord>& records) {
  return sfnt_face({{"name", name_table(records)}});
}

TEST(CollectionFaceOffsets, SingleFacesCollectionsAndRefusals) {
  EXPECT_EQ(collection_face_offsets(std::string(11, '\0')), std::vector<std::uint32_t>{});
  EXPECT_EQ(collection_face_offsets(std::string(12, '\0')), std::vector<std::uint32_t>{0});
  const std::string two = "ttcf" + be32(0x10000) + be32(2) + be32(40) + be32(99);
  EXPECT_EQ(collection_face_offsets(two), (std::vector<std::uint32_t>{40, 99}));
  EXPECT_EQ(collection_face_offsets("ttcf" + be32(0x10000) + be32(0)), std::vector<std::uint32_t>{});
  // A count past the file, and more than 256 faces, give no faces.
  EXPECT_EQ(collection_face_offsets("ttcf" + be32(0x10000) + be32(3) + be32(40) + be32(99)),
            std::vector<std::uint32_t>{});
  std::string many = "ttcf" + be32(0x10000) + be32(257);
  for (int i = 0; i < 257; ++i) many += be32(0);
  EXPECT_EQ(collection_face_offsets(many), std::vector<std::uint32_t>{});
}

TEST(ReadFaceNames, DecodesEachPlatformAndKeepsEachTextOnce) {
  struct Case { std::vector<NameRecord> records; std::vector<std::string> names; };
  const std::vector<Case> cases{
      // The same family in UTF-16BE and in Mac Roman is one name.
      {{family_name("Arial"), {1, 0, 1, "Arial"}}, {"Arial"}},
      {{{1, 0, 4, "Bullet\xA5"}}, {"Bullet\u2022"}},
      {{{1, 0, 4, "\xDB\xF0"}}, {"\u20AC\uF8FF"}},
      // An odd Windows length is read as UTF-8, and dropped when that fails too.
      {{{3, 1, 1, "Odd"}, {3, 1, 2, "Bad\xFF\xFE"}}, {"Odd"}},
      // NUL and blanks only under the first encoding: the second one is tried.
      {{{2, 0, 1, std::string("\0 \0", 3)}}, {}},
      {{{3, 1, 1, be16(0) + be16(' ')}}, {}},
      {{{3, 1, 1, std::string("\x30\x00", 2)}}, {"0"}},  // U+3000 is white space; UTF-8 reads "0"
      {{{0, 3, 1, be16(0xD800) + be16('A')}, {0, 3, 2, utf16be(" Regular ")}}, {"Regular"}},
      {{family_name("Unique", 3), family_name("PostScript", 6), family_name("Typo", 16), family_name("Sub", 17)},
       {"Typo", "Sub"}},
      {{family_name("Arial"), family_name("ARIAL", 4)}, {"Arial", "ARIAL"}},
      {{{3, 1, 1, ""}}, {}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(read_face_names(face_with_names(cases[i].records), 0), cases[i].names) << i;
  }
}

TEST(ReadFaceNames, BrokenTablesYieldFewerNames) {
  EXPECT_TRUE(read_face_names(sfnt_face({{"name", std::string(5, '\0')}}), 0).empty());
  // A count larger than the records that fit gives the names of those that do.
  std::string table = name_table({family_name("Kept")});
  table.replace(2, 2, be16(9));
  EXPECT_EQ(read_face_names(sfnt_face({{"name", table}}), 0), std::vector<std::string>{"Kept"});
  // A table record past the end of the file ends the scan.
  std::string cut = sfnt_face({{"head", head_table(1000)}, {"name", name_table({family_name("Gone")})}});
  cut.replace(4, 2, be16(200));
  EXPECT_TRUE(read_face_names(cut.substr(0, 60), 0).empty());
  EXPECT_TRUE(read_face_names(face_with_names({family_name("X")}), 1000).empty());
}

TEST(ReadFaceNames, MacRomanTableIsTheCurrentOne) {
  EXPECT_EQ(mac_roman_code_point(0x41), U'A');
  EXPECT_EQ(mac_roman_code_point(0x80), U'\u00C4');
  EXPECT_EQ(mac_roman_code_point(0xA5), U'\u2022');
  EXPECT_EQ(mac_roman_code_point(0xDB), U'\u20AC');
  EXPECT_EQ(mac_roman_code_point(0xF0), U'\uF8FF');
  EXPECT_EQ(mac_roman_code_point(0xFF), U'\u02C7');
}

}  // namespace
}  // namespace norvex::text::font_resolver
