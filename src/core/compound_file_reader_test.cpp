#include "core/compound_file_reader.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/compound_file_test_support.hpp"
#include "core/compound_file_writer.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::core {
namespace {

using testing::kEnd;
using testing::RawEntry;
using testing::RawFile;
using testing::set_u16;
using testing::set_u32;
using E = CompoundFileError;

template <class V>
bool fails_with(const CfbResult<V>& r, const E::Kind& kind) {
  return !r.has_value() && r.error().structured() == E{kind}.structured();
}

// Root with one stream "S" of `size` bytes at sector 2.
RawFile one_stream_file(std::uint32_t size_low, std::uint32_t size_high = 0) {
  RawFile f;
  f.set_fat({0xFFFFFFFD, kEnd, 3, kEnd});
  f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1}, RawEntry{.name = "S", .type = 2, .start = 2, .size_low = size_low,
                                                                       .size_high = size_high}});
  f.sectors[2] = std::string(512, 'a');
  f.sectors[3] = std::string(512, 'b');
  set_u32(f.header, 56, 0);  // no mini stream: every stream reads from the FAT
  return f;
}

TEST(CompoundFileReader, HeaderChecks) {
  EXPECT_TRUE(fails_with(parse_compound_file(std::string(511, '\0')), E::TooSmall{511}));
  std::string wrong_magic = RawFile().bytes();
  wrong_magic[0] = 0;
  EXPECT_TRUE(fails_with(parse_compound_file(wrong_magic), E::InvalidMagic{}));
  EXPECT_EQ(parse_compound_file(std::string(511, '\0')).error().message(),
            "File too small for an OLE header: 511 bytes");
  for (std::uint16_t shift : {0, 31, 32, 33}) {
    RawFile f = one_stream_file(10);
    set_u16(f.header, 30, shift);
    EXPECT_TRUE(fails_with(parse_compound_file(f.bytes()), E::UnsupportedSectorShift{shift})) << shift;
  }
}

TEST(CompoundFileReader, SizeUpperHalfCountsOnlyWith4096ByteSectors) {
  // 512-byte sectors: garbage in the upper half is ignored.
  auto small = parse_compound_file(one_stream_file(700, 0xDEADBEEF).bytes());
  ASSERT_TRUE(small.has_value()) << small.error().message();
  EXPECT_EQ(small->entries()[1].size, 700u);
  EXPECT_EQ(small->read_stream("S").value(), std::string(512, 'a') + std::string(188, 'b'));

  // 4096-byte sectors: the upper half is part of the size; the chain holds only two sectors.
  RawFile big;
  big.set_shift(12);
  big.set_fat({0xFFFFFFFD, kEnd, 3, kEnd});
  big.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                        RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 5000, .size_high = 1}});
  big.sectors[2] = std::string(4096, 'a');
  big.sectors[3] = std::string(4096, 'b');
  auto file = parse_compound_file(big.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->sector_size(), 4096u);
  EXPECT_EQ(file->entries()[1].size, 5000u + (std::uint64_t{1} << 32));
  EXPECT_EQ(file->read_stream("S").value(), std::string(4096, 'a') + std::string(4096, 'b'));
}

