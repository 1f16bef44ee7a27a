/*
 * Feeds short texts to the lenient reader and checks what comes back, accepted texts as one
 * display string and refused ones as an exact message. Tables of text and expected outcome drive
 * the tests of the dialect, the failures, the text members and the repeated keys, while the depth,
 * byte order mark, large object and byte limit tests build their inputs in code. The tests share
 * no changing state and can run in any order. Many expectations pass through shape_of, so a change
 * in the display text format breaks them as surely as a change in the reader.
 */
#include "multiboard/mbsdoc/json/lenient_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "multiboard/mbsdoc/json/display_text.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

// Passed as the names of root members to keep as text; the rows also spell it UNIQUEID, since the
// comparison ignores ASCII case.
constexpr std::string_view kUniqueId[] = {"uniqueId"};

// The value as its display text, so that a whole tree compares as one string.
std::string shape_of(std::string_view text, std::span<const std::string_view> text_members = {}) {
  // The result has two layers, a failed read and a read that found no value, so the error must be
  // ruled out before the optional inside is looked at.
  auto parsed = parse_lenient_json(text, text_members);
  if (!parsed) return "error: " + parsed.error().message;
  if (!*parsed) return "no value";
  return value_display_text(**parsed);
}

// In the rows with empty slots, a comma closes a slot rather than opening one: "[,]" gives one
// undefined, not two, and "[1,,2]" gives three elements.
TEST(LenientJson, ReadsTheDialect) {
  struct Case {
    std::string text;
    const char* shape;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"{'a':1,}", "{'a': 1}"},
           {"{'a':,'b':2}", "{'a': undefined, 'b': 2}"},
           {"[1,,2]", "[1, undefined, 2]"},
           {"[,]", "[undefined]"},
           {"[]", "[]"},
           {"new Date(1, 2)", "JsonConstructor(name='Date', arguments=(1, 2))"},
           {"new Date (1)", "JsonConstructor(name='Date', arguments=(1))"},
           {"new (1)", "JsonConstructor(name='', arguments=(1))"},
           {"new F(true)", "JsonConstructor(name='F', arguments=(True))"},
           {"{o: {a: 1, a: 2, A: 3}}", "{'o': {'a': 2, 'A': 3}}"},
           {"{a: 1, a: 2}", "{'a': 1, 'a': 2}"},  // the root keeps every member
           {"{1:2, $x_: 3, \xC3\xA9t\xC3\xA9: 4}", "{'1': 2, '$x_': 3, '\xC3\xA9t\xC3\xA9': 4}"},
           {"/*/ */1", "1"},
           {"1// line", "1"},
           {"[1/*c*/]", "[1]"},
           {std::string("1\0", 2), "1"},  // NUL is white space
           {"'a\"b'", "'a\"b'"},
           {"\"\\ud83d\\ude00\"", "'\xF0\x9F\x98\x80'"},
           {"\"\\ude00\"", "'\xEF\xBF\xBD'"},
           {"\"\\ud83dx\"", "'\xEF\xBF\xBDx'"},
           {"\"\\ud83d\\u0041\"", "'\xEF\xBF\xBD" "A'"},
           {"[NaN, Infinity, -Infinity, undefined, null]", "[nan, inf, -inf, undefined, None]"},
           {"", "no value"},
           {"\xEF\xBB\xBF", "no value"},
           {" /* only */ // comments", "no value"},
       }) {
    EXPECT_EQ(shape_of(c.text), c.shape) << c.text;
  }
}

