/*
 * Exercises the strict parser together with the compact writer, so that a loss on either side
 * shows as a changed text. Refused inputs are matched by their exact reason, so rewording a
 * message breaks these tests. The number tests fix which form a written number takes and when a
 * conversion yields nothing. The last test follows a string's buffer as it is moved out of a tree.
 */
#include "core/json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::core {
namespace {

TEST(JsonStrict, ReadsAndWritesBackCompactTextUnchanged) {
  // The two long integers are the largest unsigned and the smallest signed 64-bit values; passing
  // the first through a double would round it up.
  for (const std::string text : {
           R"({"b":1,"a":[true,false,null],"s":"x\"y\\z\n","n":-12.5,"big":18446744073709551615,"neg":-9223372036854775808})",
           R"([])", R"({})", R"("\u00e9\ud83d\ude00")", "0", "[1e+16,0.00001,-0.0]",
       }) {
    auto value = parse_json_strict(text);
    ASSERT_TRUE(value.has_value()) << text << ": " << value.error().message();
    if (text.find("\\u") == std::string::npos) {
      EXPECT_EQ(write_json_compact(*value), text);
    }
  }
  auto v = parse_json_strict(R"({"b":1,"a":2})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->as_object().front().first, "b");  // insertion order kept
  EXPECT_EQ(parse_json_strict(R"("\u00e9")")->as_string(), "\xC3\xA9");
}

TEST(JsonStrict, RefusesEverythingOutsideStrictJson) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // Near neighbours tell the reasons apart: "tru" stops too early while "nul1" has a wrong byte.
  // The bytes ED A0 80 would encode a surrogate, which UTF-8 does not allow.
  for (const Case& c : std::vector<Case>{
           {"\xEF\xBB\xBF{}", "UTF-8 BOM is forbidden"},
           {"{} {}", "trailing characters"},
           {"", "EOF while parsing a value"},
           {"[1,]", "trailing comma"},
           {"{\"a\":1,}", "trailing comma"},
           {"NaN", "expected value"},
           {"1e999", "number out of range"},
           {"01", "invalid number"},
           {"tru", "EOF while parsing a value"},
           {"nul1", "expected ident"},
           {"\"\xFF\"", "invalid unicode code point"},
           {"\"\xED\xA0\x80\"", "invalid unicode code point"},
           {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string"},
           {"\"\\ud800\"", "unexpected end of hex escape"},
           {"// c\n{}", "expected value"},
           {std::string(200, '[') + std::string(200, ']'), "recursion limit exceeded"},
       }) {
    auto value = parse_json_strict(c.text);
    ASSERT_FALSE(value.has_value()) << c.text;
    EXPECT_EQ(value.error().reason, c.reason) << c.text;
  }
  EXPECT_EQ(parse_json_strict("{\n  \"a\": x}").error().message(), "expected value at line 2 column 8");
}

TEST(JsonNumbers, KeepTheFormTheyWereWrittenIn) {
  EXPECT_EQ(parse_json_strict("-0")->as_number().kind(), JsonNumber::Kind::Float);
  EXPECT_EQ(parse_json_strict("1.0")->as_number().kind(), JsonNumber::Kind::Float);
  // One above the unsigned maximum, and below it one beyond the signed minimum: both become
  // doubles instead of failing.
  EXPECT_EQ(parse_json_strict("18446744073709551616")->as_number().kind(), JsonNumber::Kind::Float);
  EXPECT_EQ(parse_json_strict("-9223372036854775809")->as_number().kind(), JsonNumber::Kind::Float);
  // A number too small for a double becomes zero, whereas 1e999 is refused.
  EXPECT_EQ(parse_json_strict("1e-400")->as_double(), 0.0);
  EXPECT_EQ(write_json_compact(*parse_json_strict("-12.5e+3")), "-12500.0");
}

TEST(JsonNumbers, ConvertOnlyWhenExact) {
  EXPECT_EQ(parse_json_strict("18446744073709551615")->as_u64(), 18446744073709551615ull);
  // -1 has no unsigned form and 1.5 would lose its fraction, so both give nullopt.
  EXPECT_EQ(parse_json_strict("-1")->as_u64(), std::nullopt);
  EXPECT_EQ(parse_json_strict("1.5")->as_i64(), std::nullopt);
  EXPECT_EQ(parse_json_strict("1.5")->as_double(), 1.5);
}

TEST(JsonValues, TakingATextLeavesTheValueAnEmptyStringAndTheRestOfTheObjectAsItWas) {
  // Long enough to live on the heap, so that a copy could not pass for the move.
  const std::string long_text(64, 'x');
  JsonValue object = JsonValue::object();
  object.as_object().emplace_back("a", JsonValue::string(long_text));
  object.as_object().emplace_back("b", JsonValue::string("kept"));
  const char* buffer = object.as_object()[0].second.as_string().data();
  std::string taken = object.as_object()[0].second.take_string();
  EXPECT_EQ(taken, long_text);
  EXPECT_EQ(taken.data(), buffer);
  EXPECT_TRUE(object.as_object()[0].second.is_string());
  EXPECT_EQ(object.as_object()[0].second.as_string(), "");
  EXPECT_EQ(write_json_compact(object), R"({"a":"","b":"kept"})");
}

}  // namespace
}  // namespace norvex::core
