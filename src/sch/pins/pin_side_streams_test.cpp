/*
 * Checks the side streams by writing pins, reading them back and comparing, and checks the
 * derivation of text settings on its own. The helpers build a symbol, reduce its pins to what a
 * binary record holds and write streams with no kept state. Starting from such reduced pins makes
 * the read restore the rest from the streams. Other tests cover byte-for-byte reuse, removal of
 * streams, a failing read, row names and font ids.
 */
#include "sch/pins/pin_side_streams.hpp"

#include <gtest/gtest.h>

#include "sch/pins/pin_symbol_test_support.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/test_bytes.hpp"

namespace norvex::sch {
namespace {

constexpr std::string_view kStorage = "Sym";

// Gives a new table on each call, so a test may change the translation of its own copy without
// affecting the others.
FontTable fonts() { return *make_font_table({}); }

// The pins as a library's Data stream gives them: compact binary records only.
std::vector<Pin> stored_pins(const std::vector<Pin>& pins) {
  std::vector<Pin> out;
  for (const Pin& pin : pins) {
    // The trip through the binary record drops what that record cannot hold, so a later match with
    // the authored pins has to come from the side streams.
    auto payload = encode_binary_pin(pin);
    EXPECT_TRUE(payload.has_value());
    out.push_back(*decode_binary_pin(*payload));
  }
  return out;
}

// Passes the ordinal to side_stream_pin, so pin k of a symbol has the same content however many
// pins are asked for.
std::vector<Pin> symbol(std::size_t count) {
  std::vector<Pin> pins;
  for (std::size_t k = 0; k < count; ++k) pins.push_back(testing::side_stream_pin(k));
  return pins;
}

LibraryStreamMap write_fresh(const std::vector<Pin>& pins) {
  LibraryStreamMap streams;
  // The empty PinSideStreams leaves nothing to reuse, so every stream is encoded from the pins.
  auto written = write_symbol_pin_streams(fonts(), streams, kStorage, pins, PinSideStreams{});
  // The streamed message is evaluated just when the expectation fails, so error() is not called on
  // a successful result.
  EXPECT_TRUE(written.has_value()) << written.error().structured();
  return streams;
}

TEST(PinSideStreams, ReadFoldsEveryStreamIntoPins) {
  const std::vector<Pin> authored = symbol(12);
  const LibraryStreamMap streams = write_fresh(authored);
  // Twelve pins are enough for all ten streams to have content, so the comparison below exercises
  // each reader.
  EXPECT_EQ(streams.size(), 10u);

  std::vector<Pin> pins = stored_pins(authored);
  SideStreamTally tally;
  auto kept = read_pin_side_streams(pins, {kStorage, &streams}, fonts(), tally);
  ASSERT_TRUE(kept.has_value()) << kept.error().structured();
  EXPECT_GT(tally.rows, 0u);
  for (std::size_t k = 0; k < pins.size(); ++k) {
    const Pin& a = authored[k];
    const Pin& b = pins[k];
    // The location is whole again only if the PinFrac fractions were added to what the record
    // kept, and the same goes for the length below.
    EXPECT_EQ(b.location.value, a.location.value) << k;
    EXPECT_EQ(b.pin_length.value, a.pin_length.value) << k;
    EXPECT_EQ(b.name.value, a.name.value) << k;
    EXPECT_EQ(b.extras().description.value, a.extras().description.value) << k;
    EXPECT_EQ(b.extras().swap_id_pair.value, a.extras().swap_id_pair.value) << k;
    EXPECT_TRUE(same_placement(b.extras().name_placement, a.extras().name_placement)) << k;
    EXPECT_TRUE(same_placement(b.extras().designator_placement, a.extras().designator_placement)) << k;
    EXPECT_EQ(b.extras().symbol_line_width.value, a.extras().symbol_line_width.value) << k;
    EXPECT_EQ(b.extras().package_length.value, a.extras().package_length.value) << k;
    EXPECT_EQ(b.extras().propagation_delay.value, a.extras().propagation_delay.value) << k;
    EXPECT_EQ(b.extras().selected_functions.value, a.extras().selected_functions.value) << k;
    EXPECT_EQ(b.extras().defined_functions.value, a.extras().defined_functions.value) << k;
  }
}

// The symbol's pins as read back from its Data records and side streams.
std::vector<Pin> read_back(const std::vector<Pin>& authored, const LibraryStreamMap& streams, PinSideStreams& kept) {
  std::vector<Pin> pins = stored_pins(authored);
  SideStreamTally tally;
  auto read = read_pin_side_streams(pins, {kStorage, &streams}, fonts(), tally);
  EXPECT_TRUE(read.has_value()) << read.error().structured();
  if (read) kept = std::move(*read);
  return pins;
}

// Covers reuse of kept bytes as well as PinVerticalMarginData, which is encoded again each time
// and must still come out identical.
TEST(PinSideStreams, UnchangedSymbolWritesTheSameBytes) {
  const std::vector<Pin> authored = symbol(12);
  const LibraryStreamMap first = write_fresh(authored);
  PinSideStreams kept;
  const std::vector<Pin> pins = read_back(authored, first, kept);

  // Starts empty, so each stream found in it was produced by this second write and not left from
  // the first.
  LibraryStreamMap second;
  ASSERT_TRUE(write_symbol_pin_streams(fonts(), second, kStorage, pins, kept).has_value());
  // Equal sizes, together with finding each first path in the second map, rule out extra streams.
  ASSERT_EQ(second.size(), first.size());
  for (const auto& [path, bytes] : first.entries()) {
    const std::string* again = second.find(path);
    ASSERT_NE(again, nullptr) << path;
    EXPECT_EQ(*again, bytes) << path;
  }
}

TEST(PinSideStreams, EditRewritesOnlyWhatChanged) {
  const std::vector<Pin> authored = symbol(12);
  const LibraryStreamMap first = write_fresh(authored);
  PinSideStreams kept;
  std::vector<Pin> pins = read_back(authored, first, kept);

  // With these three cleared no pin has a pair swap id left, so PinMiscData has no rows and must
  // disappear.
  pins[5].edit_extras().swap_id_pair.value.clear();  // the only non-empty one besides pins 0 and 10
  pins[0].edit_extras().swap_id_pair.value.clear();
  pins[10].edit_extras().swap_id_pair.value.clear();
  // Changes one value of one pin, which is enough to make the whole line width stream differ from
  // the kept values.
  pins[3].edit_extras().symbol_line_width.value = 0;
  // Begins as a copy of the first map, so a missing PinMiscData afterwards shows that the write
  // removed it.
  LibraryStreamMap second = first;
  ASSERT_TRUE(write_symbol_pin_streams(fonts(), second, kStorage, pins, kept).has_value());
  EXPECT_EQ(second.find("Sym/PinMiscData"), nullptr);
  EXPECT_NE(*second.find("Sym/PinSymbolLineWidth"), *first.find("Sym/PinSymbolLineWidth"));
  // Text data and fractions were not touched by the edits, so these two must come back byte for
  // byte.
  EXPECT_EQ(*second.find("Sym/PinTextData"), *first.find("Sym/PinTextData"));
  EXPECT_EQ(*second.find("Sym/PinFrac"), *first.find("Sym/PinFrac"));
}

TEST(PinSideStreams, PinWithoutAnythingRemovesAllStreams) {
  LibraryStreamMap streams;
  // The path is written in another case than the writer uses. The final size of 0 thus also shows
  // that the map finds an entry regardless of ASCII case.
  streams.replace("SYM/pinfrac", std::string("x"));
  std::vector<Pin> pins{testing::side_stream_pin(1)};
  pins[0] = stored_pins(pins)[0];
  // Location and length are cleared so that no PinFrac row is derived. The fields below do the
  // same for the parameter, text and margin streams.
  pins[0].location.value = {};
  pins[0].pin_length.value = {};
  pins[0].edit_extras().symbol_line_width.value = 0;
  pins[0].edit_extras().package_length.value = 0;
  pins[0].edit_extras().propagation_delay.value = 0;
  pins[0].edit_extras().designator_placement = {};
  ASSERT_TRUE(write_symbol_pin_streams(fonts(), streams, kStorage, pins, PinSideStreams{}).has_value());
  EXPECT_EQ(streams.size(), 0u);
}

// Shows that a failure partway through leaves the caller's pins alone, although PinFrac and
// PinDesc are handled before the point of failure.
TEST(PinSideStreams, BadMarginFailsTheReadAndKeepsPins) {
  std::vector<Pin> authored = symbol(4);
  LibraryStreamMap streams = write_fresh(authored);
  std::vector<Pin> pins = stored_pins(authored);
  pins[3].edit_extras().name_placement.position_mode = 1;  // as a Data record could hold it
  pins[3].edit_extras().name_placement.margin_set = true;
  // 300000 mils times 10000 is 3,000,000,000 units, above the limit of 2147483647. The value
  // survives until the baseline is derived just because pin 3 has no PinTextData row, which would
  // overwrite or switch off this margin.
  pins[3].edit_extras().name_placement.margin_mils = 300000;
  const std::vector<Pin> before = pins;
  SideStreamTally tally;
  auto kept = read_pin_side_streams(pins, {kStorage, &streams}, fonts(), tally);
  ASSERT_FALSE(kept.has_value());
  EXPECT_NE(kept.error().structured().find("custom pin text margin exceeds signed 32-bit KWT range"), std::string::npos);
  for (std::size_t k = 0; k < pins.size(); ++k) {
    EXPECT_EQ(pins[k].location.value, before[k].location.value);
    EXPECT_EQ(pins[k].name.value, before[k].name.value);
  }
}

TEST(PinSideStreams, RowsMatchPinsByOrdinal) {
  struct Case {
    const char* name;
    std::optional<std::size_t> pin;
  };
  // Four pins allow 0 to 3, so "4" is the first ordinal out of range. Surrounding spaces and a
  // plus sign are accepted, while a negative number or a word gives no pin.
  for (const Case& c : std::initializer_list<Case>{
           {"0", 0}, {" 3 ", 3}, {"+2", 2}, {"-1", std::nullopt}, {"x", std::nullopt}, {"4", std::nullopt}}) {
    EXPECT_EQ(row_pin_index(c.name, 4), c.pin) << c.name;
  }
  EXPECT_TRUE(has_lib_additional_stream({"Data", "LIBADDITIONAL"}));
  // The name has to match as a whole, so a longer name that merely starts the same does not count.
  EXPECT_FALSE(has_lib_additional_stream({"Data", "LibAdditional2"}));
}

TEST(PinSideStreams, TextDataRowSetsPlacementAndFont) {
  FontTable table = fonts();
  // Maps font ids 1, 2 and 3 to 5, 6 and 7, so a mapped id cannot be mistaken for a stored one.
  table.translation = {5, 6, 7};
  std::vector<AuxiliaryRow> rows{{"0", testing::Bytes{0x00, 0x10, 0xE9, 0x03, 0x01, 0, 0, 0}, std::nullopt},
                                 {"1", testing::Bytes{0x13, 0x10, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0x00}, std::nullopt}};
  auto bytes = encode_auxiliary_stream("PinTextData", rows);
  ASSERT_TRUE(bytes.has_value());
  LibraryStreamMap streams;
  streams.replace("Sym/PinTextData", *bytes);
  std::vector<Pin> pins(2);
  // Set beforehand so that the fold has something to clear. With the default mode of 0 the check
  // below would pass even if nothing happened.
  pins[0].edit_extras().name_placement.position_mode = 1;
  SideStreamTally tally;
  auto kept = read_pin_side_streams(pins, {kStorage, &streams}, table, tally);
  ASSERT_TRUE(kept.has_value()) << kept.error().structured();
  EXPECT_EQ(pins[0].extras().name_placement.position_mode, 0);  // the row's name side has no position
  EXPECT_EQ(pins[0].extras().designator_placement.font_id, 5);   // id 1001 reads as 1, which the table maps to 5
  EXPECT_EQ(pins[0].extras().designator_placement.custom_color, 1);
  EXPECT_EQ(pins[1].extras().name_placement.rotation_anchor, 1);
  // 16 stored units divided by 10000 give this margin.
  EXPECT_DOUBLE_EQ(pins[1].extras().name_placement.margin_mils, 0.0016);
  // Id 2 picks the second entry of the translation, which is 6.
  EXPECT_EQ(pins[1].extras().name_placement.font_id, 6);
  EXPECT_EQ(tally.rows, 2u);
}

}  // namespace
}  // namespace norvex::sch