// The position is not always the offending character's own index: "]" reports 1, just past the
// bracket, while "nope" reports 0, the start of the value. In the last row x has index 6 in code
// points, though it is byte 9, because the emoji takes four bytes but counts once.
TEST(LenientJson, FailsWithFixedMessagesAndCodePointPositions) {
  struct Case {
    std::string text;
    const char* message;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"{,}", "Invalid property identifier character: ,. Position 1."},
           {"]", "JsonToken EndArray is not valid for closing JsonType None. Position 1."},
           {"[1}", "JsonToken EndObject is not valid for closing JsonType Array. Position 3."},
           {"{a:1]", "JsonToken EndArray is not valid for closing JsonType Object. Position 5."},
           {"[)", "JsonToken EndConstructor is not valid for closing JsonType Array. Position 2."},
           {"1 2", "Additional text encountered after finished reading JSON content: 2. Position 2."},
           {"newDate(1)", "Unexpected content while parsing JSON. Position 3."},
           {"nex", "Unexpected content while parsing JSON. Position 0."},
           {"n", "Unexpected end. Position 0."},
           {"nope", "Unexpected character encountered while parsing value: n. Position 0."},
           {"[true)", "Error parsing true value. Position 5."},
           {"tru", "Unexpected end. Position 0."},
           {"trux", "Error parsing true value. Position 0."},
           {"+1", "Unexpected character encountered while parsing value: +. Position 0."},
           {"{a b:1}", "Invalid character after parsing property name. Expected ':'. Position 3."},
           {"{a-b:1}", "Invalid JavaScript property identifier character: -. Position 2."},
           {"{ab", "Unexpected end while parsing unquoted property name. Position 3."},
           {"{", "Unexpected end when reading JSON. Position 1."},
           {"[1", "Unexpected end when reading JSON. Position 2."},
           {"[1 x", "After parsing a value an unexpected character was encountered: x. Position 4."},
           {"/*", "Unexpected end while parsing comment. Position 2."},
           {"1 /", "Unexpected end while parsing comment. Position 2."},
           {"/x", "Error parsing comment. Expected: *, got x. Position 0."},
           {"'abc", "Unterminated string. Expected delimiter: '. Position 4."},
           {"\"a\\", "Unterminated string. Expected delimiter: \". Position 3."},
           {"\"\\q\"", "Bad JSON escape sequence: \\q. Position 3."},
           {"\"\\u12\"", "Unexpected end while parsing Unicode escape sequence. Position 3."},
           {"\"\\u12x4\"", "Invalid Unicode escape sequence: \\u12x4. Position 3."},
           {"new F", "Unexpected end while parsing constructor. Position 5."},
           {"new F-(1)", "Unexpected character while parsing constructor: -. Position 5."},
           {"new F x", "Unexpected character while parsing constructor. Position 6."},
           {"1g", "Unexpected character encountered while parsing number: g. Position 1."},
           {"08", "Input string '08' is not a valid number. Position 2."},
           {"\xC3\xA9\xC3\xA9", "Unexpected character encountered while parsing value: \xC3\xA9. Position 0."},
           {"\xEF\xBB", "Unexpected character encountered while parsing value: \xEF\xBF\xBD. Position 0."},
           {"['\xF0\x9F\x98\x80', x]", "Unexpected character encountered while parsing value: x. Position 6."},
       }) {
    auto parsed = parse_lenient_json(c.text);
    // Must stop the test here, because reading error() from a result that holds a value is
    // undefined behaviour.
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error().message, c.message) << c.text;
    // A detail belongs to the depth failure alone, so these rows must carry none.
    EXPECT_FALSE(parsed.error().detail.has_value()) << c.text;
  }
}

TEST(LenientJson, SixtyFourContainersNestAndTheSixtyFifthIsRefused) {
  // Gives depth opening brackets followed by as many closing ones, so nested(2) is "[[]]" and the
  // nesting depth is exactly the argument.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_lenient_json(nested(64)).has_value());
  auto refused = parse_lenient_json(nested(65));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "The reader's MaxDepth of 64 has been exceeded.");
  EXPECT_EQ(refused.error().detail, "max_depth 64");
  // Objects and constructors count as well.
  EXPECT_FALSE(parse_lenient_json(std::string(32, '[') + std::string(33, '{') + "}").has_value());
}

// The spelling survives, not the number: 0x1F stays "0x1F" and 00012 keeps its zeros, while u
// beside it is still an integer. Null stays null, and a string is unchanged. The last row shows
// that a number kept as text must still be valid, since 08 fails just as it does elsewhere.
TEST(LenientJson, RootTextMembersKeepTheirText) {
  struct Case {
    std::string text;
    const char* shape;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"{UNIQUEID: 12, uniqueId: 0x1F}", "{'UNIQUEID': '12', 'uniqueId': '0x1F'}"},
           {"{uniqueId: 00012, u: 1}", "{'uniqueId': '00012', 'u': 1}"},
           {"{uniqueId: 1e5}", "{'uniqueId': '1e5'}"},
           {"{uniqueId: " + std::string(400, '7') + "}", nullptr},
           {"{uniqueId: -Infinity}", "{'uniqueId': '-Infinity'}"},
           {"{uniqueId: true}", "{'uniqueId': 'true'}"},
           {"{uniqueId: null}", "{'uniqueId': None}"},
           {"{uniqueId: 'x'}", "{'uniqueId': 'x'}"},
           {"{o: {uniqueId: 12}}", "{'o': {'uniqueId': 12}}"},  // the root only
           {"{uniqueId: 08}", "error: Input string '08' is not a valid number. Position 13."},
       }) {
    // A null shape marks the row of 400 digits, whose expected text is built at run time and so
    // cannot sit in the table as a literal.
    if (c.shape == nullptr) {
      EXPECT_EQ(shape_of(c.text, kUniqueId), "{'uniqueId': '" + std::string(400, '7') + "'}");
    } else {
      EXPECT_EQ(shape_of(c.text, kUniqueId), c.shape) << c.text;
    }
  }
}

