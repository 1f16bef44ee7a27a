/*
 * Writes small catalog, key and footprint streams byte by byte, hands them to parse_pcblib in an
 * in-memory inventory and compares the catalog that comes back. The helpers form a chain: pascal()
 * frames a name, library_data() joins names into a Library/Data stream, inventory_of() adds the
 * storages and parse() runs the reader. entries() then reduces a library to pairs of name and
 * storage, so that one comparison covers the content and the order of the catalog. The cases lean
 * on cut, miscounted and unmatched input, since the reader is meant to go on with what it can
 * frame.
 */
#include "pcb/pcblib/pcblib_reader.hpp"

#include <gtest/gtest.h>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::pcblib {
namespace {

using pcb::testing::framed;
using pcb::testing::u32;

// A catalog or SectionKeys name: u32 (n + 1), the length byte and the bytes.
std::string pascal(std::string_view name) { return framed(std::string(1, static_cast<char>(name.size())) + std::string(name)); }

// The count is passed apart from the names, so a test can declare more footprints than it stores.
// The header record gets an explicit length of 7 because its last byte is a zero, which a plain C
// string would drop.
std::string library_data(std::initializer_list<std::string_view> names, std::uint32_t count, std::string_view tail = "") {
  std::string out = framed(std::string("|KEY=V\0", 7)) + u32(count);
  for (std::string_view name : names) out += pascal(name);
  return out + std::string(tail);
}

// An inventory as a capture gives it: the streams, and every storage their paths imply.
std::shared_ptr<OleInventory> inventory_of(std::initializer_list<std::pair<std::string, std::string>> streams) {
  // The qualified call reaches the shared helper, which has the same name as this function.
  auto inventory = pcb::testing::inventory_of(streams);
  for (const auto& [path, bytes] : streams) {
    // Each slash ends one storage path: "A/B/Data" gives "A" and then "A/B", while "FileHeader"
    // has no slash and gives none.
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      const std::string storage = path.substr(0, slash);
      // Several streams of one storage add it once. The comparison is exact, so "RES_0603" and
      // "res_0603" would stay two storages.
      if (std::find(inventory->storages.begin(), inventory->storages.end(), storage) == inventory->storages.end()) {
        inventory->storages.push_back(storage);
      }
    }
  }
  return inventory;
}

// The inventory made here lives on through the library's shared pointer, which is why the views in
// the returned library stay valid. EXPECT is used since ASSERT cannot return from a function that
// yields a value.
PcbLibrary parse(std::initializer_list<std::pair<std::string, std::string>> streams) {
  auto library = parse_pcblib(inventory_of(streams));
  EXPECT_TRUE(library) << library.error().message();
  return std::move(*library);
}

std::vector<std::pair<std::string, std::string>> entries(const PcbLibrary& library) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const PcbLibFootprint& f : library.catalog) out.emplace_back(f.name, f.storage.value_or("<none>"));
  return out;
}

// The header may end only at the end of a field. With title, version and id of 32, 8 and 13 bytes,
// the lengths 0, 32, 40 and 53 are read, as is anything longer than 53, while 33, 39, 43 and 48
// stop inside a field and mark the library as foreign.
TEST(PcbLibReader, TheFileHeaderFramingDecidesWhetherTheLibraryIsRead) {
  const std::string title = u32(27) + '\x1B' + std::string(27, 'T');  // 32 bytes
  const std::string version = std::string(8, 'v');
  // 4 bytes of length, the length byte and 8 characters make 13 bytes. Unlike in pascal(), the u32
  // here does not count the length byte.
  const std::string id = u32(8) + '\x08' + "DEJBNXAE";
  struct Case {
    std::string header;
    bool read;
  };
  const Case cases[] = {
      {"", true},
      {title, true},
      {title + version, true},
      {title + version + id, true},
      {title + version + id + "more", true},
      {u32(3) + '\x03' + "XYZ", true},  // texts are never compared
      {"abc", false},
      {title + "v", false},
      {title + std::string(7, 'v'), false},
      {title + version + "abc", false},
      {title + version + u32(8) + '\x08' + "DEJ", false},
  };
  for (const Case& c : cases) {
    const PcbLibrary library =
        parse({{"FileHeader", c.header}, {"Library/Data", library_data({"R1"}, 1)}, {"R1/Data", pascal("R1")}});
    // No two cases have the same header length, so the printed size tells which one failed.
    EXPECT_EQ(library.foreign_header, !c.read) << c.header.size();
    EXPECT_EQ(library.catalog.size(), c.read ? 1u : 0u) << c.header.size();
    // Library/Data is kept whole even under a foreign header; only the catalog stays empty.
    EXPECT_EQ(library.library_data.size(), library_data({"R1"}, 1).size());
  }
  // A library without any FileHeader stream is read just like one whose header is empty.
  EXPECT_EQ(parse({{"Library/Data", library_data({"R1"}, 1)}, {"R1/Data", pascal("R1")}}).catalog.size(), 1u);
}

