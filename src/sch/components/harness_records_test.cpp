/*
 * Checks the harness records by parsing small field lists, changing members and comparing the
 * written fields as text. Two promises recur: an unchanged record goes out with its stored fields,
 * odd spellings included, and a changed value is written so that it reads back the same. The dumps
 * also pin down key order and key case, so a change in either shows up here. Other cases cover the
 * limits of enumerations, counts, fonts and colours and the exact error texts.
 */
#include <gtest/gtest.h>

#include "sch/components/components_kinds.hpp"
#include "sch/components/components_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::dump;
using testing::fields_of;
using testing::invalid_reason;

// The defaults must live in the record without leaking into the output: neither Text, Alignment
// nor AreaColor may appear after an unchanged write.
TEST(HarnessLayoutLabel, ReadsDefaultsAndWritesNothingForThem) {
  const RawFields stored = fields_of({{"RECORD", "109"}, {"Location.X", "10"}});
  auto label = parse_harness_layout_label(stored);
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->text.value, "Text");
  EXPECT_EQ(label->alignment.value, 1);
  EXPECT_EQ(label->graphical.area_color.value, 16777215u);
  EXPECT_TRUE(label->use_library_name.value);
  EXPECT_TRUE(write_harness_layout_label(*label)->same_fields(stored));
}

TEST(HarnessLayoutLabel, DecodesAndEncodesTextEscapes) {
  auto label = parse_harness_layout_label(fields_of({{"RECORD", "109"}, {"Text", "a~1b~2c~~d"}}));
  ASSERT_TRUE(label.has_value());
  EXPECT_EQ(label->text.value, "a\nb|c~d");
  // A CR LF pair must become a single "~1", not two escapes.
  label->text.value = "x\r\ny";
  EXPECT_EQ(dump(*write_harness_layout_label(*label)), "RECORD=109|Text=x~1y");
}

TEST(HarnessLayoutLabel, ChecksItsEnumerations) {
  struct Case {
    std::string_view key;
    std::string_view value;
    std::string_view expected;
  };
  // Three values lie one above their maximum and one lies below zero, so both ends of the range
  // check are exercised. The expected text includes the key in front of the reason.
  for (const Case& c : {Case{"Alignment", "3", "Alignment: unsupported enum value"},
                        Case{"Justification", "9", "Justification: expected a justification from 0 through 8"},
                        Case{"ComponentKind", "7", "ComponentKind: expected a value from 0 through 6"},
                        Case{"Orientation", "-1", "Orientation: expected an orientation from 0 through 3"}}) {
    auto label = parse_harness_layout_label(fields_of({{"RECORD", "109"}, {c.key, c.value}}));
    ASSERT_FALSE(label.has_value()) << c.key;
    EXPECT_EQ(invalid_reason(label.error()), c.expected);
  }
}

// The two stored texts take different paths: "two" already reads as 0, so nothing changes, while
// "2" must be replaced by an explicit "0", because an absent key would read as 1.
TEST(HarnessLayoutLabel, StoresAZeroAlignmentSoThatItReadsBackZero) {
  for (std::string_view stored : {"two", "2"}) {
    auto label = parse_harness_layout_label(fields_of({{"RECORD", "109"}, {"Alignment", stored}}));
    ASSERT_TRUE(label.has_value());
    label->alignment.value = 0;
    auto written = write_harness_layout_label(*label);
    ASSERT_TRUE(written.has_value());
    auto reread = parse_harness_layout_label(*written);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->alignment.value, 0) << stored;
  }
}

// The name URL is the same in both styles, and here it makes the label count as upper case, so the
// new key comes out as FONTID.
TEST(HarnessLayoutLabel, AddsKeysInUpperCaseBesideAStoredUrlKey) {
  auto label = parse_harness_layout_label(fields_of({{"RECORD", "109"}, {"URL", "u"}, {"NotUseLibraryName", "T"}}));
  ASSERT_TRUE(label.has_value());
  EXPECT_FALSE(label->use_library_name.value);
  label->font_id.value = 3;
  label->use_library_name.value = true;
  // Setting the flag to true removes NotUseLibraryName, since the stored key holds the opposite.
  EXPECT_EQ(dump(*write_harness_layout_label(*label)), "RECORD=109|URL=u|FONTID=3");
  label->font_id.value = 0;
  EXPECT_EQ(dump(*write_harness_layout_label(*label)), "RECORD=109|URL=u");
}