namespace norvex::sch {
namespace {

// Puts each placement on the name side of a fresh pin and compares the derived side, or expects a
// failure where the case has none.
TEST(PinTextDataEntry, DerivesFromPlacements) {
  struct Case {
    PinTextPlacement placement;
    std::optional<PinTextSide> side;  // none: the derivation fails
  };
  // The second parameter leaves margin_set off while a margin value is present, to show that the
  // value is then ignored.
  auto position = [](double mils, bool set = true) {
    PinTextPlacement p;
    p.position_mode = 1;
    p.margin_set = set;
    p.margin_mils = mils;
    return p;
  };
  PinTextPlacement font_only;
  // Just the mode is set, so the expected side shows the defaults: font 1 and colour 0.
  font_only.font_mode = 1;
  PinTextPlacement wide_color = font_only;
  // One more than the largest unsigned 32-bit value, which must fail while a font is in use.
  wide_color.custom_color = 4294967296;
  PinTextPlacement ignored_color;
  // The same oversized colour with font_mode left at 0, where it is not looked at and the side
  // stays empty.
  ignored_color.custom_color = 4294967296;
  // The margin cases sit on the rounding and range limits. 0.00005 mils is half a unit and rounds
  // to 1, and 214748.3647 gives exactly 2147483647. 214748.36475 is half a unit more and rounds up
  // to 2147483648, which no longer fits.
  for (const Case& c : std::initializer_list<Case>{
           {position(0.00005), PinTextSide{PinTextPosition{0, 1, 0}, std::nullopt, std::nullopt}},
           {position(-0.00005), PinTextSide{PinTextPosition{0, -1, 0}, std::nullopt, std::nullopt}},
           {position(214748.3647), PinTextSide{PinTextPosition{0, 2147483647, 0}, std::nullopt, std::nullopt}},
           {position(214748.36475), std::nullopt},
           {position(5, false), PinTextSide{PinTextPosition{0, 0, 0}, std::nullopt, std::nullopt}},
           {font_only, PinTextSide{std::nullopt, 1, 0u}},
           {wide_color, std::nullopt},
           {ignored_color, PinTextSide{}},
       }) {
    Pin pin;
    pin.edit_extras().name_placement = c.placement;
    auto entry = derive_pin_text_data_entry(pin, fonts());
    // A mismatch ends the test here, so the comparison below is reached with a value on both sides
    // or on neither.
    ASSERT_EQ(entry.has_value(), c.side.has_value());
    if (entry) EXPECT_EQ(entry->name, *c.side);
  }
}

}  // namespace
}  // namespace norvex::sch