// Each name reaches its storage by another way: "RES 0603" exactly, "A:B" through its safe form
// "A_B", "RES_0603" by ignoring case, the 40 character name through SectionKeys, and the 41
// character one, which has no key, by its first 31 characters. "Lost" fits nothing and keeps its
// entry without a storage.
TEST(PcbLibReader, CatalogEntriesFindTheirStorages) {
  const std::string long_name(40, 'L');
  const std::string other_long = std::string(31, 'M') + "tail-of-it";
  // SectionKeys declares three pairs of name and storage. The long name occurs in two of them and
  // must resolve to LONG1, the first; the third pair fits no catalog name, and the two bytes after
  // it are left as trailing bytes.
  const PcbLibrary library = parse({
      {"Library/Data", library_data({"RES 0603", "A:B", "RES_0603", long_name, other_long, "Lost"}, 6, "TAIL")},
      {"SectionKeys", u32(3) + pascal(long_name) + pascal("LONG1") + pascal(long_name) + pascal("LONG2") +
                          pascal("SHORT") + pascal("IGNORED") + "xy"},
      {"RES 0603/Data", pascal("RES 0603")},
      {"A_B/Data", pascal("A:B")},
      {"A_B/Parameters", framed("|PATTERN=A:B\0")},
      {"res_0603/Data", pascal("x")},
      {"LONG1/Data", pascal("")},
      {std::string(31, 'M') + "/Data", pascal("")},
  });
  EXPECT_EQ(entries(library), (std::vector<std::pair<std::string, std::string>>{
                                  {"RES 0603", "RES 0603"},
                                  {"A:B", "A_B"},
                                  {"RES_0603", "res_0603"},
                                  {long_name, "LONG1"},
                                  {other_long, std::string(31, 'M')},
                                  {"Lost", "<none>"}}));
  // The path and the streams come from the storage, so they show "A_B" although the footprint is
  // named "A:B".
  EXPECT_EQ(library.catalog[1].data_path, "A_B/Data");
  EXPECT_EQ(library.catalog[1].parameters, framed("|PATTERN=A:B\0"));
  EXPECT_FALSE(library.catalog[5].data);
  EXPECT_EQ(library.trailing_bytes, "TAIL");
  EXPECT_EQ(library.section_keys_trailing, "xy");
  EXPECT_EQ(library.declared_footprint_count, 6u);
  // The record view covers the framing too: 4 bytes of length, the length byte and 8 characters,
  // 13 bytes in all.
  EXPECT_EQ(library.catalog[0].catalog_record, pascal("RES 0603"));
  EXPECT_EQ(library.catalog_entries_read(), 6u);
}

