/*
 * Exercises the merge with libraries built in memory, many of them written and read back so that
 * they hold stored bytes and names as a real read gives them. The helpers chain: `stored` and
 * `with_fonts` make sources, `merge_all` feeds them in order into a fresh target with one shared
 * state, and others reduce the result to names, references or font IDs. Several tests write the
 * merged library once more and compare what is read back. Errors are compared by their whole
 * structured text.
 */
#include "sch/schlib/merge.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include "core/testing_expected.hpp"
#include "core/testing_temp_dir.hpp"
#include "sch/components/component_record.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "sch/schlib/schlib_test_support.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Doubled braces are fmt's escape for single ones, so the result is the structured form of the
// error with the given reason.
std::string merge_error(std::string_view reason) {
  return fmt::format(
      R"(InvalidValue {{ operation: "merge SchLib files", field: "input_paths", reason: "{}" }})", reason);
}

// A library as our reader delivers it after our writer wrote it.
SchLibrary stored(std::vector<SchLibSymbol> symbols) { return read_bytes(build_bytes(make_library(std::move(symbols)))); }

SchLibrary new_target() {
  return norvex::testing::value_or_fail(default_schlib_header());
}

// Merges the sources in order into a new target, as the extraction does before writing.
SchResult<SchLibrary> merge_all(const std::vector<const SchLibrary*>& sources) {
  SchLibrary target = new_target();
  // One state for all sources, as it holds the taken names and references and whether the fonts
  // were taken over.
  SchLibMergeState state;
  for (const SchLibrary* source : sources) {
    if (auto merged = merge_schlib_into(target, *source, state); !merged) return platform::forward_error(merged);
  }
  // The merge fills in the symbols but leaves these flags alone. They tell the writer that the
  // header no longer describes the symbols, so that CompCount and the entries are written anew.
  target.header_in_sync = false;
  target.symbols_changed = true;
  return target;
}

std::vector<std::pair<std::string, std::string>> names_and_references(const SchLibrary& library) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const SchLibSymbol& symbol : library.symbols) out.emplace_back(symbol.storage_name, symbol.library_reference);
  return out;
}

const ComponentRecord& root_of(const SchLibSymbol& symbol) {
  return *symbol.records.records()[0].get_if<SchRecordVariant::Component>();
}

FontEntry font(std::string name, std::int64_t size) {
  FontEntry entry;
  entry.font_name = std::move(name);
  entry.size = size;
  return entry;
}

