/*
 * Exercises copying one footprint out of a parsed library, first end to end and then through the
 * helpers that build the catalog, model streams, parameters, name record and table row. The
 * end-to-end tests build a library in memory, parse it, extract by catalog position and compare
 * the copy's streams with the source inventory. Sources with deliberate defects come from editing
 * a good inventory stream by stream. The helper tests pass in small byte strings and compare exact
 * output or error text, so a change to a layout or a message shows up here.
 */
#include "pcb/pcblib/footprint_extraction.hpp"

#include <gtest/gtest.h>

#include "core/bytes.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"

namespace norvex::pcb::pcblib {
namespace {

using namespace testing;
using namespace std::literals;

// At 35 characters this is the one sample name above 30, the length past which an extracted
// library gets a SectionKeys stream.
const std::string kLongName(35, 'L');

// Three footprints, one of them with a body that links the library's one embedded model.
std::string sample_library() {
  // SOT23 has three bodies but two distinct placements, since two of them come from the same
  // body_model() call. The extraction test relies on this when it expects two model records.
  return build_library(
      {footprint("R0603", {pad("1", 0), pad("2", 100000), track(top(), 5000), text("R?", 1)}),
       footprint("SOT23", {pad("1", 0), body(body_model()), body(body_model()), body(body_model(90))}),
       footprint(kLongName, {track(top(), 10)})},
      [](PcbLibBuilder& builder) { register_body_model(builder, {0, 90}); });
}

// The source inventory with streams renamed, replaced or dropped, and others added.
std::shared_ptr<const OleInventory> edited(const OleInventory& source,
                                           const std::function<std::optional<std::string>(const std::string&)>& rename,
                                           std::initializer_list<std::pair<std::string, std::string>> added = {}) {
  // The copy owns its bytes, so the source inventory is left untouched and can be edited again for
  // the next case.
  auto out = std::make_shared<OleInventory>();
  out->root_class_id = source.root_class_id;
  std::set<std::string> storages;
  // Lists every parent storage of a path once, outermost first, before adding the stream: "A/B/C"
  // gives "A" and then "A/B". The set compares case exactly, so "R0603" and "r0603" become two
  // storages.
  const auto add = [&](const std::string& path, std::string bytes) {
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      if (storages.insert(path.substr(0, slash)).second) out->storages.push_back(path.substr(0, slash));
    }
    out->add_stream(path, std::move(bytes));
  };
  // Source order is kept. A path for which rename returns nothing is dropped, which is also how a
  // stream gets replaced: drop it here and pass the new bytes in added.
  for (const InventoryStream& stream : source.streams) {
    if (auto path = rename(stream.path)) add(*path, std::string(stream.view()));
  }
  // Added streams come last in directory order, behind everything kept from the source.
  for (const auto& [path, bytes] : added) add(path, bytes);
  return out;
}

std::optional<std::string> keep(const std::string& path) { return path; }

TEST(FootprintExtraction, EachFootprintBecomesALibraryOfItsOwn) {
  const PcbLibrary source = parse_bytes(sample_library());
  ASSERT_EQ(source.catalog.size(), 3u);
  ASSERT_EQ(source.embedded_models.entries.size(), 1u);
  for (std::size_t i = 0; i < source.catalog.size(); ++i) {
    const PcbLibFootprint& original = source.catalog[i];
    auto file = extract_pcblib_footprint(source, i);
    ASSERT_TRUE(file) << original.name << ": " << file.error().message();
    EXPECT_EQ(file->name, original.name + ".PcbLib");
    EXPECT_FALSE(file->source_path);
    // Parsing the returned inventory again checks what the streams say, not just that extraction
    // reported success.
    auto extracted = parse_pcblib(file->inventory);
    ASSERT_TRUE(extracted);
    ASSERT_EQ(extracted->catalog.size(), 1u) << original.name;
    ASSERT_EQ(extracted->catalog_entries_read(), 1u);
    const PcbLibFootprint& copy = extracted->catalog[0];
    EXPECT_EQ(copy.name, original.name);
    EXPECT_EQ(copy.storage, original.storage);
    // Every stream of the storage is kept byte for byte (the Data stream's name record too).
    for (std::uint32_t at : source.inventory->streams_under(*original.storage)) {
      const InventoryStream& stream = source.inventory->streams[at];
      EXPECT_EQ(file->inventory->stream_bytes(stream.path), stream.view()) << stream.path;
    }
    EXPECT_EQ(file->inventory->stream_bytes("SectionKeys").has_value(), original.name.size() > 30) << original.name;
    EXPECT_EQ(file->inventory->stream_bytes("FileVersionInfo/Data"), source.inventory->stream_bytes("FileVersionInfo/Data"));
    // The closing bar in the search text makes the whole name match, so a longer name with the
    // same beginning would not pass.
    const std::string toc(*file->inventory->stream_bytes("Library/ComponentParamsTOC/Data"));
    EXPECT_NE(toc.find("Name=" + original.name + "|"), std::string::npos);
  }

  // The SOT23 library carries the one model once per placement; R0603 carries none.
  auto sot = extract_pcblib_footprint(source, 1);
  ASSERT_TRUE(sot);
  // The s suffix keeps the embedded zero bytes, which a plain literal would lose at the first one.
  // The count is 2, stored low byte first.
  EXPECT_EQ(sot->inventory->stream_bytes("Library/Models/Header"), "\x02\0\0\0"s);
  // Payload streams are numbered from zero, so two records mean 0 and 1, and 2 must be absent.
  EXPECT_TRUE(sot->inventory->stream_bytes("Library/Models/1"));
  EXPECT_FALSE(sot->inventory->stream_bytes("Library/Models/2"));
  auto resistor = extract_pcblib_footprint(source, 0);
  ASSERT_TRUE(resistor);
  EXPECT_EQ(resistor->inventory->stream_bytes("Library/Models/Header"), "\0\0\0\0"s);
  // An absent stream would compare unequal to "", so this asks for a Data stream that exists and
  // is empty.
  EXPECT_EQ(resistor->inventory->stream_bytes("Library/Models/Data"), "");
  EXPECT_FALSE(resistor->inventory->stream_bytes("Library/Models/0"));

  // Index 3 is one past the last of three footprints, the smallest value that must be refused.
  EXPECT_EQ(extract_pcblib_footprint(source, 3).error().message(), "invalid value: footprint index is outside the catalog");
}

TEST(FootprintExtraction, SourcesThatCannotBeCopiedSafelyAreRefused) {
  const auto inventory = parse_bytes(sample_library()).inventory;
  // Each edited source must still parse, so that the refusal under test comes from extraction.
  // ASSERT_TRUE cannot be used in a lambda that returns a value, hence EXPECT_TRUE.
  const auto with_library = [&](std::shared_ptr<const OleInventory> edited_inventory) {
    auto library = parse_pcblib(std::move(edited_inventory));
    EXPECT_TRUE(library) << library.error().message();
    return std::move(*library);
  };
  // The stream field is the one the error must name in its context, or nothing when the refusal
  // names none.
  struct Case {
    std::shared_ptr<const OleInventory> source;
    const char* message;
    std::optional<std::string> stream;
  };
  // The first three cases upset the model streams of a library with one model: a count of 2
  // against one metadata row, a payload number with a leading zero, and a payload 1 where only 0
  // belongs.
  const Case cases[] = {
      {edited(*inventory, [](const std::string& p) -> std::optional<std::string> {
         return p == "Library/Models/Header" ? std::nullopt : std::optional(p);
       }, {{"Library/Models/Header", "\x02\0\0\0"s}}),
       "source-backed model Header count differs from metadata rows", "Library/Models/Header"},
      {edited(*inventory, keep, {{"Library/Models/01", "x"}}),
       "source-backed footprint extraction requires canonical model streams", "Library/Models/01"},
      {edited(*inventory, keep, {{"Library/Models/1", "x"}}),
       "source-backed footprint extraction requires canonical model streams", "Library/Models/1"},
      {edited(*inventory, [](const std::string& p) -> std::optional<std::string> {
         // One footprint left, in a storage named like a root entry, and no catalog.
         if (p.starts_with("R0603/")) return "FILEHEADER/" + p.substr(6);
         // The FileHeader stream stays, so the storage FILEHEADER differs from a root entry by
         // case alone.
         if (p.starts_with("Library/") || p.starts_with("FileVersionInfo/") || p == "FileHeader") {
           return p == "Library/Data" ? std::nullopt : std::optional(p);
         }
         // The other two footprints are dropped, which leaves the renamed one at index 0.
         return std::nullopt;
       }),
       "source-backed footprint copy requires a safe storage name", std::nullopt},
      // No catalog; the storage R0603 comes first but its Data is found, ignoring case, in the
      // storage r0603, which a copy of R0603 would leave behind.
      {edited(*inventory, [](const std::string& p) -> std::optional<std::string> {
         // The remaining R0603 streams are kept, so that storage is still listed ahead of the
         // r0603 added below.
         if (p == "Library/Data" || p == "R0603/Data") return std::nullopt;
         const bool kept = p.starts_with("Library/") || p.starts_with("FileVersionInfo/") || p == "FileHeader" ||
                           p.starts_with("R0603/");
         return kept ? std::optional(p) : std::nullopt;
       }, {{"r0603/DATA", std::string(*inventory->stream_bytes("R0603/Data"))}}),
       "selected footprint Data is absent", std::nullopt},
  };
  for (const Case& c : cases) {
    const PcbLibrary library = with_library(c.source);
    // With an empty catalog, index 0 would be refused for its range and the intended check would
    // not be reached.
    ASSERT_FALSE(library.catalog.empty());
    auto refused = extract_pcblib_footprint(library, 0);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().detail().message, c.message);
    EXPECT_EQ(refused.error().context().stream, c.stream);
  }
}