TEST(LenientJson, ByteOrderMarksChooseTheEncodingAndPositionsCountCodePoints) {
  // Writes the FF FE mark and then each unit with its low byte first. A character beyond the Basic
  // Multilingual Plane arrives as two units, a surrogate pair, and is written as both.
  const auto utf16le = [](std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (char16_t u : text) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
    return out;
  };
  // A character beyond the Basic Multilingual Plane counts once.
  auto bad = parse_lenient_json(utf16le(u"['\U0001F600',x]"));
  // The x follows five code points, the bracket, quote, emoji, quote and comma, so its position is
  // 5; counting UTF-16 units would give 6.
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "Unexpected character encountered while parsing value: x. Position 5.");
  EXPECT_EQ(shape_of(utf16le(u"{a:'\u00e9'}")), "{'a': '\xC3\xA9'}");
  // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to win.
  // The lengths are given because the texts contain NULs, and the literal is split so that the
  // digit 1 is not taken into the hex escape before it.
  EXPECT_EQ(shape_of(std::string("\xFF\xFE\x00\x00" "1\x00\x00\x00", 8)), "1");  // UTF-32, not UTF-16 with a NUL
  EXPECT_EQ(shape_of(std::string("\x00\x00\xFE\xFF\x00\x00\x00" "2", 8)), "2");
  EXPECT_EQ(shape_of(std::string("\xFE\xFF\x00" "3", 4)), "3");
  EXPECT_EQ(shape_of("\xEF\xBB\xBF[4]"), "[4]");
}

TEST(LenientJson, ReadsAnObjectOfManyKeysAndKeepsTheLastOfARepeatedKey) {
  // The keys sit in a nested object because the root would keep both k7 members. With 20000 keys,
  // comparing each one against all earlier keys would take about 200 million comparisons.
  std::string text = "{o: {";
  for (int i = 0; i < 20000; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + ",";
  text += "k7: 'last'}}";
  auto parsed = parse_lenient_json(text);
  ASSERT_TRUE(parsed.has_value() && parsed->has_value());
  const auto& inner = (*parsed)->as_object().members.front().second.as_object();
  // The text gives 20001 members, and the second k7 adds none. It replaces the value at index 7,
  // so the order of the others is unchanged.
  ASSERT_EQ(inner.members.size(), 20000u);
  EXPECT_EQ(inner.members[7].first, "k7");
  EXPECT_EQ(inner.members[7].second.as_string(), "last");
}

// Each key a nested object gives again is listed once, in the order first met, however many
// objects repeat it; the root object keeps its keys as given and lists none.
TEST(LenientJson, ListsTheKeysANestedObjectGivesTwice) {
  struct Case {
    std::string text;
    std::vector<std::string> repeated;
  };
  // In the second row the first object repeats id, and the second repeats n and then id; id is
  // already listed, so the result is id, n. In the third row the two quote styles spell the same
  // key K, while k differs by case. The same key in two separate objects is no repeat.
  for (const Case& c : std::initializer_list<Case>{
           {"{a: 1, a: 2, b: {x: 1}}", {}},
           {"{m: [{id: 1, id: 2, n: 1}, {n: 1, id: 3, n: 2, id: 4}]}", {"id", "n"}},
           {"{o: {'K': 1, k: 2, \"K\": 3}}", {"K"}},
           {"[{a: 1}, {a: 2}]", {}},
       }) {
    // A fresh list for each row, so that keys found in one row cannot show up in the next.
    std::vector<std::string> repeated;
    auto parsed = parse_lenient_json(c.text, {}, UINT64_MAX, &repeated);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(repeated, c.repeated) << c.text;
  }
}

// What a text builds is charged as it is built: a short text that repeats a value many times is
// stopped once its values pass the limit, whatever its own size, and the error says the limit.
TEST(LenientJson, AReadStopsWhenItsValuesPassTheByteLimit) {
  std::string pins = "{pins: [";
  for (int i = 0; i < 1000; ++i) pins += "{id: 'P" + std::to_string(i) + "', name: 'GND'},";
  pins += "]}";
  // Read without a limit first, which proves the text itself sound, so the failure below can come
  // only from the limit.
  const auto whole = parse_lenient_json(pins);
  ASSERT_TRUE(whole.has_value());
  // A thousand pins of two members each build far more than their 26 kilobytes of text.
  constexpr std::uint64_t kLimit = 64 * 1024;
  const auto stopped = parse_lenient_json(pins, {}, kLimit);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_TRUE(stopped.error().over_limit);
  // 65536 is kLimit, 64 * 1024, written out in the message; changing the constant means changing
  // this text.
  EXPECT_TRUE(stopped.error().message.starts_with("its values need more than 65536 bytes, the most one member may build"))
      << stopped.error().message;
  // Sixteen times the limit, 1 MiB, is enough for the same text, so the charge for a thousand pins
  // lies between the two bounds.
  EXPECT_TRUE(parse_lenient_json(pins, {}, 16 * kLimit).has_value());
  // A text that is not JSON is no over-limit error.
  EXPECT_FALSE(parse_lenient_json("{pins: [", {}, kLimit).error().over_limit);
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
