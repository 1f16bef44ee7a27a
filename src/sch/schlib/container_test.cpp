#include "sch/schlib/container.hpp"

#include <gtest/gtest.h>

#include "core/compound_file_writer.hpp"

namespace norvex::sch::schlib {
namespace {

core::CompoundFile build(std::initializer_list<std::pair<const char*, const char*>> streams,
                         std::initializer_list<const char*> storages = {}) {
  core::CompoundFileTree tree;
  for (const char* storage : storages) tree.storages.insert(storage);
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  auto bytes = tree.serialize();
  EXPECT_TRUE(bytes.has_value());
  auto file = core::parse_compound_file(std::move(*bytes));
  EXPECT_TRUE(file.has_value());
  return std::move(*file);
}

TEST(SchLibContainer, KeysDataStreamsUnderTheirStorageAndFindsNamesIgnoringCase) {
  auto container = read_schlib_streams(build({{"ABC/DATA", "d"}, {"ABC/pinfrac", "p"}, {"fileheader", "h"}}));
  ASSERT_TRUE(container.has_value());
  ASSERT_NE(container->streams.entries().find("ABC/Data"), container->streams.entries().end());
  EXPECT_EQ(container->streams.entries().count("ABC/DATA"), 0u);
  ASSERT_NE(container->find_ignoring_case("FileHeader"), nullptr);
  EXPECT_EQ(*container->find_ignoring_case("FileHeader"), "h");
  EXPECT_EQ(*container->find_ignoring_case("abc/PinFrac"), "p");
  EXPECT_EQ(container->find_ignoring_case("SectionKeys"), nullptr);
  EXPECT_EQ(container->storages, std::vector<std::string>{"ABC"});
}

TEST(SchLibContainer, RefusesPathsThatCollideIgnoringCase) {
  struct Case {
    core::CompoundFile file;
    const char* expected;
  };
  Case cases[] = {
      {build({{"FileHeader", "1"}, {"FILEHEADER", "2"}}),
       "MalformedRecord { stream: \"FileHeader\", record_index: 0, byte_offset: 0, reason: \"stream paths collide "
       "case-insensitively\" }"},
      {build({{"S/data", "1"}, {"S/DATA", "2"}}),
       "MalformedRecord { stream: \"S/Data\", record_index: 0, byte_offset: 0, reason: \"Data paths collide "
       "case-insensitively\" }"},
      {build({}, {"ABC", "abc"}),
       "reason: \"storage paths collide case-insensitively\""},
  };
  for (const Case& c : cases) {
    auto result = read_schlib_streams(c.file);
    ASSERT_FALSE(result.has_value()) << c.expected;
    EXPECT_NE(result.error().structured().find(c.expected), std::string::npos) << result.error().structured();
  }
}

TEST(SchLibContainer, TreeCheckNamesTheFirstRepeatStoragesFirst) {
  std::map<std::string, std::string, std::less<>> streams{{"A/x", ""}, {"a/X", ""}};
  std::vector<std::string> storages{"A", "B", "b"};
  auto both = check_tree_path_collisions(streams, storages);
  ASSERT_FALSE(both.has_value());
  EXPECT_NE(both.error().structured().find("stream: \"b\""), std::string::npos);
  auto streams_only = check_tree_path_collisions(streams, std::vector<std::string>{"A"});
  ASSERT_FALSE(streams_only.has_value());
  EXPECT_NE(streams_only.error().structured().find("stream: \"a/X\", record_index: 0, byte_offset: 0, reason: \"stream paths"),
            std::string::npos);
}

TEST(SchLibContainer, FoldsBmpCharactersWithSingleUpperCase) {
  EXPECT_EQ(fold_entry_path("abc/data"), "ABC/DATA");
  EXPECT_EQ(fold_entry_path("straße"), "STRAßE");
}

}  // namespace
}  // namespace norvex::sch::schlib
