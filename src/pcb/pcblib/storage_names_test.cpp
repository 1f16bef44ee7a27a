/*
 * Checks storage names by their exact results and errors, and the key stream byte by byte. Each
 * case calls the function afresh, so taken names and counters build up only within one case's
 * list.
 */
#include "pcb/pcblib/storage_names.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb::pcblib {
namespace {

TEST(StorageNames, SafeFormsCutToThirtyOneCharactersWithCounters) {
  const std::string x(40, 'X');
  const std::string p30(30, 'X');
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> storages;
  };
  // In the second case the three names share their first 31 characters: the first takes the bare
  // prefix, the next two count 1 and 2 on 30 characters.
  const Case cases[] = {
      {{"A/B", "fileheader1"}, {"A_B", "fileheader1"}},
      {{x, x + "2", x + "3"}, {std::string(31, 'X'), p30 + "1", p30 + "2"}},
      {{p30 + " tail"}, {p30 + "1"}},  // the 31st character is a space
      {{std::string(31, 'Y')}, {std::string(31, 'Y')}},
      {{"Library:"}, {"Library_"}},
  };
  for (const Case& c : cases) {
    auto storages = sanitize_footprint_storage_name(c.names);
    ASSERT_TRUE(storages) << c.names[0] << ": " << storages.error().message();
    EXPECT_EQ(*storages, c.storages) << c.names[0];
  }

  // Name 0 takes the bare prefix and names 1 to 9 take one digit; name 10 needs two digits and so
  // keeps only 29 characters.
  std::vector<std::string> many;
  for (int i = 0; i < 11; ++i) many.push_back(x + std::to_string(i));
  auto suffixed = sanitize_footprint_storage_name(many);
  ASSERT_TRUE(suffixed);
  EXPECT_EQ((*suffixed)[9], p30 + "9");
  EXPECT_EQ((*suffixed)[10], std::string(29, 'X') + "10");
}

TEST(StorageNames, CollisionsByFullCaseFoldingFail) {
  struct Case {
    std::vector<std::string> names;
    const char* failing;
  };
  // The last case needs full folding: the sharp s folds to "ss", so both names become "strasse".
  const Case cases[] = {
      {{"Lib:1", "Lib*1"}, "Lib*1"},
      {{"Library"}, "Library"},
      {{"SECTIONKEYS"}, "SECTIONKEYS"},
      {{"Stra\xC3\x9F" "e", "STRASSE"}, "STRASSE"},
  };
  for (const Case& c : cases) {
    auto storages = sanitize_footprint_storage_name(c.names);
    ASSERT_FALSE(storages) << c.failing;
    EXPECT_EQ(storages.error().detail().message, "sanitized footprint storage name collides ignoring ASCII case");
    EXPECT_EQ(storages.error().context().section, c.failing);
    EXPECT_EQ(storages.error().context().operation, "author source-free PcbLib");
  }
}

TEST(StorageNames, SectionKeysStream) {
  EXPECT_EQ(*write_section_keys({}), std::string(4, '\0'));
  const std::pair<std::string, std::string> entry{"R1", "S"};
  // 4 count bytes, then 4 + 1 + 2 for "R1" and 4 + 1 + 1 for "S" make 17; the u32 before each text
  // also counts its length byte.
  EXPECT_EQ(*write_section_keys(std::span(&entry, 1)),
            std::string("\x01\0\0\0\x03\0\0\0\x02R1\x02\0\0\0\x01S", 17));
  const std::pair<std::string, std::string> too_long{std::string(256, 'n'), "S"};
  EXPECT_EQ(write_section_keys(std::span(&too_long, 1)).error().detail().message,
            "SectionKeys full name exceeds the 255-byte Pascal field");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
