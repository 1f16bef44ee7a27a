/*
 * Splits small libraries into temporary folders and opens the files again to see what each one
 * received. Most sources are built in memory and passed through the writer and the reader; two
 * tests open their source from a file, because the path or the stored bytes matter there. Other
 * tests look at the rows and at the lines printed to standard error when symbols fail.
 */
#include "sch/schlib/split.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The symbols differ on purpose: A owns an extra stream, B has a reference unlike its storage
// name, and C has no record besides its root.
SchLibrary three_symbol_library() {
  SchLibrary source = make_library({make_symbol("A", "A", {rectangle()}), make_symbol("B", "Bee", {rectangle()}),
                                    make_symbol("C", "C")});
  source.streams.replace("A/Extra", std::string("side"));
  return read_bytes(build_bytes(source));
}

// A row without a path shows as "-", so failures keep their place in the compared list.
std::vector<std::string> file_names(const std::vector<SplitRow>& rows) {
  std::vector<std::string> names;
  for (const SplitRow& row : rows) names.push_back(row.output_path ? row.output_path->filename().string() : "-");
  return names;
}

TEST(SchLibSplit, WritesOneReadableLibraryPerSymbol) {
  norvex::testing::ScopedTempDir dir;
  const SchLibrary source = three_symbol_library();
  std::ofstream(dir.path() / "A.SchLib") << "stale";
  // Neither "out" nor "nested" exists yet, so the split has to make both.
  auto rows = split_schlib(source, dir.path() / "out" / "nested", SplitOptions{});
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(file_names(*rows), (std::vector<std::string>{"A.SchLib", "B.SchLib", "C.SchLib"}));

  auto a = open_schlib(dir.path() / "out" / "nested" / "A.SchLib");
  ASSERT_TRUE(a.has_value()) << a.error().structured();
  ASSERT_EQ(a->symbols.size(), 1u);
  // The Component root and the rectangle.
  EXPECT_EQ(a->symbols[0].records.size(), 2u);
  EXPECT_EQ(a->header.get("CompCount"), "1");
  // A's extra stream must come along, while nothing of B's may.
  EXPECT_EQ(a->streams.find("A/Extra") != nullptr, true);
  EXPECT_EQ(a->streams.find("B/Data"), nullptr);

  auto b = open_schlib(dir.path() / "out" / "nested" / "B.SchLib");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->symbols[0].library_reference, "Bee");
  // The header lists the reference "Bee", not the storage name "B" that named the file.
  EXPECT_EQ(b->header.get("LibRef0"), "Bee");
  EXPECT_TRUE(b->header_in_sync);
}

TEST(SchLibSplit, NamesFilesByPatternAndSelection) {
  norvex::testing::ScopedTempDir dir;
  const SchLibrary source = three_symbol_library();
  struct Case {
    SplitOptions options;
    std::vector<std::string> names;
  };
  // The first pattern has no field, so the three equal names are told apart by a number. The
  // second names C twice along with an unknown symbol, and one file results. The third has a list
  // that is present but empty, which selects nothing, whereas an absent list selects everything.
  const Case cases[] = {
      {{"fixed.SchLib", std::nullopt}, {"fixed.SchLib", "fixed_2.SchLib", "fixed_3.SchLib"}},
      {{"{{{symbol_name:}}}.SchLib", std::vector<std::string>{"C", "nope", "C"}}, {"{C}.SchLib"}},
      {{"x.SchLib", std::vector<std::string>{}}, {}},
  };
  int k = 0;
  for (const Case& c : cases) {
    // Each case gets a folder of its own, so no file of one case is met by the next.
    auto rows = split_schlib(source, dir.path() / std::to_string(k++), c.options);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(file_names(*rows), c.names);
  }
}

TEST(SchLibSplit, ReportsEachFailingSymbolAndGoesOn) {
  norvex::testing::ScopedTempDir dir;
  const SchLibrary source = three_symbol_library();
  // Each pattern fails at a different step: the first while expanding, the second at the basename
  // check because of the slash, the third at the control character check before any expansion. All
  // three come back as the same kind of error, so one expected prefix fits them.
  for (const char* pattern : {"{symbol_name", "a/{symbol_name}", "\t{symbol_name}"}) {
    ::testing::internal::CaptureStderr();
    auto rows = split_schlib(source, dir.path(), SplitOptions{pattern, std::nullopt});
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(file_names(*rows), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_TRUE(err.starts_with("Cannot split symbol A: InvalidValue { operation: \"split SchLib library\", field: "
                                "\"name_pattern\", reason: \""))
        << err;
    // One line for each of the three symbols shows that the first failure did not end the split.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
  }
  fs::create_directories(dir.path() / "blocker");
  std::ofstream(dir.path() / "blocker" / "file") << "";
  // "file" is a regular file, so no folder can be made beneath it. This is the failure that ends
  // the whole split instead of giving rows.
  auto refused = split_schlib(source, dir.path() / "blocker" / "file" / "sub", SplitOptions{});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("create SchLib split directory"), std::string::npos);
}

