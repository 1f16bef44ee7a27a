/*
 * Checks the OLE inventory against compound files built in memory. One helper serializes a list of
 * streams and another parses and captures the result, so the round trips pass through the compound
 * file reader and writer. The lookup tests fill an inventory by hand with add_stream instead,
 * which fixes the stream positions they expect. Refusals are checked by their exact message text,
 * so rewording an error means changing the expectation here too.
 */
#include "pcb/streams/ole_inventory.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

#include "core/compound_file_reader.hpp"
#include "core/compound_file_test_support.hpp"
#include "core/compound_file_writer.hpp"

namespace norvex::pcb {
namespace {

// Only streams are listed; the storages come from their paths. The result of serialize is
// dereferenced directly, so callers pass paths that form a valid tree.
std::string compound(std::initializer_list<std::pair<std::string, std::string>> streams,
                     std::array<std::uint8_t, 16> class_id = {}) {
  core::CompoundFileTree tree;
  tree.root_class_id = class_id;
  for (const auto& [path, bytes] : streams) tree.add_stream(path, bytes);
  return *tree.serialize();
}

// The checks are EXPECT_ because gtest's ASSERT_ macros need a function returning void. The parsed
// file is destroyed on return, so the tests also rely on the inventory owning its bytes.
OleInventory capture(std::string bytes) {
  auto file = core::parse_compound_file(std::move(bytes));
  EXPECT_TRUE(file);
  auto inventory = capture_ole_inventory(*file);
  EXPECT_TRUE(inventory) << inventory.error().message();
  return std::move(*inventory);
}

TEST(OleInventory, CapturesEveryEntryAndWritesItBack) {
  const std::array<std::uint8_t, 16> class_id{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // In the compound file format, streams below 4096 bytes live in the mini stream. The 5000 bytes
  // therefore take ordinary sectors while "head" takes mini sectors, and "A/D" has no data at all.
  const std::string bytes = compound({{"FileHeader", "head"}, {"A/B/C", std::string(5000, 'c')}, {"A/D", ""}}, class_id);
  const OleInventory inventory = capture(bytes);
  EXPECT_EQ(inventory.root_class_id, class_id);
  EXPECT_EQ(inventory.storages, (std::vector<std::string>{"A", "A/B"}));
  ASSERT_NE(inventory.find_stream("A/B/C"), nullptr);
  EXPECT_EQ(inventory.find_stream("A/B/C")->view(), std::string(5000, 'c'));
  // A missing stream would give nullopt, which does not compare equal to "".
  EXPECT_EQ(inventory.stream_bytes("A/D"), "");  // present and empty
  EXPECT_EQ(inventory.find_stream("a/d"), nullptr);

  auto written = serialize_ole_inventory(inventory);
  ASSERT_TRUE(written) << written.error().message();
  const OleInventory again = capture(*written);
  EXPECT_EQ(again.root_class_id, class_id);
  EXPECT_EQ(again.storages, inventory.storages);
  ASSERT_EQ(again.streams.size(), inventory.streams.size());
  // Compared position by position, so writing back must keep the order of the streams as well as
  // their content.
  for (std::size_t i = 0; i < again.streams.size(); ++i) {
    EXPECT_EQ(again.streams[i].path, inventory.streams[i].path);
    EXPECT_EQ(again.streams[i].view(), inventory.streams[i].view());
  }
}

TEST(OleInventory, AStreamThatCannotBeReadIsKeptOutAndBlocksWritingBack) {
  std::string bytes = compound({{"Good", "g"}, {"Bad", std::string(5000, 'b')}});
  // Point the directory entry of "Bad" at a sector far outside the file.
  const std::string name("B\0a\0d\0", 6);
  // A directory entry starts with its name in UTF-16LE, so the match is the start of the entry.
  // The explicit length of 6 keeps the zero bytes in the search text, and the stream contents
  // cannot match it.
  const std::size_t entry = bytes.find(name);
  ASSERT_NE(entry, std::string::npos);
  // Offset 116 of a directory entry holds the start sector, little-endian. The bytes F0 F0 F0 0F
  // read as sector 0x0FF0F0F0, an ordinary number and not one of the reserved markers near
  // 0xFFFFFFFF.
  for (int i = 0; i < 4; ++i) bytes[entry + 116 + i] = static_cast<char>(i == 3 ? 0x0F : 0xF0);

  const OleInventory inventory = capture(bytes);
  EXPECT_EQ(inventory.find_stream("Bad"), nullptr);
  ASSERT_EQ(inventory.unreadable.size(), 1u);
  EXPECT_EQ(inventory.unreadable[0].first, "Bad");
  auto written = serialize_ole_inventory(inventory);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind(), PcbErrorKind::Ole);
  EXPECT_EQ(written.error().context().path, "Bad");
  // The refusal repeats the reader's error kept at capture, so the cause is still known when
  // writing fails.
  EXPECT_EQ(written.error().detail().message, "source stream could not be read: " + inventory.unreadable[0].second);
}

// A board's storage recorded as a stream loses its streams from the storages a reader looks
// in, and a stream recorded as a storage loses its bytes: either is told with the inventory, and
// writing the inventory back, which would lose it for good, is refused.
TEST(OleInventory, AnEntryRecordedAsAnotherKindIsToldAndBlocksWritingBack) {
  const std::string bytes = compound({{"FileHeader", "head"}, {"Nets6/Data", std::string(300, 'n')}});
  for (const auto& [path, type, finding] : std::initializer_list<std::tuple<std::string, std::uint8_t, std::string>>{
           {"Nets6", 2, "entry Nets6 is recorded as a stream but holds entries, not read as a storage"},
           {"Nets6/Data", 1, "entry Nets6/Data is recorded as a storage but holds 300 bytes, not read"}}) {
    // Each round changes one entry of the intact file. In a directory entry, type 1 is a storage
    // and type 2 a stream.
    const OleInventory inventory = capture(core::testing::with_entry_type(bytes, path, type));
    ASSERT_EQ(inventory.container_findings.size(), 1u);
    EXPECT_EQ(inventory.container_findings[0].path, path);
    EXPECT_EQ(inventory.container_findings[0].text, finding);
    auto written = serialize_ole_inventory(inventory);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().detail().message, "source file holds what was not read: " + finding);
  }
  // The unchanged file gives no finding, so those above come from the changed type alone.
  EXPECT_TRUE(capture(bytes).container_findings.empty());
}

TEST(OleInventory, CaseInsensitiveLookupFallsBackToTheFirstStreamOfAnUpperCaseForm) {
  OleInventory inventory;
  // "A/Data" and "a/data" share the form "A/DATA", which the first one added keeps. The last
  // literal is split because the "e" would otherwise be read as a third digit of the hex escape;
  // its two bytes are UTF-8 for the sharp s, whose full upper-case form is "SS".
  for (const char* path : {"Library/Data", "A/Data", "a/data", "Stra\xC3\x9F" "e/Data"}) inventory.add_stream(path, path);
  const InventoryCaseIndex index = build_inventory_case_index(inventory);
  const auto found = [&](std::string_view path) {
    const InventoryStream* stream = find_inventory_stream(index, path);
    return stream ? stream->path : std::string("<none>");
  };
  EXPECT_EQ(found("library/data"), "Library/Data");
  // An exact match comes before the upper-case form, which would have led to "A/Data".
  EXPECT_EQ(found("a/data"), "a/data");
  EXPECT_EQ(found("A/Data"), "A/Data");
  EXPECT_EQ(found("A/DATA"), "A/Data");
  EXPECT_EQ(found("STRASSE/DATA"), "Stra\xC3\x9F" "e/Data");
  EXPECT_EQ(found("Library/Dat"), "<none>");
}

TEST(OleInventory, LayoutsAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> storages;
    StreamTable streams;
    const char* path;
    const char* reason;
  };
  // The first case shows that a layout must list its storages itself: "FP/Data" does not create
  // "FP".
  const Case cases[] = {
      {{}, {{"FP/Data", "x"}}, "FP/Data", "parent storage is missing"},
      {{"Library", "Library"}, {}, "Library", "duplicate storage path"},
      {{"Library"}, {{"Library", "x"}}, "Library", "path is both a storage and a stream"},
      {{"A"}, {{"A/x", "1"}, {"A/x", "2"}}, "A/x", "duplicate stream path"},
  };
  for (const Case& c : cases) {
    auto written = serialize_pcblib_layout(c.storages, c.streams, "author source-free PcbLib");
    ASSERT_FALSE(written) << c.reason;
    EXPECT_EQ(written.error().kind(), PcbErrorKind::Ole);
    EXPECT_EQ(written.error().context().operation, "author source-free PcbLib");
    EXPECT_EQ(written.error().context().path, c.path);
    EXPECT_EQ(written.error().detail().message, std::string("Invalid OLE entry path ") + c.path + ": " + c.reason);
  }
  auto bad_name = serialize_pcblib_layout({}, {{"A\\B", "x"}}, "author blank PcbLib");
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().detail().message, "Invalid OLE entry path A\\B: path contains a backslash");

  // The accepted layout names storage "L" before using it in "L/x".
  auto authored = serialize_pcblib_layout(std::vector<std::string>{"L"}, {{"FileHeader", "h"}, {"L/x", "1"}}, "op");
  ASSERT_TRUE(authored) << authored.error().message();
  EXPECT_EQ(capture(*authored).root_class_id, kAuthoredPcbLibClassId);
}