TEST(FootprintExtraction, CatalogAndModelStreamBuilders) {
  // Five bytes: a length of 1 and the single zero byte it covers. The sv suffix keeps the zeros.
  const std::string_view record = "\x01\0\0\0\x00"sv;
  EXPECT_EQ(*write_extracted_catalog("", std::span(&record, 1), 1, ""), "\x01\0\0\0"s + std::string(record));
  // The count is 2 to the power 32, one more than a u32 holds. The record list is empty, so the
  // limit applies to the count argument itself.
  EXPECT_EQ(write_extracted_catalog("", {}, 4294967296ull, "").error().detail().message,
            "extracted PcbLib footprint count exceeds u32");
  auto none = write_combined_model_streams({});
  ASSERT_TRUE(none);
  ASSERT_EQ(none->size(), 2u);
  EXPECT_EQ((*none)[0].bytes, "\0\0\0\0"s);
  EXPECT_EQ((*none)[1].bytes, "");
}

TEST(FootprintAssembly, StreamsAreDroppedCopiedOrReplaced) {
  // A slash separates path parts, so the name A/B cannot serve as a storage name and the builder
  // uses A_B.
  const auto built = parse_bytes(build_library({footprint("A/B", {track(top(), 1)}), footprint("Other")})).inventory;
  // The footprint lives in AB_1 with a nested stream; extra side and version streams exist.
  const auto source = edited(*built, [](const std::string& p) -> std::optional<std::string> {
    // Moving the source storage to AB_1 shows that the output storage, A_B, is derived from the
    // footprint name and not copied from the source.
    if (p.starts_with("A_B/")) return "AB_1/" + p.substr(4);
    if (p == "Library/ComponentParamsTOC/Header" || p == "AB_1/Parameters") return std::nullopt;
    return p;
  }, {{"Library/Textures/Extra", "x"}, {"FileVersionInfo/Third", "3"}, {"Stray", "s"}});
  const FootprintSelection selection{"A/B", "AB_1"};
  auto bytes = assemble_extracted_pcblib(*source, std::span(&selection, 1), "catalog", "toc", std::nullopt);
  ASSERT_TRUE(bytes) << bytes.error().message();
  const auto out = inventory_of_bytes(*bytes);
  // Checked separately because two absent streams would also compare equal on the next line.
  EXPECT_TRUE(out->stream_bytes("A_B/PrimitiveGuids/Data"));
  EXPECT_EQ(out->stream_bytes("A_B/PrimitiveGuids/Data"), source->stream_bytes("AB_1/PrimitiveGuids/Data"));
  EXPECT_FALSE(out->stream_bytes("Other/Data"));
  EXPECT_FALSE(out->stream_bytes("Library/Textures/Extra"));
  EXPECT_FALSE(out->stream_bytes("FileVersionInfo/Third"));
  EXPECT_FALSE(out->stream_bytes("Stray"));
  EXPECT_EQ(out->stream_bytes("Library/Data"), "catalog");
  EXPECT_EQ(out->stream_bytes("Library/ComponentParamsTOC/Data"), "toc");
  // The source has no such stream after the edit above, so this one was added during assembly.
  EXPECT_EQ(out->stream_bytes("Library/ComponentParamsTOC/Header"), "\x01\0\0\0"s);
  const std::string parameters = "|PATTERN=A/B|HEIGHT=0mil|DESCRIPTION=|ITEMGUID=|REVISIONGUID=";
  // The text is 61 bytes. The length in front counts the closing zero byte too, giving 62, which
  // fits in the first of its four bytes.
  EXPECT_EQ(out->stream_bytes("A_B/Parameters"),
            std::string(1, static_cast<char>(parameters.size() + 1)) + "\0\0\0"s + parameters + '\0');
  // The length 4 covers the count byte and three letters. The literal is split because a hex
  // escape would otherwise take the A as another digit.
  EXPECT_EQ(out->stream_bytes("A_B/Data")->substr(0, 8), "\x04\0\0\0\x03" "A/B"s);
  EXPECT_FALSE(out->stream_bytes("SectionKeys"));

  // 31 characters is the shortest name that needs SectionKeys; 30, tested next, does not.
  const FootprintSelection thirty_one{std::string(31, 'x'), "AB_1"};
  auto keyed = assemble_extracted_pcblib(*source, std::span(&thirty_one, 1), "c", "t", std::nullopt);
  ASSERT_TRUE(keyed) << keyed.error().message();
  EXPECT_TRUE(inventory_of_bytes(*keyed)->stream_bytes("SectionKeys"));
  const FootprintSelection thirty{std::string(30, 'x'), "AB_1"};
  EXPECT_FALSE(inventory_of_bytes(*assemble_extracted_pcblib(*source, std::span(&thirty, 1), "c", "t", std::nullopt))
                   ->stream_bytes("SectionKeys"));
}