TEST(CompoundFileReader, BrokenChains) {
  struct Case {
    std::initializer_list<std::uint32_t> fat;
    std::uint32_t start;
    std::uint32_t size;
    E::Kind error;       // when the read fails
    std::size_t length;  // bytes read otherwise
  };
  const Case cases[] = {
      {{0xFFFFFFFD, kEnd, 2}, 2, 1000, E::ChainCycle{2}, 0},           // a sector pointing at itself
      {{0xFFFFFFFD, kEnd, 3, 2}, 2, 1000, E::ChainCycle{2}, 0},        // two sectors in a loop
      {{0xFFFFFFFD, kEnd, kEnd}, 2, 1000, E::InvalidMagic{}, 512},     // chain shorter than the size
      {{0xFFFFFFFD, kEnd, 9}, 2, 1000, E::SectorOutOfBounds{9}, 0},    // chain leaving the file
      {{0xFFFFFFFD, kEnd, 9}, 2, 512, E::InvalidMagic{}, 512},         // ... after the size is read
  };
  for (const Case& c : cases) {
    RawFile f = one_stream_file(c.size);
    f.set_fat(c.fat);
    f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1}, RawEntry{.name = "S", .type = 2, .start = c.start, .size_low = c.size}});
    auto file = parse_compound_file(f.bytes());
    ASSERT_TRUE(file.has_value()) << file.error().message();
    auto bytes = file->read_stream("S");
    if (std::holds_alternative<E::InvalidMagic>(c.error)) {
      ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
      EXPECT_EQ(bytes->size(), c.length);
    } else {
      EXPECT_TRUE(fails_with(bytes, c.error)) << (bytes ? "read" : bytes.error().structured());
    }
  }
  // A directory chain that loops fails the parse.
  RawFile looping = one_stream_file(10);
  looping.set_fat({0xFFFFFFFD, 1});
  EXPECT_TRUE(fails_with(parse_compound_file(looping.bytes()), E::ChainCycle{1}));
  // A FAT sector outside the file fails the parse.
  RawFile outside = one_stream_file(10);
  set_u32(outside.header, 76, 0xFFFFFFFF);
  EXPECT_TRUE(fails_with(parse_compound_file(outside.bytes()), E::SectorOutOfBounds{0xFFFFFFFF}));
}

// Root with one small stream "S" in the mini stream: the FAT in sector 0, the directory in 1,
// the mini FAT in 2 and the mini stream in 3, whose mini sector i is filled with 'a' + i.
RawFile mini_stream_file(std::uint32_t root_size, std::uint32_t stream_size, std::initializer_list<std::uint32_t> mini_fat) {
  RawFile f;
  f.set_fat({0xFFFFFFFD, kEnd, kEnd, kEnd});
  set_u32(f.header, 60, 2);
  f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1, .start = 3, .size_low = root_size},
                      RawEntry{.name = "S", .type = 2, .start = 0, .size_low = stream_size}});
  std::string table(512, '\xFF');
  std::size_t i = 0;
  for (std::uint32_t v : mini_fat) set_u32(table, 4 * i++, v);
  f.sectors[2] = table;
  std::string mini;
  for (char c = 'a'; c < 'a' + 8; ++c) mini += std::string(64, c);
  f.sectors[3] = mini;
  return f;
}

// A stream taken from a file let go is the stream read_stream reads, made of the file's own
// bytes; a stream that cannot be taken so leaves the file as it was, to be read as ever.
TEST(CompoundFileReader, TakesAStreamInPlaceOnlyWhereItReadsTheSame) {
  struct Case {
    std::initializer_list<std::uint32_t> fat;
    std::uint32_t start;
    std::uint32_t size;
    bool taken;
  };
  const Case cases[] = {
      {{0xFFFFFFFD, kEnd, 3, kEnd, kEnd}, 2, 1000, true},     // sectors in a row
      {{0xFFFFFFFD, kEnd, 4, kEnd, 3}, 2, 1500, true},        // further on with a gap, then back
      {{0xFFFFFFFD, kEnd, 4, kEnd, kEnd}, 2, 1000, true},     // further on with a gap
      {{0xFFFFFFFD, kEnd, kEnd, kEnd, kEnd}, 2, 1000, true},  // a chain shorter than the size
      {{0xFFFFFFFD, kEnd, 3, 9}, 2, 512, true},               // leaving the file after the size is read
      {{0xFFFFFFFD, kEnd, kEnd, 2, kEnd}, 3, 1000, true},     // a sector before the one before it
      // Sectors further on, then one before them that their place in the stream covers, set aside
      // before they are moved, then on past them: as sheets hold them.
      {{0xFFFFFFFD, kEnd, 8, kEnd, 5, 6, 7, 2, kEnd}, 4, 3000, true},
      // The same with more of the sectors set aside than a quarter of the stream.
      {{0xFFFFFFFD, kEnd, 3, 4, kEnd, 6, 7, 8, 2}, 5, 3500, false},
      {{0xFFFFFFFD, kEnd, 9}, 2, 1000, false},                // leaving the file
      {{0xFFFFFFFD, kEnd, 3, 2}, 2, 1000, false},             // a loop
  };
  for (const Case& c : cases) {
    RawFile f = one_stream_file(c.size);
    f.set_fat(c.fat);
    f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                        RawEntry{.name = "S", .type = 2, .start = c.start, .size_low = c.size}});
    for (std::uint32_t sector = 4; sector <= 8; ++sector) f.sectors[sector] = std::string(512, static_cast<char>('c' + sector));
    const auto file = parse_compound_file(f.bytes());
    ASSERT_TRUE(file.has_value()) << file.error().message();
    const auto read = file->read_stream("S");
    auto kept = parse_compound_file(f.bytes());
    ASSERT_TRUE(kept.has_value());
    const std::optional<std::string> taken = std::move(*kept).take_stream("S");
    const std::string text = std::to_string(c.start) + " " + std::to_string(c.size);
    ASSERT_EQ(taken.has_value(), c.taken) << text;
    if (taken) {
      ASSERT_TRUE(read.has_value()) << text;
      EXPECT_EQ(*taken, *read) << text;
      continue;
    }
    const auto again = kept->read_stream("S");
    ASSERT_EQ(again.has_value(), read.has_value()) << text;
    if (read) EXPECT_EQ(*again, *read) << text;
    if (!read) EXPECT_EQ(again.error().structured(), read.error().structured()) << text;
  }
  // A stream in the mini stream is read from there.
  RawFile mini = mini_stream_file(512, 100, {1, kEnd});
  auto file = parse_compound_file(mini.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_FALSE(std::move(*file).take_stream("S").has_value());
  EXPECT_EQ(file->read_stream("S"), std::string(64, 'a') + std::string(36, 'b'));
}