Fields label(std::int64_t font_id) {
  return {{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Text", "t"}, {"FontID", std::to_string(font_id)}};
}

// With `write` false the library is returned as built, without the round trip that would give its
// records stored bytes.
SchLibrary with_fonts(std::vector<SchLibSymbol> symbols, std::vector<FontEntry> fonts, bool write = true) {
  SchLibrary library = make_library(std::move(symbols));
  auto table = make_font_table(std::move(fonts));
  EXPECT_TRUE(table.has_value());
  library.fonts = std::move(*table);
  return write ? read_bytes(build_bytes(library)) : library;
}

// Records without a font are skipped, so the list can be shorter than the record list: a Component
// with two labels gives two IDs.
std::vector<std::int64_t> font_ids(const SchLibSymbol& symbol) {
  std::vector<std::int64_t> out;
  for (const SchRecord& record : symbol.records.records()) {
    if (auto id = record_font_id(record)) out.push_back(*id);
  }
  return out;
}

TEST(SchLibMerge, ListsSchLibFilesOfAFolderInPathOrder) {
  norvex::testing::ScopedTempDir dir;
  // The first three names match in any case. `.SchLib` has its only dot in front, so it counts as
  // having no extension, and `x.SchLibs` has a longer one.
  for (const char* name : {"b.SchLib", "A.schlib", "a.SCHLIB", ".SchLib", "notes.txt", "x.SchLibs"}) {
    std::ofstream(dir.path() / name) << "";
  }
  // Selection goes by name, so a folder with a matching name is listed too.
  fs::create_directory(dir.path() / "c.SchLib");
  auto listed = list_schlib_merge_directory(dir.path());
  ASSERT_TRUE(listed.has_value()) << listed.error().structured();
  std::vector<std::string> names;
  for (const fs::path& path : *listed) {
    EXPECT_EQ(path.parent_path(), dir.path());
    names.push_back(path.filename().string());
  }
  // Byte order puts capitals first, so A.schlib precedes a.SCHLIB. The two are separate files only
  // where the file system tells case apart.
  EXPECT_EQ(names, (std::vector<std::string>{"A.schlib", "a.SCHLIB", "b.SchLib", "c.SchLib"}));
}

TEST(SchLibMerge, RefusesFoldersItCannotMergeFrom) {
  norvex::testing::ScopedTempDir dir;
  const fs::path empty = dir.path() / "empty";
  const fs::path dangling = dir.path() / "dangling";
  const fs::path file = dir.path() / "file.SchLib";
  fs::create_directory(empty);
  // The folder holds a file, but none with an extension that counts, so the kept list is empty.
  std::ofstream(empty / ".SchLib") << "";
  fs::create_directory(dangling);
  fs::create_symlink(dir.path() / "gone", dangling / "z.SchLib");
  std::ofstream(file) << "";
  const std::pair<fs::path, std::string> cases[] = {
      {file, "path is not a directory: " + file.string()},
      {dir.path() / "missing", "path is not a directory: " + (dir.path() / "missing").string()},
      {empty, "input file list is empty"},
      {dangling, "source file is missing: " + (dangling / "z.SchLib").string()},
  };
  for (const auto& [folder, reason] : cases) {
    auto listed = list_schlib_merge_directory(folder);
    ASSERT_FALSE(listed.has_value()) << folder;
    EXPECT_EQ(listed.error().structured(), merge_error(reason));
  }
}

TEST(SchLibMerge, FirstLibraryKeepsContestedNamesAndReferences) {
  const SchLibrary first = stored({make_symbol("X", "R", {rectangle()}), make_symbol("A", "Y")});
  // The symbol x meets X under the folded name and is dropped; its reference Other is never taken.
  const SchLibrary second = stored({make_symbol("Y", "R", {rectangle()}), make_symbol("x", "Other")});
  const SchLibrary third = stored({make_symbol("Z", "y_1"), make_symbol("W", "ſ")});
  const SchLibrary fourth = stored({make_symbol("S", "s")});
  auto merged = merge_all({&first, &second, &third, &fourth});
  ASSERT_TRUE(merged.has_value()) << merged.error().structured();
  // Y's reference R and its own name are taken: Y_1. Z's reference folds to Y_1's: Z.
  // "ſ" folds to "s", and so does S's name: S_1.
  EXPECT_EQ(names_and_references(*merged),
            (std::vector<std::pair<std::string, std::string>>{
                {"X", "R"}, {"A", "Y"}, {"Y", "Y_1"}, {"Z", "Z"}, {"W", "ſ"}, {"S", "S_1"}}));
  // A rename reaches both library fields of the root Component.
  const ComponentRecord& renamed = root_of(merged->symbols[2]);
  EXPECT_EQ(component_lib_reference(renamed), "Y_1");
  EXPECT_EQ(component_design_item_id(renamed), "Y_1");
  EXPECT_EQ(component_lib_reference(root_of(merged->symbols[0])), "R");

  const SchLibrary reread = read_bytes(build_bytes(*merged));
  EXPECT_EQ(names_and_references(reread), names_and_references(*merged));
  // The Component and its rectangle: the edited root replaced the old one instead of being added.
  EXPECT_EQ(reread.symbols[2].records.size(), 2u);
}

TEST(SchLibMerge, CountsUpPastTakenSuffixes) {
  const SchLibrary first = stored({make_symbol("A", "Y"), make_symbol("B", "Y_1"), make_symbol("C", "Y_2")});
  // y_2 folds to the form of Y_2, then Y, Y_1 and Y_2 are refused in turn, which leaves Y_3.
  const SchLibrary second = stored({make_symbol("Y", "y_2")});
  auto merged = merge_all({&first, &second});
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(merged->symbols.back().library_reference, "Y_3");
}

TEST(SchLibMerge, MergedLibraryReadsBackWithOtherTools) {
  norvex::testing::ScopedTempDir dir;
  SchLibrary first_source = make_library({make_symbol("P", "P", {rectangle()})});
  first_source.streams.replace("P/Notes", std::string("kept"));
  const SchLibrary first = read_bytes(build_bytes(first_source));
  // Reference P is taken by the first source, and the name Q is free, so no number is added.
  const SchLibrary second = stored({make_symbol("Q", "P", {rectangle(), rectangle()})});
  auto merged = merge_all({&first, &second});
  ASSERT_TRUE(merged.has_value());
  const fs::path path = dir.path() / "Combined.SchLib";
  ASSERT_TRUE(write_schlib_file(*merged, path).has_value());

  auto reopened = open_schlib(path);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().structured();
  EXPECT_EQ(names_and_references(*reopened),
            (std::vector<std::pair<std::string, std::string>>{{"P", "P"}, {"Q", "Q"}}));
  EXPECT_EQ(reopened->header.get("CompCount"), "2");
  EXPECT_EQ(reopened->symbols[1].records.size(), 3u);
  EXPECT_EQ(olefile_listing(path), "FileHeader,P/Data,P/Notes,Q/Data,Storage\n");
}

TEST(SchLibMerge, EmbeddedImagesTravelWithTheirSymbols) {
  const Fields image{{"RECORD", "30"}, {"OwnerIndex", "0"}, {"FileName", "logo.bin"}, {"EmbedImage", "T"}};
  SchLibrary source = make_library({make_symbol("I", "I", {image})});
  // The row name equals the record's FileName, which ties the payload to the picture when the
  // library is read.
  source.storage_rows.push_back(AuxiliaryRow{"logo.bin", "image bytes", std::nullopt});
  const SchLibrary stored_source = read_bytes(build_bytes(source));
  ASSERT_EQ(stored_source.symbols[0].images.size(), 1u);
  auto merged = merge_all({&stored_source});
  ASSERT_TRUE(merged.has_value());
  // The merge leaves `storage_rows` of the target alone, so the single row read back was made from
  // the image the symbol carries.
  const SchLibrary reread = read_bytes(build_bytes(*merged));
  ASSERT_EQ(reread.storage_rows.size(), 1u);
  EXPECT_EQ(reread.storage_rows[0].name, "logo.bin");
  ASSERT_EQ(reread.symbols[0].images.size(), 1u);
  EXPECT_EQ(*reread.symbols[0].images[0].image->payload, "image bytes");
}

TEST(SchLibMerge, AnnouncedAndUnannouncedAdditionalStreamsDoNotMix) {
  const auto library_with = [](std::initializer_list<const char*> paths) {
    SchLibrary library = make_library({make_symbol("S", "S")});
    // Streams are placed straight into the map without a write, so the paths keep the spelling
    // given here.
    for (const char* path : paths) library.streams.replace(path, std::string("extra"));
    return library;
  };
  const SchLibrary announced = library_with({"LibAdditional"});
  const SchLibrary unannounced = library_with({"S/ADDITIONAL"});
  const SchLibrary neither = library_with({});
  EXPECT_EQ(additional_stream_state(library_with({"libadditional", "S/Additional"})),
            AdditionalStreamState::Announced);
  EXPECT_EQ(additional_stream_state(unannounced), AdditionalStreamState::Unannounced);
  EXPECT_EQ(additional_stream_state(library_with({"S/AdditionalX"})), AdditionalStreamState::Absent);

  struct Case {
    std::vector<const SchLibrary*> sources;
    bool ok;
  };
  // All sources hold a symbol named S, so later ones add no symbol; what counts is the state of
  // the target after the first. The second case relies on S/ADDITIONAL being copied along with its
  // symbol.
  const Case cases[] = {
      {{&announced, &unannounced}, false}, {{&unannounced, &announced}, false}, {{&neither, &announced}, true},
      {{&neither, &unannounced}, true},    {{&announced, &neither}, true},      {{&announced, &announced}, true},
  };
  for (const Case& c : cases) {
    auto merged = merge_all(c.sources);
    EXPECT_EQ(merged.has_value(), c.ok);
    if (!merged) {
      EXPECT_EQ(merged.error().structured(),
                merge_error("cannot merge announced and unannounced SchLib Additional streams"));
    }
  }

  // The root LibAdditional stream is taken from the first source that has one.
  SchLibrary later = library_with({"LIBADDITIONAL"});
  // `announced` holds `extra` and this one `later`, so the text tells which source the stream came
  // from.
  later.streams.replace("LIBADDITIONAL", std::string("later"));
  auto merged = merge_all({&neither, &announced, &later});
  ASSERT_TRUE(merged.has_value());
  ASSERT_NE(merged->streams.find("LibAdditional"), nullptr);
  EXPECT_EQ(*merged->streams.find("LibAdditional"), "extra");
}

TEST(SchLibMerge, StrayImplementationParametersBecomeOneImplementationList) {
  const Fields params{{"RECORD", "48"}, {"OwnerIndex", "0"}};
  // Positions are Component 0, Rectangle 1, ImplParams 2, Rectangle 3 and ImplParams 4. Taking out
  // 2 and 4 leaves three records, and the new list becomes record 3.
  const SchLibrary stray = stored({make_symbol("S", "S", {rectangle(), params, rectangle(), params})});
  // An ImplParams record that owns another record, and one beside an Implementation, stay.
  const SchLibrary owning = stored({make_symbol("O", "O", {params, {{"RECORD", "41"}, {"OwnerIndex", "1"}}})});
  // Record 45 is read as an Implementation, and its presence alone keeps the params record.
  const SchLibrary listed = stored({make_symbol("L", "L", {{{"RECORD", "45"}, {"OwnerIndex", "0"}}, params})});
  auto merged = merge_all({&stray, &owning, &listed});
  ASSERT_TRUE(merged.has_value()) << merged.error().structured();

  const auto kinds = [](const SchLibSymbol& symbol) {
    std::vector<SchRecordKind> out;
    for (const SchRecord& record : symbol.records.records()) out.push_back(record.kind());
    return out;
  };
  using K = SchRecordKind;
  const SchLibSymbol& fixed = merged->symbols[0];
  EXPECT_EQ(kinds(fixed), (std::vector<K>{K::Component, K::Rectangle, K::Rectangle, K::ImplementationList}));
  // Checked in both places, as the owner list of the symbol and the field in the record must
  // agree.
  EXPECT_EQ(fixed.owner_indices, (std::vector<std::uint64_t>{0, 0, 0, 0}));
  EXPECT_EQ(fixed.records.records()[3].common().owner_index, 0);
  EXPECT_EQ(kinds(merged->symbols[1]), (std::vector<K>{K::Component, K::ImplParams, K::Parameter}));
  EXPECT_EQ(kinds(merged->symbols[2]), (std::vector<K>{K::Component, K::Implementation, K::ImplParams}));

  const SchLibrary reread = read_bytes(build_bytes(*merged));
  EXPECT_EQ(kinds(reread.symbols[0]), kinds(fixed));
}

TEST(SchLibMerge, RenamingNeedsAComponentRoot) {
  // Built by hand, since the root is no Component. The reference `taken` is in use after the first
  // merge, which forces the rename that needs the root.
  SchLibSymbol not_component;
  not_component.storage_name = not_component.storage_name_as_read = "N";
  not_component.library_reference = "taken";
  ASSERT_TRUE(not_component.records.attach(record_from({{"RECORD", "4"}, {"Text", "t"}})).has_value());
  not_component.owner_indices = {0};
  SchLibSymbol empty = not_component;
  empty.storage_name = empty.storage_name_as_read = "E";
  empty.records = RecordCollection(false, true);
  empty.owner_indices.clear();
  const SchLibrary first = stored({make_symbol("T", "taken")});

  struct Case {
    SchLibSymbol symbol;
    std::string error;
  };
  const Case cases[] = {
      {not_component, merge_error("symbol root is not a component")},
      {empty, R"(InvalidValue { operation: "edit schematic collection", field: "index", reason: "record index 0 is outside the collection" })"},
  };
  for (const Case& c : cases) {
    SchLibrary source = new_target();
    source.symbols.push_back(c.symbol);
    SchLibrary target = new_target();
    SchLibMergeState state;
    // This must succeed first, or `taken` would still be free and no rename would happen.
    ASSERT_TRUE(merge_schlib_into(target, first, state).has_value());
    auto merged = merge_schlib_into(target, source, state);
    ASSERT_FALSE(merged.has_value());
    EXPECT_EQ(merged.error().structured(), c.error);
    // A symbol joins the target after its rename, so the failed one left no trace in the list.
    EXPECT_EQ(target.symbols.size(), 1u);
  }
}

TEST(SchLibMerge, RenumbersFontsIntoTheTarget) {
  const FontEntry arial = font("Arial", 10);
  const FontEntry times = font("Times New Roman", 12);
  const FontEntry courier = font("Courier New", 8);
  // The first source lists Arial twice: its third font maps to the first.
  const SchLibrary first = with_fonts({make_symbol("A", "A", {label(1), label(3)})}, {arial, times, font("ARIAL", 10)});
  // Font 1 of the second source is the target's font 2; Courier is new. FontIDs 0 and 2000 read as font 1.
  const SchLibrary second =
      with_fonts({make_symbol("B", "B", {label(1), label(2), label(0), label(2000)})}, {times, courier});
  const SchLibrary third = with_fonts({make_symbol("C", "C", {label(1), label(2)})}, {arial, times});
  auto merged = merge_all({&first, &second, &third});
  ASSERT_TRUE(merged.has_value()) << merged.error().structured();

  // Three from the first source, its repeated Arial included, and Courier New appended. Times New
  // Roman of the second source matches an entry already there.
  ASSERT_EQ(merged->fonts.fonts.size(), 4u);
  EXPECT_EQ(merged->fonts.fonts[2].font_name, "ARIAL");
  EXPECT_EQ(merged->fonts.fonts[3].font_name, "Courier New");
  // Label 3 moves to font 1, because the map leads a repeated font to its first entry.
  EXPECT_EQ(font_ids(merged->symbols[0]), (std::vector<std::int64_t>{1, 1}));
  // Times goes from 1 to 2 and Courier from 2 to 4; 0 and 2000 are first read as 1 and so become 2
  // as well.
  EXPECT_EQ(font_ids(merged->symbols[1]), (std::vector<std::int64_t>{2, 4, 2, 2}));
  EXPECT_EQ(font_ids(merged->symbols[2]), (std::vector<std::int64_t>{1, 2}));

  const std::string bytes = build_bytes(*merged);
  const SchLibrary reread = read_bytes(bytes);
  EXPECT_EQ(reread.header.get("FontIdCount"), "4");
  EXPECT_EQ(font_ids(reread.symbols[1]), (std::vector<std::int64_t>{2, 4, 2, 2}));
  // Records whose fonts stay keep their stored bytes.
  EXPECT_EQ(streams_of(bytes).at("C/Data"), *third.streams.find("C/Data"));
}

// The designator font of pin k of a merged symbol, as the pin holds it and as its PinTextData
// row stores it.
std::pair<std::optional<std::int64_t>, std::optional<std::int16_t>> designator_font(const SchLibSymbol& symbol,
                                                                                     std::size_t k) {
  std::optional<std::int64_t> held;
  std::size_t seen = 0;
  for (const SchRecord& record : symbol.records.records()) {
    // `seen` advances for pins alone, as the test of `pin` comes first, so k counts pins and not
    // records. A symbol with too few pins gives no value.
    if (const Pin* pin = record.get_if<SchRecordVariant::Pin>(); pin && seen++ == k) held = pin->extras().designator_placement.font_id;
  }
  std::optional<std::int16_t> stored;
  if (symbol.pin_side_streams.text_data) {
    for (const PinTextDataRow& row : symbol.pin_side_streams.text_data->rows) {
      // Rows name their pin by index, so a pin without a row leaves `stored` empty.
      if (row.pin_index == k) stored = row.entry.designator.font_id;
    }
  }
  return {held, stored};
}

TEST(SchLibMerge, PinTextFontsFollowTheirFontsIntoTheTarget) {
  norvex::testing::ScopedTempDir dir;
  const FontEntry times = font("Times New Roman", 12);
  const FontEntry courier = font("Courier New", 8);
  // Pin 1 of a pin symbol has designator font 2: Courier in the second source, which is
  // appended to the target as font 3; in the third source font 2 is Times, the target's 2.
  const SchLibrary first = with_fonts({make_symbol("A", "A")}, {font("Arial", 10), times});
  const SchLibrary second = with_fonts({make_pin_symbol("U1", "U1", 2)}, {times, courier});
  const SchLibrary third = with_fonts({make_pin_symbol("U2", "U2", 2)}, {font("Arial", 10), times});
  // Confirms the starting point, without which the changed ID below would prove nothing.
  ASSERT_EQ(designator_font(second.symbols[0], 1), std::pair(std::optional<std::int64_t>(2), std::optional<std::int16_t>(2)));
  auto merged = merge_all({&first, &second, &third});
  ASSERT_TRUE(merged.has_value()) << merged.error().structured();
  const std::string path = (dir.path() / "pins.SchLib").string();
  ASSERT_TRUE(write_schlib_file(*merged, path).has_value());

  auto reopened = open_schlib(path);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().structured();
  EXPECT_EQ(reopened->fonts.fonts.size(), 3u);
  // The pin and its row are renumbered by separate steps, so both must arrive at 3.
  EXPECT_EQ(designator_font(reopened->symbols[1], 1),
            std::pair(std::optional<std::int64_t>(3), std::optional<std::int16_t>(3)));
  EXPECT_EQ(designator_font(reopened->symbols[2], 1),
            std::pair(std::optional<std::int64_t>(2), std::optional<std::int16_t>(2)));
  // The symbol whose pin fonts stay keeps its PinTextData stream as stored.
  EXPECT_EQ(*reopened->streams.find("U2/PinTextData"), *third.streams.find("U2/PinTextData"));
  EXPECT_NE(olefile_listing(path).find("U1/PinTextData,U1/PinVerticalMarginData"), std::string::npos);
}

TEST(SchLibMerge, RefusesFontsItCannotCarryOver) {
  std::vector<FontEntry> many;
  // 999 distinct sizes make 999 distinct fonts, which fills the table; size 1000 below matches
  // none of them and needs a new entry.
  for (int size = 1; size <= 999; ++size) many.push_back(font("Arial", size));
  const SchLibrary full = with_fonts({make_symbol("F", "F")}, many, false);
  const SchLibrary one_more = with_fonts({make_symbol("G", "G")}, {font("Arial", 1000)}, false);
  // ID 3 lies past the table of one font, yet it is not read as font 1 the way 0 and 2000 are, so
  // the lookup fails.
  const SchLibrary unknown_font = with_fonts({make_symbol("U", "U", {label(1), label(3)})}, {font("Arial", 10)});
  struct Case {
    std::vector<const SchLibrary*> sources;
    std::string error;
  };
  const Case cases[] = {
      {{&full, &one_more},
       R"(InvalidValue { operation: "parse-geometry-record", field: "FontIdCount", reason: "font table is full at the portable limit of 999" })"},
      {{&unknown_font}, merge_error("cannot resolve source font descriptor for ID 3")},
  };
  for (const Case& c : cases) {
    auto merged = merge_all(c.sources);
    ASSERT_FALSE(merged.has_value());
    EXPECT_EQ(merged.error().structured(), c.error);
  }

  // A target whose own renumbering sends a pin font beyond what PinTextData can store.
  const SchLibrary pins = with_fonts({make_pin_symbol("U1", "U1", 2)}, {font("Arial", 10), font("Arial", 12)});
  SchLibrary target = new_target();
  SchLibMergeState state;
  // A source without symbols gives the target its two fonts and marks the table as initialised, so
  // the next merge does not replace it.
  ASSERT_TRUE(merge_schlib_into(target, with_fonts({}, {font("Arial", 10), font("Arial", 12)}, false), state));
  // Font 2 of the source resolves to the target's font 2, and this sends it on to 40000, above the
  // 32767 that 16 signed bits hold.
  target.fonts.renumbering[2] = 40000;
  auto merged = merge_schlib_into(target, pins, state);
  ASSERT_FALSE(merged.has_value());
  EXPECT_EQ(merged.error().structured(), merge_error("pin font ID exceeds its file width"));
  // The font rows are renumbered on the clone, before it is added.
  EXPECT_TRUE(target.symbols.empty());
}

}  // namespace
}  // namespace norvex::sch::schlib
