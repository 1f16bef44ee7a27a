/*
 * Checks how field text is read, written back, refused and ordered, using small records given as
 * bar-separated text. Most writer tests compare the whole record as text, which also pins down the
 * place and spelling of each key. Several tests run a chain of calls on one output record, so
 * later expectations depend on what the earlier calls left behind. Writers for text kinds, font
 * ids and multiline text are covered as well.
 */
#include "sch/kind_fields/field_access.hpp"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/kind_fields/multiline_text.hpp"
#include "sch/kind_fields/text_kind_fields.hpp"

namespace norvex::sch {
namespace {

using testing::failure_of;
using testing::record;
using testing::text_of;

TEST(FieldReaders, TextPrefersTheTwinAndRestoresPipes) {
  // The literal is split before the B because a hex escape takes in every hex digit that follows,
  // and B is one.
  const TrackedText pipe = read_text_field(record("|Name=A\xC2\xA6" "B"), "Name");
  EXPECT_EQ(pipe.value, "A|B");
  EXPECT_TRUE(pipe.plain_present);
  // The key is asked for in another letter case than stored, and the twin wins over the plain "?".
  const TrackedText twin = read_text_field(record("|Name=?|%UTF8%Name=\xC3\x84"), "NAME");
  EXPECT_EQ(twin.value, "\xC3\x84");
  EXPECT_EQ(twin.value_as_read, "\xC3\x84");
  EXPECT_TRUE(twin.present && twin.utf8_present && twin.plain_present);
  const TrackedText absent = read_text_field(record("|X=1"), "Name", "dflt");
  EXPECT_EQ(absent.value, "dflt");
  EXPECT_FALSE(absent.present);
}

TEST(FieldReaders, NumbersColoursAndFlagsReadLeniently) {
  const RawFields f = record("|A=T|B=t|C=True|U=4294967296|V=-1|W= 7 |Col=4294967296|D=90.5");
  EXPECT_TRUE(read_bool_field(f, "A").value);
  // Plain flags accept exactly "T"; the looser spellings belong to parse_loose_flag.
  EXPECT_FALSE(read_bool_field(f, "B").value);
  EXPECT_FALSE(read_bool_field(f, "C").value);
  EXPECT_TRUE(read_bool_field(f, "Missing", true).value);
  // 4294967296 is one past the largest 32-bit value, so it reads as 0 and does not wrap; the
  // spaces around 7 are trimmed.
  EXPECT_EQ(read_u32_field(f, "U").value, 0);
  EXPECT_EQ(read_u32_field(f, "V").value, 0);
  EXPECT_EQ(read_u32_field(f, "W").value, 7);
  EXPECT_EQ(read_i64_field(f, "V").value, -1);
  // A stored colour out of range gives 0 while an absent one gives nothing, so a caller can tell
  // the two apart.
  EXPECT_EQ(read_color_field(f, "Col"), 0u);
  EXPECT_EQ(read_color_field(f, "Missing"), std::nullopt);
  EXPECT_EQ(read_decimal_field(f, "D").value, 90.5);
  EXPECT_EQ(read_decimal_field(f, "D").text_as_read, "90.5");
}

TEST(FieldReaders, DetectsUpperCaseRecords) {
  struct Case {
    const char* fields;
    bool any_key_counts;
    bool upper;
  };
  // "XY" is too short to count. "xY.Z" passes the quick look at its second letter and is ruled out
  // by its first. "OWNERINDEX" has no dot, so it decides only because any key counts there.
  const Case cases[] = {
      {"|RECORD=5|X10=1", true, true},       {"|RECORD=5|X10=1", false, false},
      {"|RECORD=5|LOCATION.X=1", false, true}, {"|RECORD=5|LOCATION.X=1", true, true},
      {"|RECORD=5|Color=1|XY=1", true, false}, {"|RECORD=5", true, false},
      {"|RECORD=5|xY.Z=1", false, false},      {"|RECORD=5|Location.X=1|OWNERINDEX=2", true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_upper_case_keys(record(c.fields), c.any_key_counts), c.upper) << c.fields;
}

TEST(FieldWriters, TextAndFlagWritersTouchOnlyWhatChanged) {
  RawFields out = record("|RECORD=4|Text=a|%UTF8%Text=b|IsSolid=t");
  TrackedText text = read_text_field(out, "Text");
  text.value.clear();
  write_text_field(out, "Text", text, false);
  // Only the plain key goes; the twin stays because this writer never touches it.
  EXPECT_EQ(text_of(out), "|RECORD=4|%UTF8%Text=b|IsSolid=t");

  TrackedText added = TrackedText::from_text("");
  added.value = "new";
  write_text_field(out, "Name", added, false);
  EXPECT_EQ(out.fields().back().key, "Name");

  // The stored "t" reads as false, so nothing has changed and its spelling survives.
  const TrackedBool solid = read_bool_field(out, "IsSolid");
  write_bool_field(out, "IsSolid", solid, false);
  EXPECT_EQ(out.get("IsSolid"), "t");
  // The value went from true to false while the key is already absent, so the removal must do no
  // harm and no false text may appear.
  write_bool_field(out, "Flag", TrackedBool{false, true, true}, false);
  EXPECT_FALSE(out.contains("Flag"));
}

TEST(FieldWriters, ChangedColoursAndIntegersMoveToTheEnd) {
  const RawFields stored = record("|RECORD=14|Color=255|LineWidth=1|Transparent=T");
  // The context points at the stored record, which must stay unedited while its copy is written:
  // the writers compare with it, not with the output.
  WriteContext ctx{true, false, &stored};
  RawFields out = stored;
  write_changed_integer_field(ctx, out, "Color", "COLOR", 128);
  write_changed_integer_field(ctx, out, "LineWidth", "LINEWIDTH", 1);
  write_changed_bool_field(ctx, out, "Transparent", "TRANSPARENT", false);
  // Color was second and is now last, LineWidth matched its stored value and kept its place, and
  // the cleared flag is gone.
  EXPECT_EQ(text_of(out), "|RECORD=14|LineWidth=1|Color=128");

  ctx.upper_case_keys = true;
  out = stored;
  write_changed_bool_field(ctx, out, "IsSolid", "ISSOLID", true);
  write_changed_integer_field(ctx, out, "LineWidth", "LINEWIDTH", 0);
  // Only the added key takes the upper-case spelling; untouched keys keep theirs. Setting
  // LineWidth to 0 removes it.
  EXPECT_EQ(text_of(out), "|RECORD=14|Color=255|Transparent=T|ISSOLID=T");
}

// A stored field is set only when its text is not already the value's exact text: a value that
// reads the same from other text (padding, leading zeros, another letter case) is written again.
TEST(FieldWriters, IntegersAndStyledTextsReplaceOnlyDifferingTexts) {
  struct Case {
    const char* stored;
    bool loaded;
    bool forced;
    std::int64_t value;
    const char* written;
  };
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 alone does
  // not fit the signed type. A loaded record without the key gains it only when forced, while a
  // new record gets it even for 0.
  for (const Case& c : std::initializer_list<Case>{
           {"|K=5|Z=1", true, false, 5, "|K=5|Z=1"},
           {"|K= 5|Z=1", true, false, 5, "|K=5|Z=1"},
           {"|k=05|Z=1", true, false, 5, "|k=5|Z=1"},
           {"|K=-7", true, false, -9223372036854775807 - 1, "|K=-9223372036854775808"},
           {"|Z=1", true, false, 5, "|Z=1"},
           {"|Z=1", true, true, 5, "|Z=1|K_UP=5"},
           {"|Z=1", false, false, 0, "|Z=1|K_UP=0"},
       }) {
    RawFields out = record(c.stored);
    // The upper-case style is on in each case, yet K_UP shows up only where the key is appended; a
    // stored "k" keeps its spelling.
    set_integer_field(c.loaded, true, out, "K", "K_UP", c.value, c.forced);
    EXPECT_EQ(text_of(out), c.written) << c.stored << " " << c.value;
  }
  for (const auto& [stored, written] : std::initializer_list<std::pair<const char*, const char*>>{
           {"|Flag=T|Z=1", "|Flag=T|Z=1"}, {"|FLAG=t|Z=1", "|FLAG=T|Z=1"}, {"|Z=1", "|Z=1|FLAG=T"}}) {
    RawFields out = record(stored);
    set_styled_field(true, out, "Flag", "FLAG", "T");
    EXPECT_EQ(text_of(out), written) << stored;
  }
}

TEST(FieldWriters, RangeChecksGiveExactReasons) {
  RawFields out;
  // Each refused value lies one step outside its range: 4294967296, 32768 and -1.
  EXPECT_EQ(failure_of(write_u32_field(out, "TextColor", TrackedInteger{4294967296, 0, false}, false)),
            "TextColor: 4294967296");
  EXPECT_EQ(failure_of(write_i16_field(out, "Size", 32768, 0, false)), "Size: 32768");
  EXPECT_EQ(failure_of(check_value_through("SheetStyle", 3, -1)), "SheetStyle: expected a value from 0 through 3");
  EXPECT_EQ(check_value_through("SheetStyle", 17, 17).value(), 17);
  // Zero is written as text here, whereas write_changed_integer_field would remove the key.
  ASSERT_TRUE(write_i16_field(out, "Size", 0, 5, false));
  EXPECT_EQ(out.get("Size"), "0");
  EXPECT_EQ(invalid_geometry_value("K", "r").structured(),
            R"(InvalidValue { operation: "parse-geometry-record", field: "K", reason: "r" })");
}

TEST(FieldOrder, AuthoredRecordsFollowTheKindsKeyOrder) {
  const RawFields fields = record("|Extra=1|Color=5|UniqueID=AB|%UTF8%UniqueID=CD|Y1=2|X1=1|LocationCount=1|RECORD=6|OwnerIndex=3");
  // OwnerIndex stands last in this list but is also a common key, so it is taken earlier and stays
  // behind RECORD. The twin follows UniqueID, and Extra, which no list names, ends up last.
  constexpr std::array<std::string_view, 4> keys = {"Color", kVerticesEntry, "UniqueID", "OwnerIndex"};
  EXPECT_EQ(text_of(order_record_fields(false, fields, keys)),
            "|RECORD=6|OwnerIndex=3|Color=5|Y1=2|X1=1|LocationCount=1|UniqueID=AB|%UTF8%UniqueID=CD|Extra=1");
  // With the stored order kept, the key list has no effect.
  EXPECT_EQ(text_of(order_record_fields(true, fields, keys)), text_of(fields));
}

TEST(TextKindWriters, DropTwinsAndKeepStoredFalseSpellingsAsSpecified) {
  RawFields out = record("|RECORD=4|Text=old|%UTF8%Text=old|IsMirrored=F|Shown=F");
  TrackedText text = read_text_field(out, "Text");
  // The text is unedited, so both keys stay; after the edit below, the twin is dropped and the
  // plain key keeps its place.
  write_text_field_dropping_twin(true, false, out, "Text", "TEXT", text, true, true);
  EXPECT_EQ(text_of(out), "|RECORD=4|Text=old|%UTF8%Text=old|IsMirrored=F|Shown=F");
  text.value = "new";
  write_text_field_dropping_twin(true, false, out, "Text", "TEXT", text, true, true);
  EXPECT_EQ(text_of(out), "|RECORD=4|Text=new|IsMirrored=F|Shown=F");

  // False has two outcomes: with the last argument false the stored "F" is removed, and with it
  // true "F" is written although the key was absent.
  write_bool_field_keep_f(false, out, "IsMirrored", "ISMIRRORED", false, false);
  EXPECT_FALSE(out.contains("IsMirrored"));
  write_bool_field_keep_f(true, out, "Hidden", "HIDDEN", false, true);
  EXPECT_EQ(out.get("HIDDEN"), "F");
  write_negated_bool_field(false, out, "Shown", "SHOWN", true, true);
  EXPECT_FALSE(out.contains("Shown"));
  write_bool_tf_field(false, true, out, "Flag", "FLAG", TrackedBool{false, false, false}, true);
  EXPECT_EQ(out.get("FLAG"), "F");
}

TEST(TextKindWriters, FontIdsReadWithTheirLowSixteenBits) {
  struct Case {
    const char* fields;
    std::int64_t id;
  };
  // 70000 less 65536 is 4464, and 65535 has all sixteen bits set, which is -1. 3000000000 exceeds
  // the signed 32-bit range, so it gives the default and not its low bits.
  const Case cases[] = {{"|FontID=70000", 4464}, {"|FontID=65535", -1}, {"|FontID=3000000000", 1}, {"|FontID=x", 1}, {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(read_tracked_font_id(record(c.fields), 1).value, c.id) << c.fields;
  TrackedInteger id = tracked_integer(1);
  EXPECT_EQ(failure_of(set_tracked_font_id(id, 32768)), "FontID: 32768");
  // A refused id leaves the earlier value in place.
  EXPECT_EQ(id.value, 1);
  ASSERT_TRUE(set_tracked_font_id(id, -32768));
  EXPECT_EQ(id.value, -32768);
}

TEST(MultilineText, EscapesAndRestoresBreaksPipesAndTildes) {
  // A carriage return with a line feed makes one break, as does a lone carriage return; a pipe
  // becomes "~2" and a tilde is doubled.
  EXPECT_EQ(encode_multiline_text("a\r\nb|c~\rd"), "a~1b~2c~~~1d");
  // The doubled tilde gives one tilde, while the unknown "~x" and the tilde at the end stay as
  // they are.
  EXPECT_EQ(decode_multiline_text("a~1b~2c~~~xd~"), "a\nb|c~~xd~");
  // Here the closing "~x~" leaves a single tilde, unlike the decoder above, and the character
  // beyond 16 bits comes out as a surrogate pair.
  EXPECT_EQ(decode_multiline_text_utf16("a\r~1\xC3\xA4~2\xF0\x9F\x98\x80~x~"),
            (std::u16string{u'a', u'\r', u'\n', 0xE4, u'|', 0xD83D, 0xDE00, u'~'}));
}

TEST(FieldAccess, SixteenBitFieldsKeepTheLowBitsOfA32BitValue) {
  EXPECT_EQ(read_i16_field(RawFields::from_pairs({{"n", "70000"}}), "N", 9).value, 4464);
  EXPECT_EQ(read_i16_field(RawFields::from_pairs({{"N", "-1"}}), "N", 9).value, -1);
  // The low 16 bits of 4294967296 are 0, so the expected 9 shows that the 32-bit range is checked
  // before the cut.
  EXPECT_EQ(read_i16_field(RawFields::from_pairs({{"N", "4294967296"}}), "N", 9).value, 9);
  EXPECT_EQ(read_i16_field(RawFields(), "N", 9).value, 9);
}

TEST(FieldAccess, LooseFlags) {
  // Each text is paired with the opposite default, so a pass cannot come from the default; " t"
  // shows that spaces are not trimmed.
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_TRUE(parse_loose_flag(yes, false)) << yes;
  for (std::string_view no : {"0", "F", "yes", "tr", " t"}) EXPECT_FALSE(parse_loose_flag(no, true)) << no;
  EXPECT_TRUE(parse_loose_flag(std::nullopt, true));
}

}  // namespace
}  // namespace norvex::sch