TEST(CompoundFileReader, MiniSectorsMissingFromTheMiniStreamBreakTheStream) {
  struct Case {
    std::uint32_t root_size;
    std::uint32_t stream_size;
    std::initializer_list<std::uint32_t> mini_fat;
    std::optional<std::uint32_t> missing;  // the mini sector reported, when the read fails
    std::string bytes;                     // what is read otherwise
  };
  const Case cases[] = {
      {128, 100, {1, kEnd}, std::nullopt, std::string(64, 'a') + std::string(36, 'b')},
      // The mini stream ends inside the last sector, after the stream's last byte.
      {100, 100, {1, kEnd}, std::nullopt, std::string(64, 'a') + std::string(36, 'b')},
      // A chain that ends before the size gives what it holds.
      {128, 100, {kEnd}, std::nullopt, std::string(64, 'a')},
      // The mini stream ends before the second sector, or inside it.
      {64, 100, {1, kEnd}, 1, ""},
      {90, 100, {1, kEnd}, 1, ""},
      // A sector beyond the mini stream, and one that ends it early in the middle of the chain.
      {512, 100, {9}, 9, ""},
      {150, 100, {kEnd, kEnd, 0}, 2, ""},
  };
  for (const Case& c : cases) {
    RawFile f = mini_stream_file(c.root_size, c.stream_size, c.mini_fat);
    if (c.missing == 2) set_u32(f.sectors[1], 128 + 116, 2);  // the stream starts at mini sector 2
    auto file = parse_compound_file(f.bytes());
    ASSERT_TRUE(file.has_value()) << file.error().message();
    auto bytes = file->read_stream("S");
    if (c.missing) {
      EXPECT_TRUE(fails_with(bytes, E::SectorOutOfBounds{*c.missing})) << (bytes ? *bytes : bytes.error().structured());
    } else {
      EXPECT_EQ(bytes.value(), c.bytes) << c.root_size;
    }
  }
}

TEST(CompoundFileReader, OneExactPathTwiceIsTheLastVisitedAndItsFoldedFormTheFirst) {
  RawFile f = one_stream_file(10);
  f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                      RawEntry{.name = "S", .type = 2, .right = 2, .start = 2, .size_low = 3},
                      RawEntry{.name = "S", .type = 2, .start = 3, .size_low = 4}});
  auto file = parse_compound_file(f.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->read_stream("S").value(), "bbbb");
  EXPECT_EQ(file->read_stream("s").value(), "aaa");
  EXPECT_EQ(file->find_entry("S"), 2u);
  EXPECT_EQ(file->find_folded_path("S"), 1u);
  EXPECT_EQ(file->find_exact_path("s"), std::nullopt);
}