TEST(FootprintAssembly, ParametersAndNamesAreRewritten) {
  // Frames a text as the Parameters stream does: a u32 length that includes the terminating zero,
  // then the text and that zero.
  const auto params = [](std::string_view text) {
    std::string out;
    core::append_le<std::uint32_t>(out, static_cast<std::uint32_t>(text.size() + 1));
    return out + std::string(text) + '\0';
  };
  // PATTERN changes in place, the existing HEIGHT survives, and only the missing fields are
  // appended.
  EXPECT_EQ(*canonical_footprint_parameters(params("|PATTERN=Old|HEIGHT=1mm"), "New"),
            params("|PATTERN=New|HEIGHT=1mm|DESCRIPTION=|ITEMGUID=|REVISIONGUID="));
  // Field names match by exact case, so the lowercase pattern is kept as a foreign field and a
  // PATTERN is added after it.
  EXPECT_EQ(*canonical_footprint_parameters(params("|pattern=x"), "N"),
            params("|pattern=x|PATTERN=N|HEIGHT=0mil|DESCRIPTION=|ITEMGUID=|REVISIONGUID="));
  // The length claims 255 bytes but 10 follow. The text is discarded and the fields start from
  // their defaults instead of failing.
  EXPECT_EQ(*canonical_footprint_parameters("\xFF\0\0\0|PATTERN=x"s, "N"),
            params("|PATTERN=N|HEIGHT=0mil|DESCRIPTION=|ITEMGUID=|REVISIONGUID="));
  const std::string unchanged = params("|PATTERN=N|HEIGHT=0mil|DESCRIPTION=|ITEMGUID=|REVISIONGUID=");
  EXPECT_EQ(*canonical_footprint_parameters(unchanged, "N"), unchanged);

  // The name record's length 5 covers the count byte, R1 and two further bytes, xy. A track record
  // of 49 zero bytes follows.
  const std::string data = "\x05\0\0\0\x02R1xy"s + "\x04" + "\x31\0\0\0"s + std::string(49, '\0');
  auto renamed = rewrite_footprint_data_name(data, "R1/Data", "LONGER");
  ASSERT_TRUE(renamed) << renamed.error().message();
  // The new length is 1 + 6 + 2 = 9, with xy kept. The old record ends at offset 9, and the rest
  // is copied from there.
  EXPECT_EQ(*renamed, "\x09\0\0\0\x06LONGERxy"s + data.substr(9));
  // One count byte holds at most 255, so 256 is the first length refused.
  EXPECT_TRUE(rewrite_footprint_data_name(data, "R1/Data", std::string(255, 'n')));
  EXPECT_EQ(rewrite_footprint_data_name(data, "R1/Data", std::string(256, 'n')).error().detail().message,
            "combined footprint name is too long");
}