TEST(SchLibSplit, EverySplitLibraryKeepsTheWholeFontTableInItsOrder) {
  norvex::testing::ScopedTempDir dir;
  // A's text uses font 3 and B uses no font. IDs count from 1 and the new library already has one
  // font, so the two added below get 2 and 3.
  SchLibrary source = make_library(
      {make_symbol("A", "A", {{{"RECORD", "4"}, {"Text", "a"}, {"FontID", "3"}}}), make_symbol("B", "B")});
  ASSERT_EQ(add_font_id(source.fonts, FontEntry{"Arial", 8, 0, false, false, false, false}), 2);
  ASSERT_EQ(add_font_id(source.fonts, FontEntry{"Courier New", 14, 0, true, false, false, false}), 3);
  const SchLibrary read = read_bytes(build_bytes(source));
  auto rows = split_schlib(read, dir.path(), SplitOptions{});
  ASSERT_TRUE(rows.has_value());
  for (const char* name : {"A.SchLib", "B.SchLib"}) {
    auto split = open_schlib(dir.path() / name);
    ASSERT_TRUE(split.has_value()) << name;
    // The font already there plus the two added, in B as well, although B refers to none of them.
    ASSERT_EQ(split->fonts.fonts.size(), 3u) << name;
    EXPECT_EQ(split->fonts.fonts[2].font_name, "Courier New");
    EXPECT_TRUE(split->fonts.fonts[2].italic == false && split->fonts.fonts[2].underline);
  }
  auto a = open_schlib(dir.path() / "A.SchLib");
  // Record 0 is the root, so 1 is the text. Its ID is still "3", which is right only because the
  // table kept its order; a table cut down to the fonts in use would have needed a new number.
  EXPECT_EQ(a->symbols[0].records.records()[1].common().kept_fields.get("FontID"), "3");
}

TEST(SchLibSplit, ASymbolNamedLikeItsLibraryLeavesTheLibraryUntouched) {
  norvex::testing::ScopedTempDir dir;
  const fs::path input = dir.path() / "B.SchLib";
  const std::string bytes = build_bytes(make_library({make_symbol("A", "A"), make_symbol("B", "B")}));
  { std::ofstream(input, std::ios::binary) << bytes; }
  // The library has to be opened from the file, because the check against overwriting compares the
  // output with source_path and is skipped when that is absent.
  auto library = open_schlib(input);
  ASSERT_TRUE(library.has_value());
  ::testing::internal::CaptureStderr();
  auto rows = split_schlib(*library, dir.path(), SplitOptions{});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(rows.has_value());
  // A is written into the same folder before B is refused.
  EXPECT_EQ(file_names(*rows), (std::vector<std::string>{"A.SchLib", "-"}));
  EXPECT_NE(err.find("Cannot split symbol B: "), std::string::npos) << err;
  EXPECT_NE(err.find("output would replace the input file"), std::string::npos) << err;
  EXPECT_EQ(platform::read_file(input).value(), bytes);
}

TEST(SchLibSplit, SymbolsWrittenUneditedKeepTheirStoredBytes) {
  // The curves leave out a zero coordinate of their last point, as libraries of the suite do.
  const std::string data =
      text_record({{"RECORD", "1"}, {"LIBREFERENCE", "S"}, {"PARTCOUNT", "2"}, {"DISPLAYMODECOUNT", "1"}}) +
      text_record({{"RECORD", "5"}, {"ISNOTACCESIBLE", "T"}, {"OWNERPARTID", "1"}, {"LINEWIDTH", "1"},
                   {"COLOR", "16711680"}, {"LOCATIONCOUNT", "4"}, {"X1", "-6"}, {"Y1", "13"}, {"X2", "-4"}, {"Y2", "15"},
                   {"X3", "-2"}, {"Y3", "13"}, {"Y4", "10"}}) +
      text_record({{"RECORD", "5"}, {"ISNOTACCESIBLE", "T"}, {"OWNERPARTID", "1"}, {"LINEWIDTH", "1"},
                   {"COLOR", "16711680"}, {"LOCATIONCOUNT", "4"}, {"X1", "-6"}, {"Y1", "3"}, {"X2", "-4"}, {"Y2", "1"},
                   {"X3", "-2"}, {"Y3", "1"}});
  norvex::testing::ScopedTempDir dir;
  const fs::path input = dir.path() / "in.SchLib";
  // raw_file stores the records exactly as given. The first curve counts four points but has no
  // X4, and the second has neither X4 nor Y4, so encoding them anew could add keys or alter their
  // case. The temporary stream closes at the end of this statement, so the file is complete before
  // it is opened.
  std::ofstream(input, std::ios::binary) << raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", data}});
  auto library = open_schlib(input);
  ASSERT_TRUE(library.has_value()) << library.error().structured();
  ASSERT_TRUE(split_schlib(*library, dir.path() / "out", SplitOptions{}).has_value());
  // If the stream were absent, the map would give an empty string, which also fails the
  // comparison.
  EXPECT_EQ(streams_of(platform::read_file(dir.path() / "out" / "S.SchLib").value())["S/Data"], data);
}

}  // namespace
}  // namespace norvex::sch::schlib