TEST(CompoundFileReader, NameDecoding) {
  struct Case {
    int length;
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {0, "abc", ""}, {1, "abc", ""}, {2, "abc", ""}, {4, "abc", "a"}, {5, "abc", "a\xEF\xBF\xBD"},
      {66, std::string(32, 'q'), std::string(32, 'q')}, {200, std::string(32, 'q'), std::string(32, 'q')},
  };
  for (const Case& c : cases) {
    RawFile f = one_stream_file(10);
    f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                        RawEntry{.name = c.name, .type = 2, .start = 2, .size_low = 10, .name_length = c.length}});
    auto file = parse_compound_file(f.bytes());
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->entries()[1].name, c.expected) << c.length;
    EXPECT_EQ(file->entries()[1].raw_name.size(), std::min(c.length, 64)) << c.length;
  }
  // An unpaired surrogate becomes U+FFFD.
  RawFile f = one_stream_file(10);
  f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1}, RawEntry{.name = "xy", .type = 2, .start = 2, .size_low = 10}});
  std::string& dir = f.sectors[1];
  set_u16(dir, 128, 0xD800);
  auto file = parse_compound_file(f.bytes());
  EXPECT_EQ(file->entries()[1].name, "\xEF\xBF\xBDy");
}

// Root (0) with storage Doc (1) holding streams Data (2) and DATA (3), and top-level
// streams FileHeader (4) and Empty (5), and storage Hollow (6).
RawFile tree_file() {
  RawFile f = one_stream_file(10);
  f.set_fat({0xFFFFFFFD, kEnd, 3, kEnd, 5, kEnd});
  set_u32(f.header, 48, 4);
  f.set_directory(4, {RawEntry{.name = "Root Entry", .type = 5, .child = 4},
                      RawEntry{.name = "Doc", .type = 1, .right = 6, .child = 2},
                      RawEntry{.name = "Data", .type = 2, .right = 3, .start = 2, .size_low = 3},
                      RawEntry{.name = "DATA", .type = 2, .start = 3, .size_low = 4},
                      RawEntry{.name = "FileHeader", .type = 2, .left = 1, .right = 5, .start = 2, .size_low = 5},
                      RawEntry{.name = "Empty", .type = 2},
                      RawEntry{.name = "Hollow", .type = 1}});
  return f;
}

TEST(CompoundFileReader, PathsAndLookups) {
  auto file = parse_compound_file(tree_file().bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->entries()[3].path, "Doc/DATA");
  EXPECT_EQ(file->read_stream("Doc/Data").value(), "aaa");
  EXPECT_EQ(file->read_stream("Doc/DATA").value(), "bbbb");
  EXPECT_EQ(file->read_stream("doc/data").value(), "aaa");  // the first visited of the two
  EXPECT_EQ(file->read_stream("FILEHEADER").value(), "aaaaa");
  EXPECT_EQ(file->read_stream("Empty").value(), "");
  EXPECT_TRUE(fails_with(file->read_stream(""), E::PathNotFound{""}));
  EXPECT_TRUE(fails_with(file->read_stream("Nope"), E::PathNotFound{"Nope"}));
  EXPECT_TRUE(fails_with(file->read_stream("Hollow"), E::NotAStream{"Hollow"}));
  EXPECT_EQ(file->read_stream("Hollow").error().message(), "Not a stream (storage with no data): Hollow");
  EXPECT_EQ(file->list_entries(true, false),
            (std::vector<std::string>{"Doc/Data", "Doc/DATA", "FileHeader", "Empty"}));
  EXPECT_EQ(file->list_entries(false, true), (std::vector<std::string>{"Doc", "Hollow"}));
}

TEST(CompoundFileReader, SkipsLinksThatLoopAndRefusesSharedEntries) {
  // A right link back to the entry itself and a child link back to an ancestor are skipped.
  RawFile loops = one_stream_file(10);
  loops.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1}, RawEntry{.name = "Store", .type = 1, .right = 1, .child = 2},
                          RawEntry{.name = "Inner", .type = 1, .child = 1}, RawEntry{.name = "Lost", .type = 2, .start = 2, .size_low = 1}});
  auto file = parse_compound_file(loops.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->entries()[2].path, "Store/Inner");
  EXPECT_EQ(file->list_entries(true, true), (std::vector<std::string>{"Store", "Store/Inner"}));

  // One stream in the child trees of two storages.
  RawFile shared = one_stream_file(10);
  shared.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1}, RawEntry{.name = "A", .type = 1, .right = 2, .child = 3},
                           RawEntry{.name = "B", .type = 1, .child = 3}, RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 1}});
  EXPECT_TRUE(fails_with(parse_compound_file(shared.bytes()), E::InvalidDirectory{3, kEntryShared}));
}

