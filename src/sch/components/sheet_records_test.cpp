/*
 * Feeds small hand-made field lists to the parsers, writers and authoring functions of sheet
 * symbols, sheet entries, text items and templates, and checks what comes back. The usual path is
 * to build fields, parse them, perhaps change a member, write again and compare. Where same_fields
 * compares the result with the stored fields, the test is about an unchanged round trip; where
 * dump is compared with a literal, the order of the keys is under test as well. New records take
 * their identifiers from a state that starts at 0, which makes the generated text repeatable.
 */
#include <gtest/gtest.h>

#include "core/stable_hash.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/components/components_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::dump;
using testing::fields_of;
using testing::invalid_reason;

// The type is matched without regard to case but with exact spacing, so "Device  Sheet" with two
// spaces and "DeviceSheet" both give 0.
TEST(SheetSymbolRecord, ClassifiesTheSymbolType) {
  struct Case {
    std::string_view text;
    std::int64_t type;
  };
  for (const Case& c : {Case{"Device Sheet", 1}, Case{"DEVICE SHEET", 1}, Case{"device sheet", 1},
                        Case{"Design Item", 2}, Case{"Device  Sheet", 0}, Case{"DeviceSheet", 0}, Case{"", 0}}) {
    const RawFields stored = fields_of({{"RECORD", "15"}, {"SymbolType", c.text}, {"UniqueID", "ABCDEFGH"}});
    auto record = parse_sheet_symbol_record(stored);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->symbol_type.value, c.type) << c.text;
    auto written = write_sheet_symbol_record(*record);
    ASSERT_TRUE(written.has_value());
    // Even a text that was read as type 0, such as "DeviceSheet", has to come back in its stored
    // spelling while the type is unchanged.
    EXPECT_TRUE(written->same_fields(stored)) << dump(*written);
  }
  auto record = parse_sheet_symbol_record(fields_of({{"RECORD", "15"}, {"SymbolType", "DEVICE SHEET"}}));
  ASSERT_TRUE(record.has_value());
  // Going from type 1 to 2 changes the type name, so the writer replaces the stored spelling. The
  // input has no UniqueID, and none may appear in the output.
  record->symbol_type.value = 2;
  EXPECT_EQ(dump(*write_sheet_symbol_record(*record)), "RECORD=15|SymbolType=Design Item");
}

TEST(SheetSymbolRecord, KeepsItsIdentifierFractionsAndDropsLineStyles) {
  // XSize_Frac is a stored zero, which must survive, while Transparent and LineStyle must vanish
  // even though nothing was changed.
  const RawFields stored = fields_of(
      {{"RECORD", "15"}, {"XSize", "8"}, {"XSize_Frac", "0"}, {"Transparent", "T"}, {"LineStyle", "1"}});
  auto record = parse_sheet_symbol_record(stored);
  ASSERT_TRUE(record.has_value());
  // The record holds a placeholder when no identifier was stored; the next check shows that the
  // placeholder is not written.
  EXPECT_EQ(record->common.unique_id, "$$$");
  EXPECT_EQ(dump(*write_sheet_symbol_record(*record)), "RECORD=15|XSize=8|XSize_Frac=0");
  record->common.unique_id = "NEWIDENT";
  // YSize was absent, so it is added at the end, after the identifier that the writer sets first.
  // A parsed record is not put into the order used for new ones.
  record->y_size.value = 5;
  EXPECT_EQ(dump(*write_sheet_symbol_record(*record)), "RECORD=15|XSize=8|XSize_Frac=0|UniqueID=NEWIDENT|YSize=5");
}

TEST(SheetSymbolRecord, RefusesALineWidthOutOfRange) {
  // One step beyond each end of the allowed range.
  for (std::string_view width : {"4", "-1"}) {
    auto record = parse_sheet_symbol_record(fields_of({{"RECORD", "15"}, {"LineWidth", width}}));
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(invalid_reason(record.error()), "LineWidth: expected a value from 0 through 3");
  }
}

