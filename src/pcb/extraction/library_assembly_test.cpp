/*
 * Checks library assembly by round trip: footprints and models are assembled into bytes, parsed
 * back with the library reader, and compared both as parsed entries and as raw streams. The
 * refusal test calls the assembly function directly, because the shared helper throws on failure
 * and would hide the error's context.
 */
#include "pcb/extraction/library_assembly.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "pcb/extraction/board_model_index.hpp"
#include "pcb/extraction/extracted_footprint.hpp"
#include "pcb/models/embedded_model.hpp"
#include "pcb/pcblib/authored_footprint.hpp"
#include "pcb/pcblib/library_writer.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

// Each requested pad is a one-byte primitive, enough to raise the pad count that the component
// table reports but not meant to be read as a real pad.
ExtractedFootprint footprint(std::string name, std::string height, std::string description, int pads = 0) {
  auto made = new_extracted_footprint(name, height, description);
  EXPECT_TRUE(made) << made.error().message();
  for (int i = 0; i < pads; ++i) EXPECT_TRUE(add_extracted_primitive(*made, PrimitiveKind::Pad, "\x02", std::nullopt));
  return std::move(*made);
}

// Holds the inventory beside the parsed library so that a test can compare exact stream bytes as
// well as catalog entries.
struct Assembled {
  std::shared_ptr<const OleInventory> inventory;
  pcblib::PcbLibrary library;
};

// Failures are thrown because the ASSERT macros need a function returning void; the exception ends
// the test with the error's message.
Assembled assemble(const std::vector<ExtractedFootprint>& footprints, const std::vector<PlacedModel>& models = {}) {
  auto bytes = assemble_extracted_library(footprints, models);
  if (!bytes) throw std::runtime_error(bytes.error().message());
  auto file = core::parse_compound_file(std::move(*bytes));
  if (!file) throw std::runtime_error(file.error().message());
  auto inventory = std::make_shared<const OleInventory>(capture_ole_inventory(*file).value());
  auto library = pcblib::parse_pcblib(inventory);
  if (!library) throw std::runtime_error(library.error().message());
  return {inventory, std::move(*library)};
}

// Drops each row's four-byte length and ends the row with a newline. The row's own NUL lies inside
// the counted length, so it stays in the text and shows up in the expected strings.
std::string rows_text(const OleInventory& inventory) {
  std::string out;
  std::string_view data = inventory.stream_bytes("Library/ComponentParamsTOC/Data").value_or("");
  while (data.size() >= 4) {
    const auto length = core::load_le<std::uint32_t>(data.data());
    out += std::string(data.substr(4, length)) + "\n";
    data.remove_prefix(std::min<std::size_t>(data.size(), 4 + length));
  }
  return out;
}

TEST(LibraryAssembly, CatalogTableAndStoragesOfTheFootprints) {
  // At 31 characters the name is just long enough to be listed in SectionKeys, yet it still serves
  // unchanged as its own storage name.
  const std::string long_name(31, 'L');
  // The three footprints cover a height in mils with pads, a name with a slash and a height in
  // millimetres, and a long name.
  const Assembled assembled = assemble({footprint("SOIC8", "120mil", "Small outline", 2),
                                        footprint("A/B", "3.0mm", ""), footprint(long_name, "0mil", "")});
  const pcblib::PcbLibrary& library = assembled.library;
  ASSERT_EQ(library.catalog.size(), 3u);
  EXPECT_EQ(library.catalog[0].name, "SOIC8");
  EXPECT_EQ(library.catalog[1].storage, "A_B");
  EXPECT_EQ(library.catalog[2].storage, long_name);
  // The s suffix matters here: a plain literal would end at the first embedded NUL and lose the
  // rest of the row.
  EXPECT_EQ(rows_text(*assembled.inventory),
            "Name=SOIC8|Pad Count=2|Height=120|Description=Small outline\r\n\0\n"s +
                "Name=A/B|Pad Count=0|Height=3.0mm|Description=\r\n\0\n"s + "Name=" + long_name +
                "|Pad Count=0|Height=0|Description=\r\n\0\n"s);
  // Only the name too long for a storage name is listed, though "A/B" is stored as A_B.
  std::string keys = pcblib::u32_le(1);
  // After the count, an entry is the footprint name followed by its storage name, both framed the
  // same way; here the two are equal.
  ASSERT_TRUE(pcblib::write_framed_pascal_string(keys, long_name, "name"));
  ASSERT_TRUE(pcblib::write_framed_pascal_string(keys, long_name, "storage"));
  EXPECT_EQ(assembled.inventory->stream_bytes("SectionKeys"), keys);
  // The blank library's own streams are carried over as they are.
  EXPECT_EQ(assembled.inventory->stream_bytes("FileHeader"), pcblib::library_file_header());
  EXPECT_TRUE(assembled.inventory->stream_bytes("Library/PadViaLibrary/Data"));
  // With no models given, the header stream is still present and holds a count of zero.
  EXPECT_EQ(assembled.inventory->stream_bytes("Library/Models/Header"), pcblib::u32_le(0));
}

TEST(LibraryAssembly, PlacedModelsAreWrittenWithTheirPayloads) {
  // The s suffix keeps the NUL bytes, so the whole payload is compared with the stored stream.
  const std::string zlib = "\x78\x9c\x03\x00\x00\x00\x00\x01"s;
  std::vector<PlacedModel> models(2);
  // The two models share name and payload and differ in id and rotation, 0 and 90 degrees, so a
  // mix-up between their records would show.
  for (std::size_t i = 0; i < models.size(); ++i) {
    models[i].record.id = i == 0 ? "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}" : "{1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    models[i].record.name = "part.step";
    models[i].record.embed = true;
    models[i].record.rotz = 90.0 * static_cast<double>(i);
    models[i].payload = zlib;
  }
  const Assembled assembled = assemble({footprint("F", "0mil", "")}, models);
  EXPECT_EQ(assembled.inventory->stream_bytes("Library/Models/Header"), pcblib::u32_le(2));
  EXPECT_EQ(assembled.inventory->stream_bytes("Library/Models/1"), zlib);
  const auto& entries = assembled.library.embedded_models.entries;
  ASSERT_EQ(entries.size(), 2u);
  const std::string data(assembled.inventory->stream_bytes("Library/Models/Data").value_or(""));
  // The id searched for is that of the second model, so finding it next to ROTZ=90.000 proves that
  // its own rotation was written.
  EXPECT_NE(data.find("EMBED=TRUE|MODELSOURCE=Undefined|ID={1A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}|ROTX=0.000|"
                      "ROTY=0.000|ROTZ=90.000"),
            std::string::npos)
      << data;
}

TEST(LibraryAssembly, ANameTooLongForTheCatalogIsRefused) {
  // The name is set directly on the struct, so its length is first judged by the assembly under
  // test and not by new_extracted_footprint.
  ExtractedFootprint long_name;
  long_name.name = std::string(256, 'N');
  auto refused = assemble_extracted_library(std::vector<ExtractedFootprint>{long_name}, {});
  ASSERT_FALSE(refused);
  // The field separates a refused name from a failed reservation, which reports "catalog_names".
  EXPECT_EQ(refused.error().context().field, "catalog_name");
  EXPECT_EQ(refused.error().context().operation, "extract source footprint library");
}

}  // namespace
}  // namespace norvex::pcb::extraction
