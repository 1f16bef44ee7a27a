/*
 * Pins down the record readers and writers with small literal records, mostly as tables of input
 * and expected result. The cases concentrate on the borders: duplicate and blank keys, text after
 * a NUL, numbers that are absent as opposed to refused, and Unicode companion values. Literals
 * holding a NUL carry the `s` suffix, because a plain C string would end there.
 */
#include "pcb/board/board_records.hpp"

#include <gtest/gtest.h>

namespace norvex::pcb {
namespace {

using namespace std::string_literals;

// The repeated width keeps one entry with the later value, while "x" has no '=' and "  =blank" has
// no key, so four fields remain. Z lies behind the NUL and is not indexed. The literal is split
// after \xDF and \xA6 because the following 'e' or 'b' would otherwise be read as another hex
// digit.
TEST(RecordAccess, RulePropertiesAreIndexedByTrimmedUpperCasedKeys) {
  const RecordPropertyMap map =
      index_record_properties("|net width = 10|NET WIDTH=12|x|  =blank|%UTF8%Name=\xC3\xA9|Stra\xDF" "e=1|P=a\xA6" "b\0|Z=9"s);
  ASSERT_EQ(map.fields.size(), 4u);
  EXPECT_EQ(map.fields[0], (std::pair<std::string, std::string>{"NET WIDTH", "12"}));
  EXPECT_EQ(map.get("%UTF8%NAME"), "\xC3\xA9");
  EXPECT_EQ(map.get("STRASSE"), "1");
  EXPECT_EQ(map.get("P"), "a|b");
  EXPECT_FALSE(map.get("Z"));
}

TEST(RecordAccess, RuleNumbers) {
  struct Case {
    std::string in;
    std::optional<double> value;
    const char* error;
  };
  // A null `error` means the call must succeed, possibly with no number: "12mil" is merely
  // unreadable, whereas "1e999" is refused. The em space after 2.5 is trimmed away, but the micro
  // sign belongs to the token and fails.
  for (const Case& c : std::initializer_list<Case>{
           {"  ", std::nullopt, nullptr},
           {"1_000", 1000.0, nullptr},
           {" 2.5\u2003", 2.5, nullptr},
           {"12mil", std::nullopt, nullptr},
           {"_5", std::nullopt, nullptr},
           {"1__0", std::nullopt, nullptr},
           {"1e999", std::nullopt, "invalid value: rule numeric token must be finite [stream=Rules6/Data]"},
           {"inf", std::nullopt, "invalid value: rule numeric token must be finite [stream=Rules6/Data]"},
           {"NaN", std::nullopt, "invalid value: rule numeric token must be finite [stream=Rules6/Data]"},
           {"5\u00B5m", std::nullopt, "invalid value: non-ASCII rule numeric syntax is unsupported [stream=Rules6/Data]"},
       }) {
    const auto result = parse_rule_number(c.in);
    if (c.error) {
      ASSERT_FALSE(result) << c.in;
      EXPECT_EQ(result.error().message(), c.error);
    } else {
      ASSERT_TRUE(result) << c.in;
      EXPECT_EQ(*result, c.value) << c.in;
    }
  }
}

TEST(RecordAccess, Flags) {
  struct Case {
    const char* in;
    std::optional<bool> out;
  };
  // A lone "Y" is not accepted although "t" is, so the short forms are not symmetrical.
  for (const Case& c : std::initializer_list<Case>{
           {" yes ", true}, {"t", true}, {"1", true}, {"false", false}, {"No", false}, {"Y", {}}, {"2", {}}, {"", {}}}) {
    EXPECT_EQ(parse_flag_text(c.in), c.out) << c.in;
  }
}

TEST(RecordAccess, ClassesAndTheirMembers) {
  struct Case {
    const char* text;
    ClassKind kind;
  };
  for (const Case& c : std::initializer_list<Case>{{"|KIND=6", 6},
                                                   {"|KIND=5", 0},
                                                   {"|KIND=8", 0},
                                                   {"|KIND=0", 0},
                                                   {"|KIND=$7", 7},
                                                   {"|kind= 3 ", 3},
                                                   {"|NAME=x", 0}}) {
    EXPECT_EQ(class_kind(c.text), c.kind) << c.text;
  }
  EXPECT_EQ(class_members("|M0=A|M1=B|M3=D"), (std::vector<std::string>{"A", "B"}));
  // The companion value 937 is U+03A9 and replaces the "?" of m0; the later M0=C loses because the
  // first value of a key counts.
  EXPECT_EQ(class_members("|UNICODE=EXISTS|m0=?|M1=B|M0=C|UNICODE__M0=937|UNICODE=EXISTS"),
            (std::vector<std::string>{"\u03A9", "B"}));
  EXPECT_TRUE(class_members("|M1=B").empty());
}

TEST(RecordAccess, DecodedLookups) {
  // 65,20013 spells "A" followed by U+4E2D, and AFTER is out of reach behind the NUL.
  const std::string record = "|NAME=A?|UNICODE__NAME=65,20013|UNICODE=EXISTS|Stra\xDF" "e=x\0|AFTER=1"s;
  EXPECT_EQ(read_property_text(record, "name"), "A\u4E2D");
  EXPECT_EQ(read_property_text(record, "STRASSE"), "x");
  EXPECT_EQ(read_property_text(record, "AFTER"), "");
  EXPECT_EQ(record_name_property("| name =n|NAME=m"), "n");
  EXPECT_EQ(record_name_property("|NAMES=n"), "");
  EXPECT_EQ(rotation_property("|X=1|rotation= 90 "), 90.0);
  EXPECT_FALSE(rotation_property("|ROTATION=abc"));
  EXPECT_EQ(find_property_integer("|Count= 0x10 ", "COUNT"), 16);
}

TEST(RecordAccess, FramedBlocksByteListsAndFieldUpdates) {
  std::string out = "x";
  ASSERT_TRUE(write_u32_framed_block(out, "abc", "block"));
  // An empty block still writes its length, four zero bytes.
  ASSERT_TRUE(write_u32_framed_block(out, "", "block"));
  EXPECT_EQ(out, "x\x03\x00\x00\x00" "abc\x00\x00\x00\x00"s);
  EXPECT_EQ(format_byte_list("\x00\x07\xC8"s), "0,7,200");
  EXPECT_EQ(format_byte_list(""), "");

  core::RecordFields fields;
  fields.set("A", "1");
  fields.set("B", "2");
  // Setting an existing key replaces its value in place, so A stays ahead of B.
  fields.set("A", "3");
  EXPECT_EQ(fields.fields, (core::FieldList{{"A", "3"}, {"B", "2"}}));
  EXPECT_EQ(fields.get("B"), "2");
}

}  // namespace
}  // namespace norvex::pcb