// The count decides how many wires are read, not the numbered keys. With a count of 2 and only the
// second key stored, the first wire is an empty string; with no count, a stored wire is ignored.
TEST(HarnessSplice, ReadsConnectedWiresUnderTheCount) {
  auto splice = parse_harness_splice(
      fields_of({{"RECORD", "108"}, {"ConnectedWiresUniqueIdsCount", "2"}, {"ConnectedWireUniqueId2", "w"}}));
  ASSERT_TRUE(splice.has_value());
  EXPECT_EQ(splice->connected_wires, (std::vector<std::string>{"", "w"}));
  auto uncounted = parse_harness_splice(fields_of({{"RECORD", "108"}, {"ConnectedWireUniqueId1", "w"}}));
  ASSERT_TRUE(uncounted.has_value());
  EXPECT_TRUE(uncounted->connected_wires.empty());

  struct Case {
    std::string_view count;
    std::string_view expected;
  };
  // The last case is a valid integer that is far too large to reserve space for, and must come
  // back as an error rather than an exception.
  for (const Case& c : {Case{"-3", "ConnectedWiresUniqueIdsCount: count cannot be negative"},
                        Case{"x", "ConnectedWiresUniqueIdsCount: expected a signed integer"},
                        Case{"1000000000000", "ConnectedWiresUniqueIdsCount: count cannot be allocated"}}) {
    auto failed = parse_harness_splice(fields_of({{"RECORD", "108"}, {"ConnectedWiresUniqueIdsCount", c.count}}));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(invalid_reason(failed.error()), c.expected);
  }
}

// The stored wires are deliberately unsorted and surrounded by near matches: a number beyond the
// count, a letter suffix and no suffix at all.
TEST(HarnessSplice, RewritesChangedWiresSortedAtTheEnd) {
  const RawFields stored = fields_of({{"RECORD", "108"},
                                      {"ConnectedWiresUniqueIdsCount", "2"},
                                      {"ConnectedWireUniqueId1", "w2"},
                                      {"ConnectedWireUniqueId2", "w1"},
                                      {"ConnectedWireUniqueId7", "old"},
                                      {"ConnectedWireUniqueIdX", "x"},
                                      {"ConnectedWireUniqueId", "y"},
                                      {"Justification", "1"}});
  auto splice = parse_harness_splice(stored);
  ASSERT_TRUE(splice.has_value());
  EXPECT_EQ(splice->text.value, "SPL");
  EXPECT_TRUE(splice->show_name.value && splice->designator_locked.value);
  // With the wires unchanged, their order and even the surplus number 7 are kept. Justification is
  // absent from the output although nothing was edited.
  EXPECT_EQ(dump(*write_harness_splice(*splice)),
            "RECORD=108|ConnectedWiresUniqueIdsCount=2|ConnectedWireUniqueId1=w2|ConnectedWireUniqueId2=w1|"
            "ConnectedWireUniqueId7=old|ConnectedWireUniqueIdX=x|ConnectedWireUniqueId=y");
  splice->connected_wires = {"w3", "w1"};
  // A changed list replaces all numbered keys, including 7, and goes to the end in sorted order:
  // w3, w1 is written as w1, w3. The keys without a number are not part of the list and stay.
  EXPECT_EQ(dump(*write_harness_splice(*splice)),
            "RECORD=108|ConnectedWireUniqueIdX=x|ConnectedWireUniqueId=y|ConnectedWiresUniqueIdsCount=2|"
            "ConnectedWireUniqueId1=w1|ConnectedWireUniqueId2=w3");
}

// These flags default to true, so a false one has to be stored as "F"; leaving the key out, as
// bundles do, would turn it back into true.
TEST(HarnessSplice, WritesAFalseFlagSoThatItReadsBackFalse) {
  auto splice = parse_harness_splice(fields_of({{"RECORD", "108"}, {"TEXT", "S"}}));
  ASSERT_TRUE(splice.has_value());
  splice->show_name.value = false;
  splice->orientation.value = 2;
  auto written = write_harness_splice(*splice);
  ASSERT_TRUE(written.has_value());
  // The stored TEXT key is in upper case, so the added keys are too.
  EXPECT_EQ(dump(*written), "RECORD=108|TEXT=S|SHOWNAME=F|ORIENTATION=2");
  auto reread = parse_harness_splice(*written);
  ASSERT_TRUE(reread.has_value());
  EXPECT_FALSE(reread->show_name.value);
  EXPECT_TRUE(reread->designator_locked.value);
}