// A footprint named with characters Windows-1252 lacks is stored under its Unicode name, while
// the catalog holds each such character as its substitute: one footprint, found under its storage.
TEST(PcbLibReader, CatalogNamesFindTheStoragesOfTheirUnicodeForms) {
  const std::string hyphen = "TDK ICS\u2010" "40720";  // U+2010 HYPHEN
  // The zero byte is appended as a char so that it counts in the framed length; the literal "\0"
  // would append nothing.
  const std::string parameters = framed(encode_property_text({{"PATTERN", "A\u2011" "B"}}, std::nullopt, true) + '\0');
  struct Case {
    std::string catalog;
    std::vector<std::pair<std::string, std::string>> streams;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // The first three cases add one difference at a time: a hyphen outside Windows-1252, then the
  // letter case as well, then a colon that the storage name holds as an underscore. In the last
  // case the two equal entries take the two fitting storages in stored order.
  const Case cases[] = {
      {library_data({"TDK ICS-40720"}, 1), {{hyphen + "/Data", pascal("TDK ICS-40720")}}, {{"TDK ICS-40720", hyphen}}},
      {library_data({"tdk ics-40720"}, 1), {{hyphen + "/Data", pascal("x")}}, {{"tdk ics-40720", hyphen}}},
      {library_data({"A:B-C"}, 1), {{"A_B\u2010" "C/Data", pascal("x")}}, {{"A:B-C", "A_B\u2010" "C"}}},
      // The storage whose Parameters give the Unicode name wins over an earlier one that merely
      // comes out the same in Windows-1252; that one stays a footprint of its own.
      {library_data({"A-B"}, 1),
       {{"A\u2010" "B/Data", pascal("First")}, {"A\u2011" "B/Data", pascal("A-B")}, {"A\u2011" "B/Parameters", parameters}},
       {{"A-B", "A\u2011" "B"}, {"First", "A\u2010" "B"}}},
      // Each storage serves one entry; an entry that no storage fits stays without one.
      {library_data({"X-1", "X-1", "Gone"}, 3),
       {{"X\u2010" "1/Data", pascal("x")}, {"X\u2011" "1/Data", pascal("x")}, {"Other\u2010" "1/Data", pascal("Other")}},
       {{"X-1", "X\u2010" "1"}, {"X-1", "X\u2011" "1"}, {"Gone", "<none>"}, {"Other", "Other\u2010" "1"}}},
  };
  for (const Case& c : cases) {
    // inventory_of() takes a braced list, which cannot be made from the vector of a case, so the
    // streams are added one by one here. Their paths have a single slash, hence one storage each.
    auto inventory = inventory_of({{"Library/Data", c.catalog}});
    for (const auto& [path, bytes] : c.streams) {
      inventory->add_stream(path, bytes);
      const std::string storage = path.substr(0, path.find('/'));
      if (std::find(inventory->storages.begin(), inventory->storages.end(), storage) == inventory->storages.end()) {
        inventory->storages.push_back(storage);
      }
    }
    auto library = parse_pcblib(inventory);
    ASSERT_TRUE(library);
    EXPECT_EQ(entries(*library), c.entries) << c.streams[0].first;
  }
}

// A storage whose Data stream could not be read stays a footprint, one without Data, so that
// whoever copies it can say what could not be read instead of losing it quietly.
TEST(PcbLibReader, AStorageWhoseDataCannotBeReadKeepsItsEntry) {
  // R2 is neither in the catalog nor does it have a Data stream. Being listed as unreadable is
  // what earns it an entry, and without Data to take a name from it is called after its storage.
  auto inventory = inventory_of({{"Library/Data", library_data({"R1"}, 1)}, {"R1/Parameters", "p"}, {"R2/Header", "h"}});
  // "R1/DATA" differs in case from the usual stream name.
  inventory->unreadable = {{"R1/DATA", "Sector 99 is outside the container"}, {"R2/Data", "Sector 98 is outside the container"}};
  auto library = parse_pcblib(inventory);
  ASSERT_TRUE(library);
  EXPECT_EQ(entries(*library), (std::vector<std::pair<std::string, std::string>>{{"R1", "R1"}, {"R2", "R2"}}));
  EXPECT_FALSE(library->catalog[0].data);
  EXPECT_FALSE(library->catalog[1].data);
  EXPECT_EQ(library->catalog[0].parameters, "p");
}

TEST(PcbLibReader, ShortCatalogsEndQuietlyAndStoragesWithoutEntryAreRead) {
  // Three footprints are declared and two stored, so the list ends with the stream. FP2 is named
  // by the record in its Data, FP3 by its storage because two bytes hold no name record. NoData
  // has no Data stream and gets no entry, and Library gets none although it has one.
  const PcbLibrary library = parse({
      {"Library/Data", library_data({"R1", "R2"}, 3)},
      {"R1/Data", pascal("R1")},
      {"R2/Data", pascal("R2")},
      {"FP2/Data", pascal("Named In Data") + "records"},
      {"FP3/Data", "ab"},
      {"NoData/Parameters", "x"},
      {"Library/Other", ""},
  });
  EXPECT_EQ(entries(library), (std::vector<std::pair<std::string, std::string>>{
                                  {"R1", "R1"}, {"R2", "R2"}, {"Named In Data", "FP2"}, {"FP3", "FP3"}}));
  // Index 2 is FP2, the first storage without an entry. It has no catalog record, and the count of
  // entries read stops before it.
  EXPECT_TRUE(library.catalog[2].catalog_record.empty());
  EXPECT_EQ(library.catalog_entries_read(), 2u);
  EXPECT_EQ(library.declared_footprint_count, 3u);

  // Two bytes remain where the u32 count needs four, so the count reads as 0 and no names follow.
  // R1 is then found through its storage alone.
  const PcbLibrary tiny = parse({{"Library/Data", framed("|K=V\0") + "ab"}, {"R1/Data", pascal("R1")}});
  EXPECT_EQ(tiny.declared_footprint_count, 0u);
  EXPECT_EQ(entries(tiny), (std::vector<std::pair<std::string, std::string>>{{"R1", "R1"}}));
}

TEST(PcbLibReader, FootprintDataAndParametersAreReadOnRequest) {
  // One frame is a type byte and a framed record of 49 bytes, 54 bytes together, so the whole
  // stream is 7 + 2 * 54 = 115 bytes.
  const std::string track = std::string("\x04", 1) + framed(std::string(49, '\0'));
  const std::string bytes = pascal("R1") + track + track;  // the parsed data are views into it
  auto data = parse_pcblib_footprint_data(bytes, "R1/Data");
  ASSERT_TRUE(data) << data.error().message();
  EXPECT_EQ(data->name_bytes, "R1");
  EXPECT_EQ(data->frames.size(), 2u);

  // Three bytes cannot hold the length of a name record. The parser still succeeds, with an empty
  // name and no frames; footprint_data_fault is the function that reports such Data.
  auto short_data = parse_pcblib_footprint_data("abc", "R1/Data");
  ASSERT_TRUE(short_data);
  EXPECT_EQ(short_data->name_bytes, "");
  EXPECT_EQ(short_data->frames.size(), 0u);

  // parse_pcblib accepts the library although the Parameters stream is too short for a length; the
  // error shows up only when the record is asked for.
  const PcbLibrary library = parse({{"Library/Data", library_data({"R1"}, 1)}, {"R1/Data", pascal("R1")}, {"R1/Parameters", "ab"}});
  const auto& parameters = library.catalog[0].parameters_record();
  // The outer optional says that the stream exists, the result inside it whether it could be read.
  ASSERT_TRUE(parameters);
  ASSERT_FALSE(*parameters);
  EXPECT_EQ(parameters->error().kind(), PcbErrorKind::TruncatedRecord);
  EXPECT_EQ(parameters->error().context().stream, "R1/Parameters");
}

TEST(PcbLibReader, StorageSafeNames) {
  // The replacement is one for one, so the 11 characters stay 11; the doubled backslash is a
  // single character in the string.
  EXPECT_EQ(storage_safe_name("x/y!z*a:b\\c"), "x_y_z_a_b_c");
  EXPECT_EQ(storage_safe_name("RES 0603"), "RES 0603");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
