/*
 * Turns small trees into compound files and compares the bytes with the fields the format
 * requires, then checks the name order, the tree shape and the path check by themselves. Layout
 * tests fill a tree, serialize it and read numbers at offsets worked out from sector and entry
 * numbers. Those numbers rest on the writer's order: FAT sectors first, then the directory when no
 * DIFAT is needed, then the mini FAT and the mini stream; entries run root, storages, streams in
 * path order. Some tests also parse the output again, which catches chains that look right field
 * by field but cannot be followed.
 */
#include "core/compound_file_writer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::core {
namespace {

using testing::get_u16;
using testing::get_u32;
using testing::kEnd;

// One value with three uses below: a free sector in the FAT or mini FAT, an empty FAT slot in the
// header, and a missing link in a directory entry.
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// Sector numbers do not count the 512-byte header, so sector 0 starts at byte 512 and sector 3 at
// 2048.
std::size_t sector_offset(std::uint32_t s) { return 512 + 512 * static_cast<std::size_t>(s); }
// Four 128-byte entries fill a sector; an index above 3 lands in the following sector, which is
// right only if the directory's sectors are adjacent.
std::size_t record_offset(std::uint32_t dir_sector, std::uint32_t i) { return sector_offset(dir_sector) + 128 * i; }

TEST(CompoundFileWriter, EmptyTreeIsHeaderFatAndDirectory) {
  const std::string out = CompoundFileTree{}.serialize().value();
  // Three blocks of 512 bytes: header, FAT and directory. With no small stream there is neither
  // mini FAT nor mini stream.
  ASSERT_EQ(out.size(), 1536u);
  EXPECT_EQ(get_u16(out, 26), 3);
  EXPECT_EQ(get_u16(out, 30), 9);
  EXPECT_EQ(get_u32(out, 44), 1u);   // f
  EXPECT_EQ(get_u32(out, 48), 1u);   // first directory sector
  EXPECT_EQ(get_u32(out, 56), 4096u);
  EXPECT_EQ(get_u32(out, 60), kEnd);
  EXPECT_EQ(get_u32(out, 68), kEnd);
  EXPECT_EQ(get_u32(out, 76), 0u);
  EXPECT_EQ(get_u32(out, 80), kFree);
  // The FAT describes itself too: its own sector 0 carries the FAT mark, the directory in sector 1
  // is a chain of one, and the rest is free.
  EXPECT_EQ(get_u32(out, sector_offset(0)), 0xFFFFFFFDu);
  EXPECT_EQ(get_u32(out, sector_offset(0) + 4), kEnd);
  EXPECT_EQ(get_u32(out, sector_offset(0) + 8), kFree);
  const std::size_t root = record_offset(1, 0);
  EXPECT_EQ(out.substr(root, 20), std::string("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
  // The name length is in bytes and includes the terminator: 10 characters and a NUL, two bytes
  // each, make 22.
  EXPECT_EQ(get_u16(out, root + 64), 22);
  EXPECT_EQ(out[root + 66], 5);
  EXPECT_EQ(get_u32(out, root + 116), kEnd);
  EXPECT_EQ(get_u32(out, root + 120), 0u);
  // The root takes one of the sector's four entries. The unused three need explicit missing links,
  // since a zero there would point to entry 0, the root.
  for (std::uint32_t i = 1; i < 4; ++i) {
    const std::size_t r = record_offset(1, i);
    EXPECT_EQ(get_u32(out, r + 68), kFree);
    EXPECT_EQ(get_u32(out, r + 72), kFree);
    EXPECT_EQ(get_u32(out, r + 76), kFree);
    EXPECT_EQ(out.substr(r, 68), std::string(68, '\0'));
  }
}

TEST(CompoundFileWriter, OneSmallStreamLivesInTheMiniStream) {
  CompoundFileTree tree;
  tree.add_stream("A", std::string(100, 'x'));
  const std::string out = tree.serialize().value();
  // Header, FAT, directory, mini FAT and mini stream, one block each.
  ASSERT_EQ(out.size(), 2560u);
  EXPECT_EQ(get_u32(out, 48), 1u);  // directory
  EXPECT_EQ(get_u32(out, 60), 2u);  // mini FAT
  EXPECT_EQ(get_u32(out, 64), 1u);
  const std::uint32_t fat[] = {0xFFFFFFFD, kEnd, kEnd, kEnd, kFree};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(get_u32(out, sector_offset(0) + 4 * i), fat[i]) << i;
  // 100 bytes need two 64-byte mini sectors, so mini sector 0 links to 1 and 1 ends the chain.
  EXPECT_EQ(get_u32(out, sector_offset(2)), 1u);
  EXPECT_EQ(get_u32(out, sector_offset(2) + 4), kEnd);
  EXPECT_EQ(get_u32(out, sector_offset(2) + 8), kFree);
  // The root entry holds the mini stream itself: its start is an ordinary sector, and its size
  // counts whole mini sectors, 2 * 64 = 128.
  EXPECT_EQ(get_u32(out, record_offset(1, 0) + 116), 3u);
  EXPECT_EQ(get_u32(out, record_offset(1, 0) + 120), 128u);
  EXPECT_EQ(get_u32(out, record_offset(1, 0) + 76), 1u);  // the root's child is A
  // A's start counts mini sectors, not file sectors, and its size stays the exact 100 bytes.
  EXPECT_EQ(get_u32(out, record_offset(1, 1) + 116), 0u);
  EXPECT_EQ(get_u32(out, record_offset(1, 1) + 120), 100u);
  EXPECT_EQ(out.substr(sector_offset(3), 100), std::string(100, 'x'));
  EXPECT_EQ(out.substr(sector_offset(3) + 100, 412), std::string(412, '\0'));
}

TEST(CompoundFileWriter, MiniStreamCutoffAndRoundTrip) {
  struct Case {
    std::size_t size;
    std::uint32_t mini_sectors;
    std::uint32_t own_sectors;
  };
  // 4095 bytes fill 64 mini sectors, while 4096 reach the cutoff and take 8 sectors of their own.
  // An empty stream takes neither.
  for (const Case c : {Case{4095, 64, 0}, Case{4096, 0, 8}, Case{1, 1, 0}, Case{0, 0, 0}}) {
    CompoundFileTree tree;
    std::string data(c.size, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    tree.add_stream("S", data);
    const std::string out = tree.serialize().value();
    // At or above the cutoff the mini stream stays empty, so the root's size is 0.
    EXPECT_EQ(get_u32(out, record_offset(1, 0) + 120), c.mini_sectors * 64u) << c.size;
    // header, FAT, directory, mini FAT and mini stream when used, own sectors
    const std::size_t mini = c.mini_sectors ? 1 + (c.mini_sectors + 7) / 8 : 0;
    // For 4095 bytes mini is 1 + 71 / 8 = 9, giving 12 blocks; for 4096 it is 0, giving 3 + 8 =
    // 11.
    EXPECT_EQ(out.size(), 512 * (3 + mini + c.own_sectors)) << c.size;
    auto file = parse_compound_file(out);
    ASSERT_TRUE(file.has_value()) << file.error().message();
    EXPECT_EQ(file->read_stream("S").value(), data) << c.size;
  }
}

TEST(CompoundFileWriter, AddStreamCreatesParentStoragesAndReplaces) {
  CompoundFileTree tree;
  tree.add_stream("Lib\\Sym\\Data", "12345");
  tree.add_stream("Lib/Sym/Data", "1");
  tree.add_stream("a//b/", "");
  // A prefix ends before each slash, and empty components are kept: the slashes of "a//b/" at 1, 2
  // and 4 yield "a", "a/" and "a//b".
  EXPECT_EQ(tree.storages, (std::set<std::string>{"Lib", "Lib/Sym", "a", "a/", "a//b"}));
  ASSERT_EQ(tree.streams.size(), 2u);
  EXPECT_EQ(*tree.streams.at("Lib/Sym/Data"), "1");
  EXPECT_EQ(*tree.streams.at("a//b/"), "");
}

TEST(CompoundFileWriter, SiblingsFormABalancedTreeInNameOrder) {
  CompoundFileTree tree;
  // Path order puts CC before b by byte value, but sibling order puts the shorter b first: A, b,
  // CC. The middle one, b, becomes the root's child although its entry number is 3.
  for (const char* name : {"b", "A", "CC"}) tree.add_stream(name, "x");
  const std::string out = tree.serialize().value();
  // Streams are in path order: A (1), CC (2), b (3).
  EXPECT_EQ(get_u32(out, record_offset(1, 0) + 76), 3u);
  EXPECT_EQ(get_u32(out, record_offset(1, 3) + 68), 1u);
  EXPECT_EQ(get_u32(out, record_offset(1, 3) + 72), 2u);
  EXPECT_EQ(get_u32(out, record_offset(1, 1) + 68), kFree);
  EXPECT_EQ(get_u32(out, record_offset(1, 2) + 72), kFree);
}

TEST(CompoundFileWriter, EntryNameOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Names that differ only in case are equal, so neither sorts before the other; the last two
  // cases hold both directions to that.
  for (const Case& c : {Case{"b", "A", false}, Case{"A", "b", true}, Case{"b", "CC", true},
                        Case{"ß", "SS", true},      // one character before two
                        Case{"é", "F", false},      // É (C3 89) sorts after F
                        Case{"abc", "ABC", false}, Case{"ABC", "abc", false}}) {
    EXPECT_EQ(compare_entry_names(c.a, c.b), c.less) << c.a << " " << c.b;
  }
}

TEST(CompoundFileWriter, BalancedTreeShape) {
  const SiblingTree t = build_sibling_tree(7);
  EXPECT_EQ(t.root, 3u);
  EXPECT_EQ(t.left[3], 1u);
  EXPECT_EQ(t.right[3], 5u);
  EXPECT_EQ(t.left[1], 0u);
  EXPECT_EQ(t.right[1], 2u);
  EXPECT_EQ(t.left[0], kNoEntry);
  // An even count takes the lower middle, (4 - 1) / 2 = 1. The remaining positions 2 and 3 again
  // take the lower one, so the chain leans right.
  const SiblingTree even = build_sibling_tree(4);
  EXPECT_EQ(even.root, 1u);
  EXPECT_EQ(even.right[1], 2u);
  EXPECT_EQ(even.right[2], 3u);
}

TEST(CompoundFileWriter, LongNamesAreCutAt31CodeUnits) {
  CompoundFileTree tree;
  tree.add_stream(std::string(40, 'n'), "x");
  tree.add_stream(std::string(30, 'm') + "\xF0\x9F\x98\x80", "y");  // a surrogate pair at units 31-32
  const std::string out = tree.serialize().value();
  for (std::uint32_t i : {1u, 2u}) {
    // 31 code units and the terminator are 64 bytes, which fills the name field; the terminator
    // sits at byte 62. The tree cuts long names, whereas validate_compound_path refuses them.
    EXPECT_EQ(get_u16(out, record_offset(1, i) + 64), 64);
    EXPECT_EQ(get_u16(out, record_offset(1, i) + 62), 0);
  }
  EXPECT_EQ(get_u16(out, record_offset(1, 1) + 60), 0xD83D);  // the pair's lead, cut from its trail
}

TEST(CompoundFileWriter, StorageAndStreamOfOnePath) {
  CompoundFileTree tree;
  tree.add_stream("X/child", "c");
  tree.add_stream("X", "s");
  const std::string out = tree.serialize().value();
  // Entries: root, storage X (1), streams X (2) and X/child (3).
  EXPECT_EQ(get_u32(out, record_offset(1, 0) + 76), 1u);   // storage first in the sorted list
  // Both entries have the same name, and of two siblings the lower middle, the storage, is the
  // top.
  EXPECT_EQ(get_u32(out, record_offset(1, 1) + 72), 2u);   // the stream on its right
  EXPECT_EQ(get_u32(out, record_offset(1, 1) + 76), 3u);   // children under the storage
  auto file = parse_compound_file(out);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->read_stream("X/child").value(), "c");
  EXPECT_EQ(file->read_stream("X").value(), "s");  // the later visit of the path wins
}

TEST(CompoundFileWriter, FatLayoutFixedPoint) {
  struct Case {
    std::uint64_t base;
    std::uint32_t f;
    std::uint32_t x;
  };
  // The FAT must also cover its own and the DIFAT's sectors. For 20000, 157 FAT sectors map 20096
  // sectors but 20158 exist; 158 map 20224 and suffice for 20159. 13952 is exactly 109 * 128, so
  // 109 would leave no room for the FAT itself and the count goes to 110.
  for (const Case c : {Case{20000, 158, 1}, Case{13952, 110, 1}}) {
    // One big stream: base = its sectors + one directory sector.
    CompoundFileTree tree;
    std::string data((c.base - 1) * 512, '\0');
    // A changing byte at the start of each 4096-byte block makes misplaced blocks visible in the
    // comparison below.
    for (std::size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<char>(i / 4096);
    tree.add_stream("Big", data);
    const std::string out = tree.serialize().value();
    EXPECT_EQ(get_u32(out, 44), c.f);
    EXPECT_EQ(get_u32(out, 72), c.x);
    EXPECT_EQ(get_u32(out, 68), c.f);  // the DIFAT follows the FAT
    EXPECT_EQ(out.size(), 512 * (1 + c.base + c.f + c.x));
    // The DIFAT's first slot names FAT sector 109, its chain ends in the last DIFAT sector.
    EXPECT_EQ(get_u32(out, sector_offset(c.f)), 109u);
    EXPECT_EQ(get_u32(out, sector_offset(c.f) + 508), kEnd);
    auto file = parse_compound_file(out);
    ASSERT_TRUE(file.has_value()) << file.error().message();
    EXPECT_EQ(file->read_stream("Big").value(), data);
  }
}

TEST(CompoundFileWriter, ValidatePath) {
  struct Case {
    const char* path;
    const char* reason;  // nullptr: valid
  };
  const std::string nul("A/B\0C", 5);
  const std::string long_component = "ok/" + std::string(32, 'z');
  const std::string long_but_fits = std::string(31, 'z') + "/x";
  // Passed as a C string, the NUL path ends at "A/B" and is valid. The check of the NUL itself
  // needs the std::string with its full length, further down.
  for (const Case& c : {Case{"A\\B", kPathHasBackslash}, Case{nul.c_str(), nullptr},
                        Case{long_component.c_str(), kPathComponentTooLong}, Case{long_but_fits.c_str(), nullptr},
                        Case{"//", nullptr}, Case{"", nullptr}}) {
    auto r = validate_compound_path(c.path);
    EXPECT_EQ(r.has_value(), c.reason == nullptr) << c.path;
    if (!r) {
      EXPECT_EQ(std::get<CompoundFileError::InvalidPath>(r.error().kind).reason, c.reason);
    }
  }
  auto with_nul = validate_compound_path(nul);
  ASSERT_FALSE(with_nul.has_value());
  EXPECT_EQ(with_nul.error().message(), std::string("Invalid OLE entry path A/B\0C: path component contains NUL", 57));
  // A backslash is refused before any component is looked at.
  auto both = validate_compound_path(std::string(40, 'q') + "\\x");
  // The 40-character component is too long as well, so the reason tells which check came first.
  EXPECT_EQ(std::get<CompoundFileError::InvalidPath>(both.error().kind).reason, std::string(kPathHasBackslash));
}

}  // namespace
}  // namespace norvex::core
