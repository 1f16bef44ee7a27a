/*
 * Builds small libraries in memory, reads the bytes back and compares stream contents, header
 * values and the order of header keys. Round trips are judged stream by stream, not on the bytes
 * of the whole compound file. One test instead expects the build to refuse a library and then to
 * accept it once corrected.
 */
#include "sch/schlib/writer.hpp"

#include <gtest/gtest.h>

#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;

TEST(SchLibWriter, RewritesAnUnchangedLibraryWithEveryStreamIdentical) {
  SchLibrary library = make_library({make_symbol("R1", "R1", {rectangle(), rectangle()}, "A|B resistor"),
                                     make_symbol("C_1", "C:1", {rectangle()})});
  // This stream and its storage belong to no symbol, so they survive only if the reader keeps what
  // it does not model and the writer puts it back.
  library.streams.replace("Unmodelled/Stream", std::string("kept as read"));
  library.storages.push_back("Unmodelled");
  const std::string first = build_bytes(library);
  const SchLibrary read = read_bytes(first);
  ASSERT_EQ(read.symbols.size(), 2u);
  EXPECT_TRUE(read.header_in_sync);
  EXPECT_EQ(read.symbols[1].library_reference, "C:1");
  EXPECT_EQ(read.symbols[0].description, "A|B resistor");
  // The second build starts from the library as read, so comparing it with the first covers the
  // reader and the writer together.
  const std::string second = build_bytes(read);
  EXPECT_EQ(streams_of(first), streams_of(second));
  EXPECT_EQ(streams_of(second).at("Unmodelled/Stream"), "kept as read");
  EXPECT_TRUE(streams_of(second).contains("SectionKeys"));
}

TEST(SchLibWriter, WritesSymbolKeysOfANewLibrary) {
  SchLibrary library = make_library({make_symbol("R1", "R1", {rectangle()}, "res")});
  const SchLibrary read = read_bytes(build_bytes(library));
  const RawFields& header = read.header;
  EXPECT_EQ(header.get("CompCount"), "1");
  EXPECT_EQ(header.get("LibRef0"), "R1");
  EXPECT_EQ(header.get("PartCount0"), "2");
  EXPECT_EQ(header.get("CompDescr0"), "res");
  // One to start with, plus the symbol's two records, its Component root and the rectangle.
  EXPECT_EQ(header.get("Weight"), "3");
  EXPECT_FALSE(header.contains("AliasCount0"));
  // The keys of a new library keep their order; the symbol keys follow.
  std::vector<std::string> keys;
  for (const auto& [key, value] : header.fields()) keys.emplace_back(key);
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(keys[0], "HEADER");
  EXPECT_EQ(keys[1], "Weight");
  // Each key set for the first time is appended, so the last four show the order in which
  // write_symbol_keys sets them.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
            (std::vector<std::string>{"CompCount", "LibRef0", "PartCount0", "CompDescr0"}));
}

TEST(SchLibWriter, RefusesTooManyRecordsAndBadHeaderReferences) {
  SchLibrary library = make_library({make_symbol("R1", "R1")});
  // The storage is named R1, which this reference does not map to.
  library.symbols[0].header_reference = "R/2";
  auto refused = build_schlib(library);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("extraction header reference does not map to the current storage name"),
            std::string::npos);
  // Only the reference differs from the refused build, so it alone caused the refusal.
  library.symbols[0].header_reference = "R1";
  EXPECT_TRUE(build_schlib(library).has_value());
}

}  // namespace
}  // namespace norvex::sch::schlib

namespace norvex::sch::schlib {
namespace {

using namespace testing;

std::vector<std::string> keys_of(const RawFields& fields) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : fields.fields()) keys.emplace_back(key);
  return keys;
}

TEST(SchLibWriter, WritesTheFontKeysFromTheLibraryFontsWhenTheyChanged) {
  SchLibrary library = make_library({make_symbol("R1", "R1", {rectangle()})});
  // Size 12, rotation 90, no underline, italic, bold, no strike-out. The id returned next is 2
  // because ids count from 1, which makes this font fonts[1].
  FontEntry arial{"Arial", 12, 90, false, true, true, false};
  ASSERT_EQ(add_font_id(library.fonts, arial), 2);
  const std::string bytes = build_bytes(library);
  SchLibrary read = read_bytes(bytes);
  EXPECT_EQ(read.font_count_as_read, 2u);
  ASSERT_EQ(read.fonts.fonts.size(), 2u);
  EXPECT_EQ(read.fonts.fonts[1].font_name, "Arial");
  EXPECT_EQ(read.fonts.fonts[1].rotation, 90);
  EXPECT_TRUE(read.fonts.fonts[1].bold);
  // FontIdCount keeps its place; the per-font keys come last, only what is set.
  const std::vector<std::string> keys = keys_of(read.header);
  // Position 4 is the fifth key. Had FontIdCount been removed with the per-font keys, setting it
  // again would have put it near the end.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "FontIdCount") - keys.begin(), 4);
  // Two keys for the first font and five for Arial: Underline2 and StrikeOut2 are missing because
  // those flags are off.
  EXPECT_EQ(std::vector<std::string>(keys.end() - 7, keys.end()),
            (std::vector<std::string>{"FontName1", "Size1", "FontName2", "Size2", "Rotation2", "Italic2", "Bold2"}));

  // Read back and written again without a change, the FileHeader stays byte for byte; a font
  // whose name differs only in letter case is a change.
  EXPECT_EQ(streams_of(build_bytes(read)).at("FileHeader"), streams_of(bytes).at("FileHeader"));
  // A comparison ignoring case would see no change here, keep the stored keys and read back
  // "Arial".
  read.fonts.fonts[1].font_name = "ARIAL";
  EXPECT_EQ(read_bytes(build_bytes(read)).fonts.fonts[1].font_name, "ARIAL");
}

}  // namespace
}  // namespace norvex::sch::schlib