TEST(HarnessSplice, RefusesValuesOutOfRange) {
  for (const auto& [key, value, expected] :
       {std::tuple<std::string_view, std::string_view, std::string_view>{
            "Style", "2", "Style: expected a value from 0 through 1"},
        {"Orientation", "4", "Orientation: expected an orientation from 0 through 3"}}) {
    auto splice = parse_harness_splice(fields_of({{"RECORD", "108"}, {key, value}}));
    ASSERT_FALSE(splice.has_value());
    EXPECT_EQ(invalid_reason(splice.error()), expected);
  }
  auto splice = parse_harness_splice(fields_of({{"RECORD", "108"}}));
  // This is 2 to the power of 32, one more than an unsigned 32-bit colour can hold. It is assigned
  // after parsing to reach the check made when writing.
  splice->border_color.value = 4294967296;
  EXPECT_EQ(invalid_reason(write_harness_splice(*splice).error()), "BorderColor: 4294967296");
}

// Covers values that are tolerated rather than refused: a size that is not a number and a missing
// font, which reads as 1.
TEST(HarnessConnector, ReadsSizesAndFontLeniently) {
  const RawFields stored =
      fields_of({{"RECORD", "215"}, {"XSize", "wide"}, {"YSize", "80"}, {"%UTF8%UniqueID", "ABCDEFGH"},
                 {"Location.X", "12"}, {"Location.X_Frac", "50000"}});
  auto connector = parse_harness_connector(stored);
  ASSERT_TRUE(connector.has_value());
  EXPECT_EQ(connector->x_size.whole, 0);
  EXPECT_TRUE(connector->x_size.present);
  EXPECT_EQ(connector->font_id.value, 1);
  EXPECT_EQ(harness_connector_side(*connector), HarnessConnectorSide::Left);
  EXPECT_EQ(harness_connector_location_mils(*connector), (std::pair<double, double>{125.0, 0.0}));
  // The unreadable "wide" must survive, and the id must stay under its UTF-8 key without a plain
  // UniqueID appearing.
  EXPECT_TRUE(write_harness_connector(*connector)->same_fields(stored));

  // The refused id must leave no trace; the dump below shows the font set by the next call.
  ASSERT_FALSE(set_harness_connector_font_id(*connector, 40000).has_value());
  ASSERT_TRUE(set_harness_connector_font_id(*connector, -5).has_value());
  // Once the size really changes, the unreadable text is replaced in its old position, while the
  // newly added FontID goes to the end.
  connector->x_size.whole = 9;
  EXPECT_EQ(dump(*write_harness_connector(*connector)),
            "RECORD=215|XSize=9|YSize=80|%UTF8%UniqueID=ABCDEFGH|Location.X=12|Location.X_Frac=50000|FontID=-5");
}

// One value above the limit and one below zero; both keys share the range 0 through 3 and the same
// error text.
TEST(HarnessConnector, RefusesLineWidthAndSideOutOfRange) {
  for (const auto& [key, value] : {std::pair<std::string_view, std::string_view>{"LineWidth", "4"},
                                   {"HarnessConnectorSide", "-1"}}) {
    auto connector = parse_harness_connector(fields_of({{"RECORD", "215"}, {key, value}}));
    ASSERT_FALSE(connector.has_value());
    EXPECT_EQ(invalid_reason(connector.error()), std::string(key) + ": expected a value from 0 through 3");
  }
  // 3 is the highest line width allowed, and a font of 0 is not an error.
  EXPECT_TRUE(parse_harness_connector(fields_of({{"RECORD", "215"}, {"LineWidth", "3"}, {"FontID", "0"}})));
}

TEST(HarnessEntry, ClassifiesTheTextStyle) {
  struct Case {
    std::string_view text;
    HarnessTextStyle style;
  };
  // Case is ignored but the whole word must match, so "prefixes" counts as Full. The unchanged
  // write then has to return each spelling exactly, including "PreFIX" and "prefixes".
  for (const Case& c : {Case{"prefix", HarnessTextStyle::Prefix}, Case{"PreFIX", HarnessTextStyle::Prefix},
                        Case{"prefixes", HarnessTextStyle::Full}, Case{"Full", HarnessTextStyle::Full}}) {
    const RawFields stored = fields_of({{"RECORD", "216"}, {"TextStyle", c.text}, {"Name", "N"}});
    auto entry = parse_harness_entry(stored);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->text_style, c.style) << c.text;
    EXPECT_TRUE(write_harness_entry(*entry)->same_fields(stored)) << c.text;
  }
  auto entry = parse_harness_entry(fields_of({{"RECORD", "216"}, {"TextStyle", "prefix"}, {"Name", "N"}}));
  // A real change of style replaces the stored spelling with the canonical name.
  entry->text_style = HarnessTextStyle::Full;
  EXPECT_EQ(dump(*write_harness_entry(*entry)), "RECORD=216|TextStyle=Full|Name=N");
}