// A root whose child link points past the directory leaves nothing reachable: refused, never
// read as an empty file. A root with no children at all is an empty file, and a stream whose
// child link is out of range only loses that link.
TEST(CompoundFileReader, RefusesARootWhoseChildrenLieOutsideTheDirectory) {
  // The directory sector holds four records: the first index past it is 4.
  for (std::uint32_t child : {4u, 0x1C07u, 0xFFFFFFFEu}) {
    RawFile damaged = one_stream_file(10);
    damaged.set_directory(1, {RawEntry{.name = "Root Emtry", .type = 5, .child = child},
                              RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 10}});
    EXPECT_TRUE(fails_with(parse_compound_file(damaged.bytes()), E::InvalidDirectory{0, kRootChildOutside})) << child;
  }
  RawFile empty = one_stream_file(10);
  empty.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5},
                          RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 10}});
  auto file = parse_compound_file(empty.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_TRUE(file->list_entries(true, true).empty());

  RawFile inner = one_stream_file(10);
  inner.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                          RawEntry{.name = "S", .type = 2, .child = 0x1C07, .start = 2, .size_low = 10}});
  file = parse_compound_file(inner.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->read_stream("S").value(), std::string(10, 'a'));
}

// A root entry that cannot be read, garbage in it or no root at all, is refused: the file is
// unreadable, not empty.
TEST(CompoundFileReader, RefusesARootEntryThatCannotBeRead) {
  struct Case {
    const char* damage;
    RawEntry root;
    const char* reason;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"unallocated", RawEntry{.name = "Root Entry", .type = 0, .child = 1}, kRootNotRootStorage},
           {"a storage", RawEntry{.name = "Root Entry", .type = 1, .child = 1}, kRootNotRootStorage},
           {"garbage type", RawEntry{.name = "R\x9bt", .type = 0x9B, .child = 1, .start = 0x2A}, kRootNotRootStorage},
           {"no stream for its size", RawEntry{.name = "Root Entry", .type = 5, .child = 1, .size_low = 128},
            kRootStreamShort},
           {"a stream shorter than its size", RawEntry{.name = "Root Entry", .type = 5, .child = 1, .start = 3, .size_low = 513},
            kRootStreamShort},
       }) {
    RawFile damaged = one_stream_file(10);
    damaged.set_directory(1, {c.root, RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 10}});
    EXPECT_TRUE(fails_with(parse_compound_file(damaged.bytes()), E::InvalidDirectory{0, c.reason})) << c.damage;
  }
  RawFile no_directory = one_stream_file(10);
  set_u32(no_directory.header, 48, kEnd);
  EXPECT_TRUE(fails_with(parse_compound_file(no_directory.bytes()), E::InvalidDirectory{0, kNoRootEntry}));
  // A root stream of one whole sector for its 512 bytes is sound.
  RawFile sound = one_stream_file(10);
  sound.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1, .start = 3, .size_low = 512},
                          RawEntry{.name = "S", .type = 2, .start = 2, .size_low = 10}});
  auto file = parse_compound_file(sound.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->read_stream("S").value(), std::string(10, 'a'));
}