TEST(SheetSymbolRecord, NewRecordOwnsItsSheetNameAndFileName) {
  std::uint64_t state = 0;
  auto record = author_sheet_symbol_record(state);
  ASSERT_TRUE(record.has_value());
  ASSERT_TRUE(record->sheet_name && record->file_name);
  // From state 0 the first identifier drawn is JJLIVDXT, which the symbol itself gets, as its
  // output below shows. The sheet name therefore has a later one, and the file name must differ
  // from it because each draw moves the state on.
  EXPECT_EQ(record->sheet_name->common.unique_id, "AIJCRIEQ");
  EXPECT_NE(record->file_name->common.unique_id, record->sheet_name->common.unique_id);
  EXPECT_EQ(dump(*write_sheet_symbol_record(*record)),
            "RECORD=15|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|XSize=80|YSize=50|Color=128|"
            "AreaColor=8454016|IsSolid=T|UniqueID=JJLIVDXT|SymbolType=Normal");
}

TEST(DistanceFromTop, ReadsEitherFractionForm) {
  struct Case {
    RawFields fields;
    std::int64_t whole;
    std::int64_t fraction;
  };
  // DistanceFromTop_Frac counts in hundred-thousandths and is multiplied by ten, so 50000 becomes
  // 500000, while DistanceFromTop_Frac1 is already in millionths. With both present, the first one
  // wins: 1 gives 10 and the 7 is ignored. Key case does not matter, and absent keys read as zero.
  const Case cases[] = {
      {fields_of({{"DistanceFromTop", "2"}, {"DistanceFromTop_Frac", "50000"}}), 2, 500000},
      {fields_of({{"DistanceFromTop", "2"}, {"DistanceFromTop_Frac1", "500000"}}), 2, 500000},
      {fields_of({{"DistanceFromTop", "2"}, {"DistanceFromTop_Frac", "1"}, {"DistanceFromTop_Frac1", "7"}}), 2, 10},
      {fields_of({{"DistanceFromTop", "-1"}, {"DistanceFromTop_Frac1", "-500000"}}), -1, -500000},
      {fields_of({{"DISTANCEFROMTOP", "2147"}}), 2147, 0},
      {fields_of({}), 0, 0},
  };
  for (const Case& c : cases) {
    auto distance = read_distance_from_top(c.fields);
    ASSERT_TRUE(distance.has_value()) << dump(c.fields);
    EXPECT_EQ(distance->whole, c.whole) << dump(c.fields);
    EXPECT_EQ(distance->fraction, c.fraction) << dump(c.fields);
  }
}

// The limit applies to the whole distance in millionths: 2148 becomes 2148000000, above the signed
// maximum of 2147483647, while 2147 still fits.
TEST(DistanceFromTop, RefusesADistanceBeyondThirtyTwoBitsBothWays) {
  auto read = read_distance_from_top(fields_of({{"DistanceFromTop", "2148"}}));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(invalid_reason(read.error()),
            "DistanceFromTop: effective managed distance exceeds the signed 32-bit range");
  RawFields out;
  auto written = write_distance_from_top(out, 2148000000);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(invalid_reason(written.error()), invalid_reason(read.error()));
  // A refused distance must not leave a half-written key behind.
  EXPECT_TRUE(out.empty());
}

TEST(SheetEntryRecord, WritesAChangedDistanceInMillionths) {
  auto record = parse_sheet_entry_record(
      fields_of({{"RECORD", "16"}, {"DistanceFromTop", "2"}, {"DistanceFromTop_Frac", "50000"}, {"Name", "A"}}));
  ASSERT_TRUE(record.has_value());
  // A changed fraction is written under DistanceFromTop_Frac1 and the old DistanceFromTop_Frac
  // goes away. The whole part keeps its place in the list, while the new key lands at the end.
  record->distance_from_top.whole = 3;
  record->distance_from_top.fraction = 250000;
  EXPECT_EQ(dump(*write_sheet_entry_record(*record)),
            "RECORD=16|DistanceFromTop=3|Name=A|DistanceFromTop_Frac1=250000");
  // A distance of zero is expressed by having neither key, so both are removed.
  record->distance_from_top.fraction = 0;
  record->distance_from_top.whole = 0;
  EXPECT_EQ(dump(*write_sheet_entry_record(*record)), "RECORD=16|Name=A");
}

