/*
 * Checks which library streams are written fresh, which are carried over from a source, and how a
 * component parameter table is rebuilt for one footprint. The stream test compares whole path
 * lists, so order counts as well as content. The table tests feed hand-built footprint bytes to
 * rebuild_component_params_toc and compare the framed row it returns.
 */
#include "pcb/pcblib/library_streams.hpp"

#include <gtest/gtest.h>

#include "pcb/pcblib/component_params_toc.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using pcb::testing::property_record;
using pcb::testing::record;

std::vector<std::string> paths(const std::vector<StreamTableEntry>& entries) {
  std::vector<std::string> out;
  for (const StreamTableEntry& e : entries) out.push_back(e.path);
  return out;
}

TEST(LibraryStreams, RegeneratedAndCarriedStreams) {
  const auto streams = write_pcblib_library_streams("catalog", "table");
  EXPECT_EQ(paths(streams),
            (std::vector<std::string>{"Library/Data", "Library/Header", "Library/ComponentParamsTOC/Header",
                                      "Library/ComponentParamsTOC/Data", "Library/EmbeddedFonts",
                                      "Library/ModelsNoEmbed/Header", "Library/ModelsNoEmbed/Data",
                                      "Library/Textures/Header", "Library/Textures/Data"}));
  EXPECT_EQ(streams[0].bytes, "catalog");
  // The explicit length 4 is needed because a plain literal would end at its first NUL and lose
  // the three high bytes.
  EXPECT_EQ(streams[1].bytes, std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(streams[3].bytes, "table");
  EXPECT_EQ(streams[4].bytes, std::string(4, '\0'));
  EXPECT_EQ(streams[6].bytes, "");

  OleInventory blank;
  // The list mixes paths that must be copied with ones that must not. "SectionKeys" and
  // "Footprint/Data" fall outside the accepted names, the regenerated ones are dropped, and
  // "Library/EmbeddedFontsX" shows that a similar name alone does not exclude a stream.
  for (const char* path : {"FileHeader", "FileVersionInfo/Data", "Library/LayerKindMapping/Data", "Library/Data",
                           "Library/Models/Header", "Library/Textures/Data", "SectionKeys",
                           "Library/ComponentParamsTOC/Header", "Library/EmbeddedFonts", "Library/EmbeddedFonts/0",
                           "Library/EmbeddedFontsX", "Footprint/Data"}) {
    blank.add_stream(path, std::string(path) + " bytes");
  }
  // The entry already in the table shows that carrying appends and leaves earlier entries alone.
  std::vector<StreamTableEntry> carried{{"first", "kept"}};
  carry_library_streams(carried, blank);
  EXPECT_EQ(paths(carried), (std::vector<std::string>{"first", "FileHeader", "FileVersionInfo/Data",
                                                      "Library/LayerKindMapping/Data", "Library/EmbeddedFontsX"}));
  EXPECT_EQ(carried[1].bytes, "FileHeader bytes");
}

// A footprint whose Data stream holds `pads` Pads and a Track, with the given Parameters.
struct Footprint {
  Footprint(int pads, std::optional<std::string> parameters) {
    // The length 6 counts the length byte 5 and the five characters of the name; with its own four
    // bytes the record takes 10.
    data = std::string("\x06\x00\x00\x00\x05SOIC8", 10);  // the name record
    // "\x01" and "1" are separate literals because "\x011" would be read as a single hex escape.
    for (int i = 0; i < pads; ++i) data += record(2, {"\x01" "1", "", "", "", std::string(118, '\0'), ""});
    data += record(4, {std::string(35, '\0')});
    storage.name = "SOIC8";
    storage.storage = "SOIC8";
    storage.data_path = "SOIC8/Data";
    storage.data = data;
    if (parameters) {
      parameter_bytes = *parameters;
      storage.parameters = parameter_bytes;
    }
  }
  // Both strings are members declared before storage, so they exist until storage has been
  // destroyed.
  std::string data;
  std::string parameter_bytes;
  PcbLibFootprint storage;
};

std::string row(std::string_view text) {
  std::string out;
  core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out += text;
  return out;
}

TEST(ComponentParamsToc, OneRowForTheSelectedFootprintUnderItsNewName) {
  struct Case {
    int pads;
    std::optional<std::string> parameters;
    const char* text;
  };
  // A lower-case "mil" is cut from the height, so "120mil" gives 120 and a bare "mil" gives
  // nothing, while "2.5MIL" stays whole. Absent or unreadable parameters give height 0 and an
  // empty description.
  const Case cases[] = {
      {8, property_record("|HEIGHT=120mil|DESCRIPTION=SOIC"), "Name=U1|Pad Count=8|Height=120|Description=SOIC"},
      {0, property_record("|HEIGHT=mil"), "Name=U1|Pad Count=0|Height=|Description="},
      {1, property_record("|HEIGHT=2.5MIL|DESCRIPTION=\xE9t\xE9"),
       "Name=U1|Pad Count=1|Height=2.5MIL|Description=\xE9t\xE9"},
      {1, std::string("\x01\x00", 2), "Name=U1|Pad Count=1|Height=0|Description="},  // Parameters unreadable
      {1, std::nullopt, "Name=U1|Pad Count=1|Height=0|Description="},
  };
  for (const Case& c : cases) {
    Footprint footprint(c.pads, c.parameters);
    auto table = rebuild_component_params_toc(std::span(&footprint.storage, 1), 1, 0, "U1");
    ASSERT_TRUE(table) << c.text << ": " << table.error().message();
    EXPECT_EQ(*table, row(std::string(c.text) + "\r\n" + '\0')) << c.text;
  }
  // The prefix is 50: 47 characters of text, then CR, LF and the closing NUL.
  Footprint soic(8, property_record("|HEIGHT=120mil|DESCRIPTION=SOIC"));
  EXPECT_EQ(core::load_le<std::uint32_t>(rebuild_component_params_toc(std::span(&soic.storage, 1), 1, 0, "U1")->data()),
            50u);

  // The catalog holds one footprint, so index 0 is the last valid one and index 1 must be refused.
  auto outside = rebuild_component_params_toc(std::span(&soic.storage, 1), 1, 1, "U1");
  EXPECT_EQ(outside.error().detail().message, "footprint index is outside the catalog");
  PcbLibFootprint no_data;
  no_data.name = "X";
  EXPECT_EQ(rebuild_component_params_toc(std::span(&no_data, 1), 1, 0, "U1").error().detail().message,
            "cannot rebuild TOC without footprint Data");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