// Each entry's kind is recorded apart from what it holds: a storage with a size, a stream with
// entries below it, an entry of neither kind, an entry no link reaches and a link past the
// directory's end hold what neither listing gives, and each is found with the words a reading
// tells it by. An entry of either
// kind holding nothing else, or one of neither kind holding nothing, loses nothing.
TEST(CompoundFileReader, FindsEntriesWhoseContentsNoListingGives) {
  RawFile f = one_stream_file(10);
  f.set_fat({0xFFFFFFFD, 2, 3, kEnd, kEnd});  // the directory in sectors 1 to 3, the bytes in 4
  f.sectors[4] = std::string(512, 'a');
  f.set_directory(1, {RawEntry{.name = "Root Entry", .type = 5, .child = 1},
                      RawEntry{.name = "Kept", .type = 2, .right = 2, .start = 4, .size_low = 10},
                      RawEntry{.name = "Hollowed", .type = 1, .right = 3, .start = 4, .size_low = 10},
                      RawEntry{.name = "Odd", .type = 9, .right = 4, .start = 4, .size_low = 7},
                      RawEntry{.name = "Parent", .type = 2, .right = 6, .child = 5},
                      RawEntry{.name = "Child", .type = 2, .start = 4, .size_low = 3},
                      RawEntry{.name = "Blank", .type = 7, .right = 9},
                      RawEntry{.name = "Lost", .type = 2, .start = 4, .size_low = 10},
                      RawEntry{.name = "LostEmpty", .type = 2},
                      RawEntry{.name = "Store", .type = 1, .right = 40, .child = 10},
                      RawEntry{.name = "Inner", .type = 2, .left = 41, .child = 42, .start = 4, .size_low = 1}});
  auto file = parse_compound_file(f.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->list_entries(true, false), (std::vector<std::string>{"Kept", "Parent", "Parent/Child", "Store/Inner"}));

  using K = UnlistedEntry::Kind;
  const std::vector<std::pair<K, std::uint32_t>> expected = {
      {K::StorageWithBytes, 2}, {K::NeitherKind, 3}, {K::StreamWithEntries, 4}, {K::Unreached, 7},
      {K::LinkOutside, 9}, {K::LinkOutside, 10}, {K::LinkOutside, 10}};
  std::vector<std::pair<K, std::uint32_t>> found;
  for (const UnlistedEntry& unlisted : file->unlisted_entries()) found.emplace_back(unlisted.kind, unlisted.index);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(unlisted_entry_texts(*file),
            (std::vector<std::string>{
                "entry Hollowed is recorded as a storage but holds 10 bytes, not read",
                "entry Odd is recorded as object type 9, neither stream nor storage; its 7 bytes are not read",
                "entry Parent is recorded as a stream but holds entries, not read as a storage",
                "directory entry 7 (Lost) holds 10 bytes but no storage reaches it, not read",
                "entry Store links to directory entry 40, which the directory does not hold, not read",
                "entry Store/Inner links to directory entry 41, which the directory does not hold, not read",
                "entry Store/Inner links to directory entry 42, which the directory does not hold, not read"}));
  std::vector<std::string> paths;
  for (const CompoundFileFinding& finding : unlisted_entry_findings(*file)) paths.push_back(finding.path);
  // Where each loss lies: the entries a sibling link led to were its parent's (the root's for
  // Store, so anyone's), those of a child link its own.
  EXPECT_EQ(paths, (std::vector<std::string>{"Hollowed", "Odd", "Parent", "", "", "Store", "Store/Inner"}));

  // What our writer lays out, storages nested and empty ones among them, holds none.
  CompoundFileTree tree;
  tree.add_stream("A/B/Data", std::string(5000, 'x'));
  tree.add_stream("FileHeader", "header");
  tree.storages.insert("Empty");
  auto written = parse_compound_file(tree.serialize().value());
  ASSERT_TRUE(written.has_value()) << written.error().message();
  EXPECT_TRUE(written->unlisted_entries().empty());
}