TEST(SheetEntryRecord, NewRecordWritesItsDefaultsInOrder) {
  std::uint64_t state = 0;
  auto record = author_sheet_entry_record(state);
  ASSERT_TRUE(record.has_value());
  // Minus one and a half: the whole part and the fraction both carry the sign.
  record->distance_from_top.whole = -1;
  record->distance_from_top.fraction = -500000;
  EXPECT_EQ(dump(*write_sheet_entry_record(*record)),
            "RECORD=16|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|DistanceFromTop=-1|"
            "DistanceFromTop_Frac1=-500000|Color=128|AreaColor=8454143|TextColor=128|TextFontID=1|TextStyle=Full|"
            "Name=0|UniqueID=JJLIVDXT|ArrowKind=Block & Triangle");
}

TEST(SheetEntryRecord, ClassifiesStyleAndArrowNamesKeepingTheStoredSpelling) {
  const RawFields stored = fields_of({{"RECORD", "16"}, {"TextStyle", "prefix"}, {"ArrowKind", "TRIANGLE"},
                                      {"Style", "5"}, {"TextFontID", "70000"}});
  auto record = parse_sheet_entry_record(stored);
  ASSERT_TRUE(record.has_value());
  // Matching ignores case and yields the standard name. The font number keeps its low 16 bits:
  // 70000 - 65536 = 4464.
  EXPECT_EQ(record->text_style.value, "Prefix");
  EXPECT_EQ(record->arrow_kind, 1);
  EXPECT_EQ(record->text_font_id.value, 4464);
  EXPECT_TRUE(write_sheet_entry_record(*record)->same_fields(stored));
  // Changed members are written with their standard names, while the untouched font keeps its
  // stored 70000 rather than the 4464 held in the record.
  record->arrow_kind = 3;
  record->text_style.value = "Full";
  EXPECT_EQ(dump(*write_sheet_entry_record(*record)),
            "RECORD=16|TextStyle=Full|ArrowKind=Arrow Tail|Style=5|TextFontID=70000");

  // Unknown and empty texts are not errors when read: they fall back to Full and arrow kind 0. The
  // missing TextFontID reads as 1.
  for (std::string_view text : {"Center", ""}) {
    auto other = parse_sheet_entry_record(fields_of({{"RECORD", "16"}, {"TextStyle", text}, {"ArrowKind", text}}));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->text_style.value, "Full");
    EXPECT_EQ(other->arrow_kind, 0);
    EXPECT_EQ(other->text_font_id.value, 1);
  }
}

TEST(SheetEntryRecord, RefusesOutOfRangeValues) {
  struct Case {
    std::string_view key;
    std::string_view value;
    std::string_view expected;
  };
  for (const Case& c : {Case{"Style", "8", "Style: expected a value from 0 through 7"},
                        Case{"Side", "4", "Side: expected a value from 0 through 3"},
                        Case{"IOType", "-1", "IOType: expected a value from 0 through 3"}}) {
    auto record = parse_sheet_entry_record(fields_of({{"RECORD", "16"}, {c.key, c.value}}));
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(invalid_reason(record.error()), c.expected);
  }
  auto record = parse_sheet_entry_record(fields_of({{"RECORD", "16"}}));
  ASSERT_TRUE(record.has_value());
  // 40000 is above the 16-bit maximum of 32767, and the refusal must leave the earlier font in
  // place.
  ASSERT_FALSE(set_sheet_entry_text_font_id(*record, 40000).has_value());
  EXPECT_EQ(record->text_font_id.value, 1);
  // The writer is stricter than the parser here: a text style that reading would turn into Full is
  // refused when it has been set on the record.
  record->text_style.value = "Middle";
  EXPECT_EQ(invalid_reason(write_sheet_entry_record(*record).error()), "TextStyle: expected Full or Prefix");
}

