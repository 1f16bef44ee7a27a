/*
 * Checks the number parser, the text forms of values, the conversion to general JSON values and a
 * few text helpers, mostly by tables of input and expected text. Number rows go straight to
 * parse_number_text, with the outcome folded into one string so that a value's kind, its digits
 * and an error message can be compared alike. The display and conversion tests start from JSON
 * text and so depend on the lenient reader too. Rows cluster at the edges where the result changes
 * form.
 */
#include "multiboard/mbsdoc/json/lenient_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "multiboard/mbsdoc/json/display_text.hpp"
#include "multiboard/mbsdoc/json/general_value.hpp"
#include "multiboard/mbsdoc/json/lenient_reader.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

// "Int64 n", "Big digits", "Float x" (x as its scalar text) or the message.
std::string number_of(std::string_view text) {
  // The prefix carries the kind, because the digits alone would not: the double 1.0 and the
  // integer 1 both have the text 1.
  auto value = parse_number_text(text);
  if (!value) return value.error().message();
  if (value->kind() == LenientJsonValue::Kind::Float) return "Float " + scalar_double_text(value->as_float());
  const LenientInteger& integer = value->as_integer();
  return integer.is_big() ? "Big " + integer.big() : "Int64 " + std::to_string(integer.int64());
}

// A leading zero means octal when no sign comes before it: 017 is 1 * 8 + 7 = 15, but -017 starts
// with '-' and is decimal -17. 08 and 01.5 fail since 8 and '.' are no octal digits, while 0.5 and
// 0e3 are decimal.
TEST(LenientNumber, IntegersInThreeRadixesAndDoubles) {
  const std::string digits381 = std::string(381, '9');
  const std::string digits380 = std::string(380, '9');
  struct Case {
    std::string text;
    std::string expected;
  };
  // Sixteen F digits are 2^64 - 1, whose bits read as a signed 64-bit integer are -1. One more
  // hexadecimal digit gives 2^64 and is too large, yet a far longer text is reported as not valid.
  // Leading zeros do not make a decimal integer big: the row with 19 of them after '-' still gives
  // Int64 -1.
  for (const Case& c : std::initializer_list<Case>{
           {"0", "Int64 0"},
           {"00", "Int64 0"},
           {"017", "Int64 15"},
           {"-017", "Int64 -17"},
           {"0x1F", "Int64 31"},
           {"0X1f", "Int64 31"},
           {"0x" + std::string(16, 'F'), "Int64 -1"},
           {"0x", "Input string '0x' is not a valid number."},
           {"0x1" + std::string(16, '0'), "Input string '0x1" + std::string(16, '0') + "' is too large."},
           {"0x1" + std::string(32, '0'), "Input string '0x1" + std::string(32, '0') + "' is not a valid number."},
           {"08", "Input string '08' is not a valid number."},
           {"01.5", "Input string '01.5' is not a valid number."},
           {"9223372036854775807", "Int64 9223372036854775807"},
           {"9223372036854775808", "Big 9223372036854775808"},
           {"-9223372036854775808", "Int64 -9223372036854775808"},
           {"-9223372036854775809", "Big -9223372036854775809"},
           {"-" + std::string(19, '0') + "1", "Int64 -1"},
           {std::string(19, '0') + "1", "Int64 1"},  // octal
           {"-0", "Int64 0"},
           {digits380, "Big " + digits380},
           {digits381, "JSON integer " + digits381 + " is too large to parse."},
           {"1.0", "Float 1"},
           {".5", "Float 0.5"},
           {"5.", "Float 5"},
           {"-.5", "Float -0.5"},
           {"0.5", "Float 0.5"},
           {"0e3", "Float 0"},
           {"1e400", "Float Infinity"},
           {"-1e400", "Float -Infinity"},
           {"1e-400", "Float 0"},
           {"1e", "Input string '1e' is not a valid number."},
           {"1e+", "Input string '1e+' is not a valid number."},
           {"-", "Input string '-' is not a valid number."},
           {"1.2.3", "Input string '1.2.3' is not a valid number."},
           {"1-2", "Input string '1-2' is not a valid number."},
           {"1x", "Input string '1x' is not a valid number."},
       }) {
    EXPECT_EQ(number_of(c.text), c.expected) << c.text;
  }
}

// The pairs 0.00012 and 1e-5, and 1e16 and 1e17, stand on either side of the two changes between
// positional and exponent form. Negative zero keeps its sign.
TEST(LenientNumber, ScalarTextOfEachVariant) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0.1, "0.1"},
           {1e-5, "1E-05"},
           {1.5e-7, "1.5E-07"},
           {0.00012, "0.00012"},
           {123456.789, "123456.789"},
           {-2.5, "-2.5"},
           {-0.0, "-0"},
           {0.0, "0"},
           {1.5, "1.5"},
           {100, "100"},
           {3, "3"},
           {1e16, "10000000000000000"},
           {1e17, "1E+17"},
           {1e100, "1E+100"},
           {NAN, "NaN"},
           {-INFINITY, "-Infinity"},
       }) {
    EXPECT_EQ(std::get<std::string>(scalar_display_text(LenientJsonValue{c.value})), c.text) << c.value;
  }
  EXPECT_EQ(std::get<std::string>(scalar_display_text(LenientJsonValue{true})), "True");
  EXPECT_EQ(std::get<std::string>(scalar_display_text(LenientJsonValue{LenientInteger{std::int64_t{-12}}})), "-12");
  // An integer held as digits gives those digits back, even where the number would fit in 64 bits.
  EXPECT_EQ(std::get<std::string>(scalar_display_text(LenientJsonValue{LenientInteger{std::string("-123")}})),
            "-123");
  EXPECT_TRUE(std::holds_alternative<ScalarNullValue>(scalar_display_text(LenientJsonValue{LenientNull{}})));
  for (const LenientJsonValue& value : {LenientJsonValue{LenientUndefined{}}, LenientJsonValue{LenientJsonValue::Array{}},
                                        LenientJsonValue{LenientJsonObject{}}, LenientJsonValue{LenientJsonConstructor{}}}) {
    EXPECT_TRUE(std::holds_alternative<ScalarNotScalar>(scalar_display_text(value)));
  }
}

