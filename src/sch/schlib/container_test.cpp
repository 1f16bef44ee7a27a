/*
 * Tests the container level of a library on compound files built in memory. Each file is
 * serialised and parsed again, so the reader meets paths as a real file holds them. The tests
 * cover re-keying of Data streams, the collision errors and the folding used for lookups, while
 * the tree check is run on plain maps and lists.
 */
#include "sch/schlib/container.hpp"

#include <gtest/gtest.h>

#include "core/compound_file_writer.hpp"
#include "core/testing_expected.hpp"

namespace norvex::sch::schlib {
namespace {

core::CompoundFile build(std::initializer_list<std::pair<const char*, const char*>> streams,
                         std::initializer_list<const char*> storages = {}) {
  core::CompoundFileTree tree;
  for (const char* storage : storages) tree.storages.insert(storage);
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  return norvex::testing::value_or_fail(core::parse_compound_file(norvex::testing::value_or_fail(tree.serialize())));
}

TEST(SchLibContainer, KeysDataStreamsUnderTheirStorageAndFindsNamesIgnoringCase) {
  auto container = read_schlib_streams(build({{"ABC/DATA", "d"}, {"ABC/pinfrac", "p"}, {"fileheader", "h"}}));
  ASSERT_TRUE(container.has_value());
  ASSERT_NE(container->streams.entries().find("ABC/Data"), container->streams.entries().end());
  // The old spelling must be gone: the stream is re-keyed, not stored twice.
  EXPECT_EQ(container->streams.entries().count("ABC/DATA"), 0u);
  ASSERT_NE(container->find_ignoring_case("FileHeader"), nullptr);
  EXPECT_EQ(*container->find_ignoring_case("FileHeader"), "h");
  EXPECT_EQ(*container->find_ignoring_case("abc/PinFrac"), "p");
  EXPECT_EQ(container->find_ignoring_case("SectionKeys"), nullptr);
  // No storage was passed to the builder; this one follows from the stream paths.
  EXPECT_EQ(container->storages, std::vector<std::string>{"ABC"});
}

TEST(SchLibContainer, RefusesPathsThatCollideIgnoringCase) {
  struct Case {
    core::CompoundFile file;
    const char* expected;
  };
  // The cases reach the final stream check, the Data check and the storage check in turn. The
  // second expects "S/Data", a spelling neither stream has, because that error names the wanted
  // key.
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
  // Streams and storages both hold a clash, so the error for "b" shows that storages are checked
  // first and that the repeat is named, not the first of the pair.
  std::map<std::string, std::string, std::less<>> streams{{"A/x", ""}, {"a/X", ""}};
  std::vector<std::string> storages{"A", "B", "b"};
  auto both = check_tree_path_collisions(streams, storages);
  ASSERT_FALSE(both.has_value());
  EXPECT_NE(both.error().structured().find("stream: \"b\""), std::string::npos);
  // With the storage clash gone the streams are reached; "A/x" sorts before "a/X", so the latter
  // is the repeat.
  auto streams_only = check_tree_path_collisions(streams, std::vector<std::string>{"A"});
  ASSERT_FALSE(streams_only.has_value());
  EXPECT_NE(streams_only.error().structured().find("stream: \"a/X\", record_index: 0, byte_offset: 0, reason: \"stream paths"),
            std::string::npos);
}

// The stream map matches paths as the compound file does: streams that the file holds apart
// stay apart in the map, and a lookup or replacement finds what the file's own lookup finds.
TEST(SchLibContainer, StreamMapFoldsPathsAsTheCompoundFileDoes) {
  // The literal is split so that the "c" is not read as part of the hex escape.
  const char* dotted = "S/\xC4\xB0" "con";  // capital I with dot above
  const char* kelvin = "S/\xE2\x84\xAA" "ey";  // Kelvin sign
  auto container = read_schlib_streams(build({{dotted, "1"}, {"S/icon", "2"}, {kelvin, "3"}, {"S/key", "4"}, {"S/Sym", "5"}}));
  ASSERT_TRUE(container.has_value()) << container.error().structured();
  // All five stay apart, although lower-casing by Unicode rules would bring the Kelvin sign to the
  // "k" of "S/key".
  EXPECT_EQ(container->streams.size(), 5u);
  EXPECT_EQ(*container->find_ignoring_case(dotted), "1");
  EXPECT_EQ(*container->find_ignoring_case("S/ICON"), "2");
  EXPECT_EQ(*container->find_ignoring_case(kelvin), "3");
  EXPECT_EQ(*container->find_ignoring_case("s/KEY"), "4");
  EXPECT_EQ(*container->find_ignoring_case("S/\xC5\xBF" "ym"), "5");  // long s

  LibraryStreamMap& streams = container->streams;
  streams.replace("s/\xC4\xB1" "con", std::string("6"));  // dotless i: the same path as S/icon
  EXPECT_EQ(streams.size(), 5u);
  EXPECT_EQ(*streams.find("S/ICON"), "6");
  EXPECT_EQ(*streams.find(dotted), "1");
  // Replacing with no value removes the stream, again whatever the case of the path.
  streams.replace("S/SYM", std::nullopt);
  EXPECT_EQ(streams.find("S/Sym"), nullptr);
  EXPECT_EQ(streams.size(), 4u);
}

}  // namespace
}  // namespace norvex::sch::schlib