// Zero in both parts means no distance, so the whole key and its fraction key both disappear
// instead of being written as "0".
TEST(HarnessEntry, RemovesADistanceSetToZero) {
  auto entry = parse_harness_entry(
      fields_of({{"RECORD", "216"}, {"DistanceFromTop", "2"}, {"DistanceFromTop_Frac", "5"}, {"Side", "1"}}));
  ASSERT_TRUE(entry.has_value());
  entry->distance_from_top.whole = 0;
  entry->distance_from_top.fraction = 0;
  EXPECT_EQ(dump(*write_harness_entry(*entry)), "RECORD=216|Side=1");
  EXPECT_FALSE(parse_harness_entry(fields_of({{"RECORD", "216"}, {"Side", "4"}})).has_value());
  // 40000 exceeds the signed 16-bit maximum of 32767, while -1 is within range.
  ASSERT_FALSE(set_harness_entry_text_font_id(*entry, 40000).has_value());
  ASSERT_TRUE(set_harness_entry_text_font_id(*entry, -1).has_value());
  EXPECT_EQ(entry->text_font_id.value, -1);
}

TEST(SignalHarness, ReadsVerticesAndDropsItsLocation) {
  const RawFields stored = fields_of({{"RECORD", "218"}, {"Location.X", "5"}, {"LocationCount", "1"}, {"X1", "12"},
                                      {"X1_Frac", "50000"}, {"Y1", "3"}});
  auto harness = parse_signal_harness(stored);
  ASSERT_TRUE(harness.has_value());
  // The vertex is 12 × 10 + 50000 / 10000 = 125 mils across and 3 × 10 = 30 mils up.
  EXPECT_EQ(signal_harness_vertices_mils(*harness),
            (std::vector<std::pair<double, double>>{{125.0, 30.0}}));
  // Location.X is dropped even though the harness was not edited; its vertices carry the position.
  EXPECT_EQ(dump(*write_signal_harness(*harness)), "RECORD=218|LocationCount=1|X1=12|X1_Frac=50000|Y1=3");

  // Pins the limit on vertices: 32767 with 50 extra is accepted, and one more extra is refused.
  EXPECT_TRUE(parse_signal_harness(fields_of({{"RECORD", "218"}, {"LocationCount", "32767"},
                                              {"ExtraLocationCount", "50"}})));
  EXPECT_FALSE(parse_signal_harness(fields_of({{"RECORD", "218"}, {"LocationCount", "32767"},
                                               {"ExtraLocationCount", "51"}})));
}

// LengthLong is "0", so the length must come from the short pair: 3 × 100000 + 50000 = 350000.
TEST(HarnessBundle, CombinesAndSplitsItsLength) {
  auto bundle = parse_harness_bundle(fields_of({{"RECORD", "111"}, {"LineWidth", "1"}, {"Length", "3"},
                                                {"Length_Frac", "50000"}, {"LengthLong", "0"}}));
  ASSERT_TRUE(bundle.has_value());
  EXPECT_EQ(bundle->length, 350000);

  struct Case {
    std::int64_t length;
    std::string_view written;
  };
  // The cases are a length too large for the short pair, one below a whole unit, so that Length is
  // left out, and a negative one whose two parts are both negative.
  for (const Case& c : {Case{5000000000, "RECORD=111|LineWidth=1|LengthLong=5000000000"},
                        Case{99999, "RECORD=111|LineWidth=1|Length_Frac=99999|LengthLong=99999"},
                        Case{-250000, "RECORD=111|LineWidth=1|Length=-2|Length_Frac=-50000|LengthLong=-250000"}}) {
    // The same bundle is reused; its as-read length stays 350000, so each case counts as a change
    // and the keys are built afresh.
    bundle->length = c.length;
    EXPECT_EQ(dump(*write_harness_bundle(*bundle)), c.written) << c.length;
  }
}

TEST(HarnessBundle, AddsKeysInUpperCaseWithoutCountOrWidth) {
  auto bundle = parse_harness_bundle(fields_of({{"RECORD", "111"}, {"IsLengthSetManually", "TRUE"}}));
  ASSERT_TRUE(bundle.has_value());
  // "TRUE" does not count as set, which makes the later assignment of true a real change that
  // writes "T".
  EXPECT_FALSE(bundle->is_length_set_manually.value);
  bundle->length = 450000;
  bundle->is_length_set_manually.value = true;
  // 450000 splits into 4 and 50000. The stored flag key is replaced by its upper-case form, and
  // LENGTHLONG follows it.
  EXPECT_EQ(dump(*write_harness_bundle(*bundle)),
            "RECORD=111|LENGTH=4|LENGTH_FRAC=50000|ISLENGTHSETMANUALLY=T|LENGTHLONG=450000");
}

}  // namespace
}  // namespace norvex::sch