// This form differs from the scalar one: 2.0 keeps its fraction, 1e16 already has an exponent, and
// null is None. Text is put in single quotes, or in double ones when it holds a single quote and
// no double quote; with both, the single quote is escaped.
TEST(LenientNumber, DisplayTextOfValues) {
  struct Case {
    const char* json;
    const char* text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"2.0", "2.0"},
           {"1e16", "1e+16"},
           {"0.00001", "1e-05"},
           {"0.0001", "0.0001"},
           {"1000000000000000.0", "1000000000000000.0"},
           {"-0.0", "-0.0"},
           {"-2.5e100", "-2.5e+100"},
           {"NaN", "nan"},
           {"[1, 'x', null]", "[1, 'x', None]"},
           {"{'v': []}", "{'v': []}"},
           {"new Date(1)", "JsonConstructor(name='Date', arguments=(1))"},
           {"[true, undefined]", "[True, undefined]"},
           {"\"it's\"", "\"it's\""},
           {"'say \"hi\"'", "'say \"hi\"'"},
           {"'both \\' \"'", "'both \\' \"'"},
           {"'a\\nb\\tc\\\\'", "'a\\nb\\tc\\\\'"},
           {"'\\u0085\\u001b\\u007f\\u00e9'", "'\\x85\\x1b\\x7f\xC3\xA9'"},
           {"123456789012345678901234567890", "123456789012345678901234567890"},
       }) {
    auto parsed = parse_lenient_json(c.json);
    // The outer test is for a read without error, the inner one for a text that held a value at
    // all.
    ASSERT_TRUE(parsed.has_value() && parsed->has_value()) << c.json;
    EXPECT_EQ(value_display_text(**parsed), c.text) << c.json;
  }
}

// The reader keeps both root members named a, so the merge to a = 2 in the first place is the
// conversion's work. NaN, undefined and a constructor have no JSON form and become null, as does
// the integer of 380 digits, which exceeds the range of a double. The one of 23 digits becomes the
// nearest double.
TEST(LenientNumber, ConversionToGeneralValues) {
  auto parsed = parse_lenient_json("{a: 1, b: -1, a: 2, c: [NaN, undefined, new D(), 'x', true, 1.5], d: " +
                                   std::string(380, '9') + ", e: 12345678901234567890123}");
  ASSERT_TRUE(parsed.has_value() && parsed->has_value());
  const core::JsonValue general = core::JsonValue::object(to_general_json_object((*parsed)->as_object()));
  EXPECT_EQ(core::write_json_compact(general),
            "{\"a\":2,\"b\":-1,\"c\":[null,null,null,\"x\",true,1.5],\"d\":null,\"e\":1.2345678901234568e+22}");
  EXPECT_EQ(general.find("a")->as_number().kind(), core::JsonNumber::Kind::Unsigned);
  EXPECT_EQ(general.find("b")->as_number().kind(), core::JsonNumber::Kind::Signed);
}

// The first input is wrapped in U+00A0 and U+3000. Views with an explicit length are needed where
// the input holds NUL, which would otherwise end the literal; NUL is trimmed when the flag is
// true.
TEST(TextUtilities, TrimsParsesAndEscapes) {
  EXPECT_EQ(trim_whitespace_and("\xC2\xA0 x y\xE3\x80\x80", false), "x y");
  EXPECT_EQ(trim_whitespace_and(std::string_view("\0 x\0", 4), true), "x");
  EXPECT_EQ(trim_whitespace_and(std::string_view("\0x", 2), false), std::string_view("\0x", 2));
  struct Case {
    std::string text;
    std::optional<std::int32_t> value;
  };
  // Trailing NULs are dropped, but not with a space after them, and U+00A0 is not trimmed here.
  // The rows around 2^31 show that overflow gives no value.
  for (const Case& c : std::initializer_list<Case>{
           {" 42 ", 42},
           {"+7", 7},
           {"-2147483648", -2147483648},
           {"2147483648", std::nullopt},
           {std::string("12\0\0", 4), 12},
           {"", std::nullopt},
           {"-", std::nullopt},
           {"1 2", std::nullopt},
           {"0x10", std::nullopt},
           {"+-1", std::nullopt},
           {std::string("12\0 ", 4), std::nullopt},
           {"\xC2\xA0" "5", std::nullopt},
       }) {
    EXPECT_EQ(parse_trimmed_i32(c.text), c.value) << c.text;
  }
  // '/' becomes ~1 and '~' becomes ~0, and the '~' of a fresh ~1 must not be escaped again.
  EXPECT_EQ(append_json_pointer_token("/modules", "a/b~c"), "/modules/a~1b~0c");
  EXPECT_EQ(append_json_pointer_token("", "x"), "/x");
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
