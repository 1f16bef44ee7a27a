/*
 * Checks authored libraries at byte level: the fixed file header, the full stream set of a blank
 * library, the catalog and parameter rows of a footprint, and the placement of mechanical pair
 * rows. Most cases serialize a library, read it back as an inventory and compare single streams,
 * so they cover writing and reading together. The pair test works directly on a small row table.
 */
#include "pcb/pcblib/library_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace std::string_literals;

#include "core/bytes.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;
using pcb::testing::u32s;

std::string stream(const OleInventory& inventory, std::string_view path) {
  const auto bytes = inventory.stream_bytes(path);
  // The check does not stop the test, so value_or supplies a visible placeholder that makes the
  // following comparison fail readably when the stream is absent.
  EXPECT_TRUE(bytes) << path;
  return std::string(bytes.value_or("<absent>"));
}

TEST(LibraryWriter, FileHeaderIsTheFixed53Bytes) {
  const std::string header = library_file_header();
  // 27 appears twice, as a 32-bit number and as the byte 0x1B; 8 is repeated in the same way
  // below.
  std::string expected = u32s({27}) + '\x1B' + "PCB 6.0 Binary Library File";
  core::append_le<double>(expected, 5.01);
  expected += u32s({8}) + '\x08' + "DEJBNXAE";
  EXPECT_EQ(header, expected);
  EXPECT_EQ(header.size(), 53u);
}

TEST(LibraryWriter, TheBlankLibraryHasEveryLibraryLevelStream) {
  auto bytes = author_blank_pcblib();
  ASSERT_TRUE(bytes) << bytes.error().message();
  const auto inventory = inventory_of_bytes(*bytes);
  EXPECT_EQ(inventory->root_class_id, kAuthoredPcbLibClassId);
  std::vector<std::string> paths = stream_paths(*inventory);
  // Sorting makes the comparison independent of the order in which the inventory lists its
  // streams.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "FileHeader", "FileVersionInfo/Data", "FileVersionInfo/Header", "Library/ComponentParamsTOC/Data",
                       "Library/ComponentParamsTOC/Header", "Library/Data", "Library/EmbeddedFonts", "Library/Header",
                       "Library/LayerKindMapping/Data", "Library/LayerKindMapping/Header", "Library/Models/Data",
                       "Library/Models/Header", "Library/ModelsNoEmbed/Data", "Library/ModelsNoEmbed/Header",
                       "Library/PadViaLibrary/Data", "Library/PadViaLibrary/Header", "Library/Textures/Data",
                       "Library/Textures/Header"}));
  EXPECT_EQ(stream(*inventory, "FileHeader"), library_file_header());
  EXPECT_EQ(stream(*inventory, "Library/Models/Header"), u32s({0}));
  EXPECT_EQ(stream(*inventory, "Library/Models/Data"), "");
  EXPECT_EQ(stream(*inventory, "Library/ComponentParamsTOC/Data"), "");
  EXPECT_EQ(stream(*inventory, "Library/LayerKindMapping/Data").size(), 20u);
  const std::string pad_via =
      "|PADVIALIBRARY.LIBRARYID={15139DE7-7D64-49B0-B082-4A540410AAE6}|PADVIALIBRARY.LIBRARYNAME=<Local>"
      "|PADVIALIBRARY.DISPLAYUNITS=1";
  // The extra 1 in the length is the closing NUL.
  EXPECT_EQ(stream(*inventory, "Library/PadViaLibrary/Data"), u32s({static_cast<std::uint32_t>(pad_via.size() + 1)}) + pad_via + '\0');
  // The NUL ends the row text and the zero after it is the footprint count, with no names
  // following.
  EXPECT_TRUE(stream(*inventory, "Library/Data").ends_with(std::string("\0", 1) + u32s({0})));

  const std::string version = stream(*inventory, "FileVersionInfo/Data");
  // The length prefix does not count its own four bytes.
  EXPECT_EQ(core::load_le<std::uint32_t>(version.data()), version.size() - 4);
  // The numbers are character codes: 82 to 49 spell "Release 1", and 60,98,62 is the "<b>" that
  // opens the caution.
  EXPECT_TRUE(version.substr(4).starts_with("|COUNT=5|VER0=82,101,108,101,97,115,101,32,49|FWDMSG0=|BKMSG0=60,98,62"))
      << version.substr(0, 80);
  // The s suffix keeps the NUL inside the expected text; as a plain literal it would be cut off
  // there.
  EXPECT_TRUE(version.ends_with(",32\0"s)) << "the last caution text ends with a space";

  const PcbLibrary library = parse_bytes(*bytes);
  EXPECT_TRUE(library.catalog.empty());
  EXPECT_EQ(library.declared_footprint_count, 0u);
}

TEST(LibraryWriter, CatalogAndTableRowsOfAFootprint) {
  const auto inventory = inventory_of_bytes(build_library({footprint("R1", {pad("1", 0), pad("2", 100000)})}));
  const std::string row = "Name=R1|Pad Count=2|Height=0|Description=\r\n"s + '\0';
  EXPECT_EQ(stream(*inventory, "Library/ComponentParamsTOC/Data"), u32s({static_cast<std::uint32_t>(row.size())}) + row);
  // One footprint, then a frame of 3 bytes: the length byte 2 and "R1".
  EXPECT_TRUE(stream(*inventory, "Library/Data").ends_with(u32s({1, 3}) + "\x02R1"));
  EXPECT_EQ(stream(*inventory, "Library/ComponentParamsTOC/Header"), u32s({1}));
}

TEST(LibraryWriter, MechanicalPairsAnchorOnTheLastLowerPair) {
  LayerTableRows rows = {"LAYERSET5FLIPBOARD=FALSE", "RECORD=Board"};
  // No lower pair exists yet, so the rows land right after LAYERSET5FLIPBOARD.
  ASSERT_TRUE(add_mechanical_pair(rows, 1, 13, 14));
  EXPECT_EQ(rows, (LayerTableRows{"LAYERSET5FLIPBOARD=FALSE", "MECHPAIR1L1=MECHANICAL13", "MECHPAIR1L2=MECHANICAL14",
                                  "RECORD=Board"}));
  // Pair 2 anchors on MECHPAIR1L2 at index 2 and therefore takes indexes 3 and 4.
  ASSERT_TRUE(add_mechanical_pair(rows, 2, 15, 16));
  EXPECT_EQ(rows[3], "MECHPAIR2L1=MECHANICAL15");
  EXPECT_EQ(rows[4], "MECHPAIR2L2=MECHANICAL16");
  // Pair 1 is already present, so its two rows are replaced in place and the table stays at six.
  ASSERT_TRUE(add_mechanical_pair(rows, 1, 3, 4));
  EXPECT_EQ(rows[1], "MECHPAIR1L1=MECHANICAL3");
  EXPECT_EQ(rows.size(), 6u);

  // With neither a lower pair nor the default anchor there is no place to insert, and the error
  // names the anchor that was sought.
  LayerTableRows no_anchor = {"RECORD=Board"};
  EXPECT_EQ(add_mechanical_pair(no_anchor, 1, 1, 2).error().detail().message,
            "default PcbLib pair anchor LAYERSET5FLIPBOARD is absent");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