TEST(OleInventory, AStreamTableImpliesItsStoragesAndKeepsTheSourceClass) {
  OleInventory source;
  // A non-zero byte tells the source's identifier apart from a default one. The source has no
  // streams, since the table supplies them.
  source.root_class_id[0] = 0x42;
  auto written = serialize_stream_table(source, {{"A/B/C", "abc"}}, "extract PcbLib footprints");
  ASSERT_TRUE(written) << written.error().message();
  const OleInventory table = capture(*written);
  EXPECT_EQ(table.storages, (std::vector<std::string>{"A", "A/B"}));
  EXPECT_EQ(table.root_class_id[0], 0x42);
  // "A/B" implies a storage "A", which collides with the stream "A" of the same table.
  auto clash = serialize_stream_table(source, {{"A", "x"}, {"A/B", "y"}}, "extract PcbLib footprints");
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error().detail().message, "Invalid OLE entry path A: path is both a storage and a stream");
}

TEST(OleInventory, StreamsAreListedByFirstComponent) {
  OleInventory inventory;
  // "FP2/Data" begins with the text "FP" but has another first component, so it must not be listed
  // under "FP".
  for (const char* path : {"Library/Data", "FP/Data", "Library/Header", "FP2/Data", "FP/Parameters"}) {
    inventory.add_stream(path, "");
  }
  const auto fp = inventory.streams_under("FP");
  // The positions count from zero in the order added, and std::span has no equality operator,
  // hence the copy into a vector.
  EXPECT_EQ(std::vector<std::uint32_t>(fp.begin(), fp.end()), (std::vector<std::uint32_t>{1, 4}));
  EXPECT_TRUE(inventory.streams_under("Nothing").empty());
}

}  // namespace
}  // namespace norvex::pcb