// A chain of sectors that ends before the size its entry records reads as the bytes it holds;
// the finding says how many of the recorded bytes are nowhere in the file. A stream read whole
// gives none, in the mini stream or beyond it.
TEST(CompoundFileReader, FindsAStreamWhoseSectorsEndBeforeItsSize) {
  CompoundFileTree tree;
  tree.add_stream("Big", std::string(5000, 'b'));       // ten 512-byte sectors
  tree.add_stream("Dir/Small", std::string(300, 's'));  // five mini sectors
  const std::string bytes = tree.serialize().value();
  auto intact = parse_compound_file(bytes);
  ASSERT_TRUE(intact.has_value()) << intact.error().message();
  EXPECT_EQ(short_stream_finding(*intact, "Big", 5000), std::nullopt);
  EXPECT_EQ(short_stream_finding(*intact, "Dir/Small", 300), std::nullopt);
  for (const auto& [path, read] :
       std::initializer_list<std::pair<std::string_view, std::uint64_t>>{{"Big", 2560}, {"Dir/Small", 128}}) {
    auto cut = parse_compound_file(testing::with_chain_cut(bytes, path).value());
    ASSERT_TRUE(cut.has_value()) << cut.error().message();
    const std::string stream = cut->read_stream(path).value();
    EXPECT_EQ(stream.size(), read) << path;
    EXPECT_EQ(short_stream_finding(*cut, path, stream.size()),
              "stream " + std::string(path) + " records " + std::to_string(path == "Big" ? 5000 : 300) +
                  " bytes but its sectors hold " + std::to_string(read) + ", the rest not read");
  }
}

// Storages nested `depth` deep, each named `name`.
std::string nested_storages(std::uint32_t depth, const std::string& name) {
  CompoundFileTree tree;
  std::string path = name;
  for (std::uint32_t i = 1; i < depth; ++i) {
    tree.storages.insert(path);
    path += "/" + name;
  }
  tree.storages.insert(path);
  return tree.serialize().value();
}

TEST(CompoundFileReader, DeepNestingWalksWithoutRecursion) {
  // A walk by recursion this deep would risk the stack.
  auto file = parse_compound_file(nested_storages(8000, "s"));
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->list_entries(false, true).size(), 8000u);
  EXPECT_EQ(file->entries()[8000].path.size(), 2u * 8000 - 1);
}

TEST(CompoundFileReader, PathTextOfADirectoryIsBounded) {
  // Paths grow with the nesting: 5000 levels of 31-character names make 400 MB of paths.
  auto file = parse_compound_file(nested_storages(5000, std::string(31, 'n')));
  ASSERT_FALSE(file.has_value());
  const auto* error = std::get_if<E::InvalidDirectory>(&file.error().kind);
  ASSERT_NE(error, nullptr) << file.error().structured();
  EXPECT_EQ(error->reason, kDirectoryPathsTooLong);
}

TEST(CompoundFileReader, FatNeverOutgrowsTheFile) {
  // A header that claims two billion FAT sectors, all of them sector 0.
  RawFile f = one_stream_file(10);
  set_u32(f.header, 44, 0x7FFFFFFF);
  for (int i = 0; i < 109; ++i) set_u32(f.header, 76 + 4 * i, 0);
  auto file = parse_compound_file(f.bytes());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->fat().size(), 4u);
  EXPECT_EQ(file->read_stream("S").value(), std::string(10, 'a'));
}

TEST(CompoundFileReader, DifatChainIsFollowedOnlyBeyond109FatSectors) {
  // 128-byte sectors, enough of them that the FAT needs more than the 109 header slots; the
  // DIFAT sector 10 names itself as the next one. Where the chain is not followed, the parse
  // stops later, at the directory chain that the all-zero FAT makes loop.
  struct Case {
    std::uint32_t fat_sectors;
    std::uint32_t difat_sectors;
    E::Kind error;
  };
  for (const Case& c : {Case{200, 1, E::ChainCycle{10}}, Case{109, 1, E::ChainCycle{1}},
                        Case{110, 0, E::ChainCycle{1}}}) {
    RawFile f;
    f.set_shift(7);
    set_u32(f.header, 44, c.fat_sectors);
    set_u32(f.header, 68, 10);  // first DIFAT sector
    set_u32(f.header, 72, c.difat_sectors);
    for (int i = 0; i < 109; ++i) set_u32(f.header, 76 + 4 * i, 100 + i);
    std::string bytes = f.bytes();
    bytes.resize(128 * 5000, '\0');
    set_u32(bytes, 128 * 11 + 124, 10);
    EXPECT_TRUE(fails_with(parse_compound_file(bytes), c.error)) << c.fat_sectors;
  }
}

TEST(CompoundFileReader, OpenReportsTheSystemError) {
  norvex::testing::ScopedTempDir dir;
  const auto missing = dir.path() / "missing.SchLib";
  auto file = open_compound_file(missing);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().message(),
            "OLE I/O error: " + missing.string() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace norvex::core