TEST(TextItemRecord, ChecksRangesAndKeepsNotAutoPosition) {
  for (const auto& [key, value, expected] :
       {std::tuple<std::string_view, std::string_view, std::string_view>{
            "Justification", "9", "Justification: expected a value from 0 through 8"},
        {"Orientation", "4", "Orientation: expected a value from 0 through 3"},
        {"TextVertAnchor", "-1", "TextVertAnchor: expected a value from 0 through 3"}}) {
    auto record = parse_text_item_record(fields_of({{"RECORD", "32"}, {key, value}}));
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(invalid_reason(record.error()), expected);
  }
  // 8 is the highest justification accepted. URL is in the input to show that it is dropped on
  // writing.
  const RawFields stored =
      fields_of({{"RECORD", "32"}, {"Justification", "8"}, {"NotAutoPosition", "T"}, {"URL", "abc"}});
  auto record = parse_text_item_record(stored);
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->auto_position.value);
  EXPECT_EQ(dump(*write_text_item_record(*record, 32)), "RECORD=32|Justification=8|NotAutoPosition=T");
  // The stored key has the opposite sense of the member, so turning automatic position on removes
  // the key instead of writing a false value.
  record->auto_position.value = true;
  EXPECT_EQ(dump(*write_text_item_record(*record, 32)), "RECORD=32|Justification=8");
}

TEST(TextItemRecord, NewFileNameWritesTheAuthoredKeys) {
  std::uint64_t state = 0;
  // The kind passed here does not end up in the record; the record number 33 is given to the
  // writer separately.
  const TextItemRecord record = new_text_item_record(SchRecordKind::FileName, state);
  EXPECT_EQ(dump(*write_text_item_record(record, 33)),
            "RECORD=33|OwnerIndex=-1|IndexInSheet=-1|OwnerPartId=-1|Color=8388608|FontID=1|Text=*|"
            "UniqueID=JJLIVDXT");
}

TEST(TextItemRecord, RecognisesRepeatedChannelNames) {
  struct Case {
    std::string_view text;
    bool repeat;
  };
  // The accepted cases show that case, inner spaces and text after the closing parenthesis do not
  // matter, and that the range may hold a single number. The refused ones have a falling range, a
  // negative start, too few or too many parts, a part that is not a number, another word, or no
  // closing parenthesis.
  for (const Case& c : {Case{"Repeat(S,1,4)", true}, Case{"REPEAT ( S , 0 , 0 )", true},
                        Case{"repeat(S,1,4)tail", true}, Case{"Repeat(S,4,1)", false}, Case{"Repeat(S,-1,2)", false},
                        Case{"Repeat(S,1)", false}, Case{"Repeat(S,1,2,3)", false}, Case{"Repeat(S,a,2)", false},
                        Case{"Rep(S,1,4)", false}, Case{"Repeat(S,1,4", false}}) {
    EXPECT_EQ(is_repeat_sheet_name_text(c.text), c.repeat) << c.text;
  }
}

TEST(TemplateRecord, KeepsAStoredIdentifierAndReadsThePlainFileName) {
  const RawFields stored = fields_of({{"RECORD", "39"}, {"UniqueID", "ABCDEFGH"}, {"%UTF8%FileName", "a.dot"}});
  auto record = parse_template_record(stored);
  ASSERT_TRUE(record.has_value());
  // The value is stored only under the prefixed key, so the plain file name reads as empty.
  // Writing must still give back that key and the UniqueID.
  EXPECT_EQ(record->file_name.value, "");
  EXPECT_EQ(record->color, 16711680u);
  EXPECT_TRUE(write_template_record(*record).same_fields(stored));

  std::uint64_t state = 0;
  auto authored = author_template_record(state);
  ASSERT_TRUE(authored.has_value());
  // Authoring a template has to move the state by exactly one step, although the written template
  // shows no identifier. Records authored after it from the same state depend on that.
  std::uint64_t one_step = 0;
  core::split_mix_next(one_step);
  EXPECT_EQ(state, one_step);
  EXPECT_EQ(dump(write_template_record(*authored)),
            "RECORD=39|OwnerIndex=-1|IsNotAccesible=T|IndexInSheet=-1|OwnerPartId=-1|FileName=*.dot");
}

}  // namespace
}  // namespace norvex::sch