TEST(FootprintAssembly, TheRebuiltTableRowNeedsOneCanonicalName) {
  const PcbLibrary library = parse_bytes(build_library({footprint("R1")}));
  const PcbLibFootprint& entry = library.catalog[0];
  const auto row = [](std::string_view text) { return "\0\0\0\0"s + std::string(text); };
  // The entry is called R1 and the row says X, yet it passes: the check does not compare the two
  // names.
  EXPECT_TRUE(check_selected_footprint_row(entry, row("Name=X|Pad Count=3")));
  // The key is looked up ignoring case, so name counts as a second Name, but the single key found
  // must be spelled exactly Name.
  for (std::string_view text : {"Name=X|name=Y", "NAME=X"}) {
    auto refused = check_selected_footprint_row(entry, row(text));
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().detail().message, "component parameters table requires one canonical Name field");
    EXPECT_EQ(refused.error().context().stream, "Library/ComponentParamsTOC/Data");
  }
  // Three bytes are fewer than the four that precede a row's text.
  auto truncated = check_selected_footprint_row(entry, "abc");
  EXPECT_EQ(truncated.error().kind(), PcbErrorKind::MalformedRecord);
  EXPECT_EQ(truncated.error().detail().message, "truncated table row");
  // The row used here is valid, so the refusal can only come from the missing Data.
  PcbLibFootprint no_data = entry;
  no_data.data.reset();
  EXPECT_EQ(check_selected_footprint_row(no_data, row("Name=X")).error().detail().message,
            "source-backed footprint selection requires Data");
}

}  // namespace
}  // namespace norvex::pcb::pcblib
