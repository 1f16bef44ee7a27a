#include "core/json_strict_stream.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

StrictJsonLimits roomy() {
  return StrictJsonLimits{1 << 20, 128, 1000, 1000, 1000, 1000, 1 << 20};
}

// The roomy ceilings with one of them set to `value`.
StrictJsonLimits limited(std::uint64_t StrictJsonLimits::*member, std::uint64_t value) {
  StrictJsonLimits limits = roomy();
  limits.*member = value;
  return limits;
}

// A text, the verdict it gets and the ceilings it is read under.
struct Case {
  std::string text;
  std::optional<StrictJsonFault> fault;
  StrictJsonLimits limits = roomy();
};

std::optional<StrictJsonFault> check(std::initializer_list<std::string_view> pieces, const StrictJsonLimits& limits) {
  StrictJsonStream stream(limits);
  for (std::string_view piece : pieces) EXPECT_TRUE(stream.write(piece));
  return stream.finish();
}

// The text gets the verdict whole, a byte at a time and cut in two at every place.
void expect_verdict_however_cut(std::string_view text, const StrictJsonLimits& limits,
                                const std::optional<StrictJsonFault>& fault) {
  EXPECT_EQ(check({text}, limits), fault);
  StrictJsonStream bytes(limits);
  for (std::size_t i = 0; i < text.size(); ++i) ASSERT_TRUE(bytes.write(text.substr(i, 1)));
  EXPECT_EQ(bytes.finish(), fault);
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    ASSERT_EQ(check({text.substr(0, cut), text.substr(cut)}, limits), fault) << "cut at " << cut;
  }
}

// Faults outrank one another by kind, not by place: the input ceiling, then a byte-order mark,
// then the first UTF-8 fault however late, then the first fault of the JSON. UTF-8 places count
// from the start of the whole text, also for a sequence that a piece boundary cuts.
TEST(StrictJsonStream, ReportsTheHighestKindOfFaultFirst) {
  StrictJsonLimits small = roomy();
  small.max_input_bytes = 7;
  EXPECT_EQ(check({"[01,", "\"\xFF\"]"}, small), (StrictJsonFault{"input_too_large", "", "JSON input byte limit exceeded"}));
  EXPECT_EQ(check({"\xEF\xBB", "\xBF[01"}, roomy()), (StrictJsonFault{"json_bom", "", "UTF-8 BOM is forbidden"}));
  EXPECT_EQ(check({"[01,\"\xE2\x82", "(\"]"}, roomy()),
            (StrictJsonFault{"invalid_utf8", "", "invalid utf-8 sequence of 2 bytes from index 5"}));
  EXPECT_EQ(check({"[1,\"\xF0\x9F", "\x98"}, roomy()),
            (StrictJsonFault{"invalid_utf8", "", "incomplete utf-8 byte sequence from index 4"}));
  EXPECT_EQ(check({"[1,\"\xF0\x9F", "\x98\x80\"]"}, roomy()), std::nullopt);
  EXPECT_EQ(check({"{\"a~/b\":[0,01]}"}, roomy()), (StrictJsonFault{"invalid_json", "/a~0~1b/1", "leading zero in number"}));
}

// Only the token being read and the open objects' keys are kept, so a long text of small values
// goes through however it is cut, and each object's keys are dropped when it closes.
TEST(StrictJsonStream, ChecksALongTextWithoutHoldingIt) {
  StrictJsonLimits limits = roomy();
  limits.max_json_values = 1'000'000;
  limits.max_array_elements = 1'000'000;
  limits.max_object_members = 1'000'000;
  limits.max_total_string_bytes = 1'000'000;
  StrictJsonStream stream(limits);
  ASSERT_TRUE(stream.write("["));
  for (int i = 0; i < 100'000; ++i) ASSERT_TRUE(stream.write(i == 0 ? "{\"k\":1}" : ",{\"k\":1}"));
  ASSERT_TRUE(stream.write("]"));
  EXPECT_EQ(stream.finish(), std::nullopt);
}

// Runs of plain string bytes, white space and literals are read many bytes at a time; the byte
// that ends a run is found wherever it stands in a block of sixteen and however the pieces cut
// the text, and a limit counts the whole run.
TEST(StrictJsonStream, FindsTheByteThatEndsARunAtAnyPlace) {
  const auto control = [](std::size_t column) {
    return StrictJsonFault{"invalid_json", "/1",
                           "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                               std::to_string(column)};
  };
  const auto escape = [](std::size_t column) {
    return StrictJsonFault{"invalid_json", "/1", "invalid escape at line 1 column " + std::to_string(column)};
  };
  const StrictJsonFault token{"invalid_json", "/1", "unexpected token"};
  // A byte after a value is a fault of the array that holds it.
  const StrictJsonFault after{"invalid_json", "", "unexpected token"};
  const StrictJsonFault literal{"invalid_json", "/1", "invalid literal"};
  const StrictJsonFault utf8{"invalid_utf8", "", "invalid utf-8 sequence of 1 bytes from index "};
  std::vector<Case> cases;
  for (std::size_t run = 0; run <= 40; ++run) {
    const std::string plain(run, 'a');
    const std::string spaces(run, run % 2 == 0 ? ' ' : '\n');
    // The text before the string is three bytes long, so the string's bytes start at index 4.
    cases.push_back({"[0,\"" + plain + "\x01" + plain + "\"]", control(run + 2)});
    cases.push_back({"[0,\"" + plain + "\\n" + plain + "\\u00e9\"]", std::nullopt});
    cases.push_back({"[0,\"" + plain + "\\q" + plain + "\"]", escape(run + 3)});
    cases.push_back({"[0,\"" + plain + "\"" + plain + "\"]", after});
    cases.push_back({"[0,\"" + plain + "\xFF" + plain + "\"]",
                     StrictJsonFault{utf8.code, "", utf8.detail + std::to_string(4 + run)}});
    cases.push_back({"[0,\"" + plain + "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + plain + "\"]", std::nullopt});
    cases.push_back({"[0,\"" + plain + "\xE2\x82(" + plain + "\"]",
                     StrictJsonFault{"invalid_utf8", "", "invalid utf-8 sequence of 2 bytes from index " + std::to_string(4 + run)}});
    cases.push_back({"[0,\"" + plain + "\xED\xA0\x80" + plain + "\"]",
                     StrictJsonFault{utf8.code, "", utf8.detail + std::to_string(4 + run)}});
    cases.push_back({"[0," + spaces + "1" + spaces + "]", std::nullopt});
    cases.push_back({"[0," + spaces + "x" + spaces + "]", token});
    cases.push_back({"[0," + spaces + "tru" + spaces + "]", literal});
    cases.push_back({"[0," + spaces + "false" + spaces + "]", std::nullopt});
    cases.push_back({"[0," + spaces + "12" + std::string(run % 20 + 1, 'a') + "]", after});
    // A run of digits ends at the bytes just below and above the digits as at any other.
    const std::string ones(run + 1, '1');
    const StrictJsonFault range{"integer_range", "/1", "integer is outside signed 64-bit"};
    cases.push_back({"[0," + ones + "]", run < 19 ? std::nullopt : std::optional(range)});
    cases.push_back({"[0,-" + ones + "." + ones + "]", std::nullopt});
    cases.push_back({"[0," + ones + "." + ones + "e-1]", std::nullopt});
    // An integer out of range is its fault before the byte after it.
    cases.push_back({"[0," + ones + "/]", run < 19 ? after : range});
    cases.push_back({"[0," + ones + ".1:]", after});
    StrictJsonLimits short_strings = roomy();
    short_strings.max_string_bytes = 2 * run;
    cases.push_back({"[0,\"" + plain + "b" + plain + "\"]",
                     StrictJsonFault{"string_limit", "/1", "decoded string limit exceeded"}, short_strings});
    short_strings.max_string_bytes = 2 * run + 1;
    cases.push_back({"[0,\"" + plain + "b" + plain + "\"]", std::nullopt, short_strings});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    expect_verdict_however_cut(c.text, c.limits, c.fault);
  }
}

// A number is judged alike whatever its form and however a piece cuts it: fractions of any
// length, with or without an exponent, and the forms that are not numbers.
TEST(StrictJsonStream, JudgesNumbersOfEveryFormAlike) {
  const StrictJsonFault leading{"invalid_json", "/1", "leading zero in number"};
  const StrictJsonFault invalid{"invalid_json", "/1", "invalid number"};
  const StrictJsonFault after{"invalid_json", "", "unexpected token"};
  const std::pair<std::string_view, std::optional<StrictJsonFault>> numbers[] = {
      {"1.5", std::nullopt},
      {"-0.25", std::nullopt},
      {"-0.0", std::nullopt},
      {"16500.00041682507", std::nullopt},
      {"123456789012345678901234567890.000000000000000000001", std::nullopt},
      {"1.5e3", std::nullopt},
      {"-2.5E-7", std::nullopt},
      {"01.5", leading},
      {"-01.5", leading},
      {"1.", invalid},
      {"-.5", invalid},
      {"1.e5", invalid},
      {"1.5.2", after},
      {"1.5-2", after},
  };
  for (const auto& [number, fault] : numbers) {
    const std::string text = "[0," + std::string(number) + "]";
    SCOPED_TRACE(text);
    expect_verdict_however_cut(text, roomy(), fault);
  }
}

// Each malformed token keeps its own verdict, with its place, whole and however a piece cuts it:
// escapes, control bytes, UTF-8 of every length (short, cut off, overlong, a surrogate, past the
// last code point), a text that ends inside a token, and the numbers 64 signed bits cannot hold.
TEST(StrictJsonStream, RefusesEachMalformedTokenWhereItStands) {
  const auto json = [](std::string path, std::string detail) {
    return StrictJsonFault{"invalid_json", std::move(path), std::move(detail)};
  };
  const auto bad_utf8 = [](int length, int at) {
    return StrictJsonFault{"invalid_utf8", "",
                           "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(at)};
  };
  const auto cut_utf8 = [](int at) {
    return StrictJsonFault{"invalid_utf8", "", "incomplete utf-8 byte sequence from index " + std::to_string(at)};
  };
  const std::string control = "control character (\\u0000-\\u001F) found while parsing a string at line ";
  const StrictJsonFault range{"integer_range", "/0", "integer is outside signed 64-bit"};
  const StrictJsonFault non_finite = json("", "non-finite numbers are invalid JSON");
  const std::vector<Case> cases = {
      {R"(["\u12"])", json("/0", "EOF while parsing a string at line 1 column 6")},
      {R"(["\u12g4"])", json("/0", "invalid escape at line 1 column 6")},
      {R"(["\uD800"])", json("/0", "unexpected end of hex escape at line 1 column 8")},
      {R"(["\uDC00"])", json("/0", "lone leading surrogate in hex escape at line 1 column 7")},
      {R"(["\uD800\u0041"])", json("/0", "lone leading surrogate in hex escape at line 1 column 13")},
      {R"(["\uD83D\uDE00","\u00e9\/\b\f\n\r\t\"\\"])", std::nullopt},
      {R"(["\"])", json("/0", "unterminated string")},
      {R"(["ab\)", json("/0", "unterminated string")},
      {R"(["ab\u00)", json("/0", "unterminated string")},
      {"[\"\x7F\"]", std::nullopt},
      {"[\"\x1F\"]", json("/0", control + "1 column 2")},
      {"[\"a\tb\"]", json("/0", control + "1 column 3")},
      {"{\"a\n\":1}", json("", control + "2 column 0")},
      {"[\"\x80\"]", bad_utf8(1, 2)},
      {"[\"\xC3\"]", bad_utf8(1, 2)},
      {"[\"\xC3(\"]", bad_utf8(1, 2)},
      {"[\"\xE2\x82\"]", bad_utf8(2, 2)},
      {"[\"\xF0\x9F\x98\"]", bad_utf8(3, 2)},
      {"[\"\xF0\x9F(\x80\"]", bad_utf8(2, 2)},
      {"[\"\xC3", cut_utf8(2)},
      {"[\"\xE2\x82", cut_utf8(2)},
      {"[\"\xF0\x9F\x98", cut_utf8(2)},
      {"[\"\xC0\x80\"]", bad_utf8(1, 2)},
      {"[\"\xC1\xBF\"]", bad_utf8(1, 2)},
      {"[\"\xE0\x9F\xBF\"]", bad_utf8(1, 2)},
      {"[\"\xF0\x8F\xBF\xBF\"]", bad_utf8(1, 2)},
      {"[\"\xED\xA0\x80\"]", bad_utf8(1, 2)},
      {"[\"\xED\xBF\xBF\"]", bad_utf8(1, 2)},
      {"[\"\xF4\x90\x80\x80\"]", bad_utf8(1, 2)},
      {"[\"\xF5\x80\x80\x80\"]", bad_utf8(1, 2)},
      {"[\"\xFE\"]", bad_utf8(1, 2)},
      {"[\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\xDF\xBF\"]", std::nullopt},
      // A UTF-8 fault after a fault of the JSON still comes first.
      {"[01,\"\xFF\"]", bad_utf8(1, 5)},
      {"[9223372036854775807,-9223372036854775808,-0,1e400]", std::nullopt},
      {"[9223372036854775808]", range},
      {"[-9223372036854775809]", range},
      {"[-Infinity]", non_finite},
      {"[NaN]", non_finite},
      {"[-]", json("/0", "invalid number")},
      {"[1e+]", json("/0", "invalid number")},
      {"[+1]", json("/0", "unexpected token")},
      {"[.5]", json("/0", "unexpected token")},
      {"[0x10]", json("", "unexpected token")},
      {"", json("", "unexpected token")},
      {"[", json("/0", "unexpected token")},
      {"{\"a\"", json("", "unexpected token")},
      {"{\"a\":", json("/a", "unexpected token")},
      {"[1,", json("/1", "unexpected token")},
      {"[tr", json("/0", "invalid literal")},
      {"{\"a\" 1}", json("", "unexpected token")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    expect_verdict_however_cut(c.text, c.limits, c.fault);
  }
}

// The bytes that open and close containers, and literals, mean the same at every place and
// however a piece cuts them: where they may stand, what may follow them, and their faults.
TEST(StrictJsonStream, ReadsBracketsAndLiteralsAtEveryPlace) {
  const auto token = [](std::string path) { return StrictJsonFault{"invalid_json", std::move(path), "unexpected token"}; };
  const auto literal = [](std::string path) { return StrictJsonFault{"invalid_json", std::move(path), "invalid literal"}; };
  const StrictJsonFault trailing{"invalid_json", "", "trailing data"};
  const StrictJsonFault deep{"depth_limit", "/0/0", "JSON recursion depth exceeded"};
  StrictJsonLimits shallow = roomy();
  shallow.max_recursion_depth = 2;
  const std::vector<Case> cases = {
      {"[[],{},[1,{}],{\"a\":[]},true,false,null]", std::nullopt},
      {"[ ] ", std::nullopt},
      {"{ }", std::nullopt},
      {"[truex]", token("")},
      {"[nul]", literal("/0")},
      {"[null", StrictJsonFault{"invalid_json", "", "unexpected token"}},
      {"{\"a\":fals}", literal("/a")},
      {"[,1]", token("/0")},
      {"{,}", token("")},
      {"[1,]", token("/1")},
      {"{\"a\":1,}", token("")},
      {"[}", token("/0")},
      {"{]", token("")},
      {"{\"a\":1]", token("")},
      {"[1}", token("")},
      {"[]]", trailing},
      {"{}true", trailing},
      {"[[[]]]", deep, shallow},
      {"[[1],[{}]]", StrictJsonFault{"depth_limit", "/1/0", "JSON recursion depth exceeded"}, shallow},
      {"[[1],[2]]", std::nullopt, shallow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string_view text = c.text;
    EXPECT_EQ(check({text}, c.limits), c.fault);
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      ASSERT_EQ(check({text.substr(0, cut), text.substr(cut)}, c.limits), c.fault) << "cut at " << cut;
    }
  }
}

// Strings back to back (a key, its colon and a string value; string elements or members after a
// comma) are read without a turn between them; every fault found on the way is the one found a
// byte at a time, with its pointer, and a small object tells a key it has seen from a new one
// wherever the two stand.
TEST(StrictJsonStream, ReadsStringsBackToBackAsAByteAtATime) {
  const auto token = [](std::string path) { return StrictJsonFault{"invalid_json", std::move(path), "unexpected token"}; };
  const auto duplicate = [](std::string path) { return StrictJsonFault{"duplicate_key", std::move(path), "duplicate object key"}; };
  std::vector<Case> cases = {
      {R"({"a":"x","b":"y","c":["p","q",{"d":"e"}],"f":"g"})", std::nullopt},
      {R"({"a" :"x", "b": "y" ,"c":[ "p" ,"q"]})", std::nullopt},
      {R"({"abcdefgh1abcdefgh":"v","abcdefgh2abcdefgh":"v","ab":"v","ba":"v","a":"v","b":"v","":"v"})", std::nullopt},
      {R"({"a":"x","a":"y"})", duplicate("")},
      {R"({"a":"x","\u0061":"y"})", duplicate("")},
      {R"({"x":{"":"1","":"2"}})", duplicate("/x")},
      {R"({"a":"b""c"})", token("")},
      {R"({"a":"b",})", token("")},
      {R"({"a":"b":"c"})", token("")},
      {R"(["a":"b"])", token("")},
      {R"(["a","b",])", token("/2")},
      {R"({"a":"b","c":})", token("/c")},
      {R"({"a":"1","b":"2","c":"3"})", StrictJsonFault{"member_limit", "", "object member limit exceeded"},
       limited(&StrictJsonLimits::max_object_members, 2)},
      {R"({"a":"1","b":"2","c":"3"})", StrictJsonFault{"member_limit", "/c", "JSON value limit exceeded"},
       limited(&StrictJsonLimits::max_json_values, 3)},
      {R"(["a","b","c"])", StrictJsonFault{"member_limit", "", "array element limit exceeded"},
       limited(&StrictJsonLimits::max_array_elements, 2)},
      {R"({"a":"bc"})", StrictJsonFault{"string_limit", "/a", "decoded string limit exceeded"},
       limited(&StrictJsonLimits::max_string_bytes, 1)},
      {R"({"ab":"c"})", StrictJsonFault{"string_limit", "", "decoded string limit exceeded"},
       limited(&StrictJsonLimits::max_string_bytes, 1)},
      {R"({"a":"b","c":"d","e":"f"})", StrictJsonFault{"total_string_limit", "", "total string limit exceeded"},
       limited(&StrictJsonLimits::max_total_string_bytes, 4)},
      // An escape or a control byte in a string the one before chains to, short or past sixteen
      // bytes, and a chain that goes on after such a string.
      {R"({"a":"b","c":"d\ne","f":"\u0067","h":"i"})", std::nullopt},
      {R"(["abcdefghijklmnopqrstuvwxyz","b\"c","0123456789abcdef\\","d"])", std::nullopt},
      {"[\"a\",\"b\x01\"]",
       StrictJsonFault{"invalid_json", "/1", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"}},
      {R"({"a":"bc","d":"0123456789abcdefghij\x"})", StrictJsonFault{"invalid_json", "/d", "invalid escape at line 1 column 23"}},
      {R"({"a":"b","c\u0000":"d","c\u0000":"e"})", duplicate("")},
  };
  // An object of `size` keys and then again the key at `seen`, nested one level in.
  for (const std::size_t size : {1, 2, 7, 15, 16, 17, 40}) {
    for (const std::size_t seen : {std::size_t{0}, size / 2, size - 1}) {
      std::string text = R"({"o":{)";
      for (std::size_t k = 0; k < size; ++k) text += "\"key" + std::to_string(k * 7919) + "\":\"v\",";
      cases.push_back({text + "\"key" + std::to_string(seen * 7919) + "\":\"v\"}}", duplicate("/o")});
      cases.push_back({text + "\"key" + std::to_string(size * 7919) + "\":\"v\"}}", std::nullopt});
    }
  }
  // Large objects one after another at one depth, and one inside another: each object's keys
  // are its own, however many keys an object there had before.
  const auto keys = [](std::string_view prefix, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t k = from; k < to; ++k) text += "\"" + std::string(prefix) + std::to_string(k) + "\":\"v\",";
    return text;
  };
  const auto object = [](std::string members) {
    members.back() = '}';
    return "{" + members;
  };
  cases.push_back({"[" + object(keys("a", 0, 20)) + "," + object(keys("a", 0, 20)) + "]", std::nullopt});
  cases.push_back({"[" + object(keys("a", 0, 40)) + "," + object(keys("a", 0, 20) + keys("a", 30, 31)) + "]", std::nullopt});
  cases.push_back({"[" + object(keys("a", 0, 20)) + "," + object(keys("b", 0, 20) + keys("b", 3, 4)) + "]", duplicate("/1")});
  cases.push_back({"[" + object(keys("a", 0, 20)) + "," + object(keys("b", 0, 5) + keys("b", 3, 4)) + "]", duplicate("/1")});
  cases.push_back({R"({"o":)" + object(keys("a", 0, 20) + R"("in":)" + object(keys("a", 0, 20)) + "," + keys("a", 20, 21)) + "}",
                   std::nullopt});
  cases.push_back({R"({"o":)" + object(keys("a", 0, 20) + R"("in":)" + object(keys("a", 0, 20)) + "," + keys("a", 5, 6)) + "}",
                   duplicate("/o")});
  // Objects at one depth that repeat the keys of the one before, wholly, in part, in another
  // order or past its end: a key seen in the same object is still found, and a fault inside a
  // repeated key's value still names that key.
  const StrictJsonFault literal_in_b{"invalid_json", "/1/b", "invalid literal"};
  const std::vector<Case> repeated = {
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2"},{"a":"1","b":"2"}])", std::nullopt},
      {R"([{"a":"1","b":"2"},{"b":"1","a":"2"},{"a":"1"},{},{"a":"1","b":"2","c":"3"}])", std::nullopt},
      {R"([{"a":"1","b":"2"},{"a":"1","a":"2"}])", duplicate("/1")},
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2","a":"3"}])", duplicate("/1")},
      {R"([{"a":"1","b":"2"},{"a":"1"},{"a":"1","b":"2","b":"3"}])", duplicate("/2")},
      {R"([{"a":1},{"a":1,"a":2}])", duplicate("/1")},
      {R"([{"a":"1","b":"2"},{"a":"1","b":tru}])", literal_in_b},
      {R"([{"a":1,"b":{"x":1}},{"a":1,"c":2,"b":{"x":fals}}])", StrictJsonFault{"invalid_json", "/1/b/x", "invalid literal"}},
      {R"([{"a":{"x":1,"y":2},"b":{"z":1}},{"a":{"x":1,"y":2},"b":{"z":1,"z":2}}])", duplicate("/1/b")},
      {R"([{"a":{"x":1},"b":{"x":[1,fals]}}])", StrictJsonFault{"invalid_json", "/0/b/x/1", "invalid literal"}},
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2"}])", StrictJsonFault{"member_limit", "/1", "object member limit exceeded"},
       limited(&StrictJsonLimits::max_object_members, 3)},
      {"[" + object(keys("a", 0, 40)) + "," + object(keys("a", 0, 20) + keys("a", 5, 6)) + "]", duplicate("/1")},
      {"[" + object(keys("a", 0, 20)) + "," + object(keys("a", 0, 25) + keys("a", 3, 4)) + "]", duplicate("/1")},
      {"[" + object(keys("a", 0, 20)) + "," + object(keys("a", 0, 25)) + "," + object(keys("a", 0, 26)) + "]", std::nullopt},
      // A repeated key is the same key however it is written, and a key that only begins or
      // ends like the one repeated is another.
      {R"([{"ab":1},{"a\u0062":1,"ab":2}])", duplicate("/1")},
      {R"([{"a\u0062":1},{"ab":1,"a\u0062":2}])", duplicate("/1")},
      {R"([{"a\"b":1,"c":2},{"a\"b":1,"c":2,"a\"b":3}])", duplicate("/1")},
      {R"([{"a\"b":1},{"a"b":1}])", token("/1")},
      {R"([{"a\tb":1},{"a\tb":1,"a\tb":2}])", duplicate("/1")},
      {R"([{"ab":1,"c":2},{"abc":1,"c":2},{"a":1,"c":2},{"ab":1,"c":2}])", std::nullopt},
      // Keys of 17 to 32 bytes with their colon, that differ from the run's in their first or last bytes.
      {R"([{"abcdefghijklmnopqrstu":1},{"abXdefghijklmnopqrstu":1,"abcdefghijklmnopqrstu":2}])", std::nullopt},
      {R"([{"abcdefghijklmnopqrstu":1},{"abcdefghijklmnopqrXtu":1,"abcdefghijklmnopqrstu":2}])", std::nullopt},
      {R"([{"abcdefghijklmnopqrstuvwxyz01234":1},{"abcdefghijklmnopqrstuvwxyz01234":1,"b":2}])", std::nullopt},
      {R"([{"abcdefghijklmnopqrstu":1},{"abcdefghijklmnopqrXtu":1,"abcdefghijklmnopqrXtu":2}])", duplicate("/1")},
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2"}])", StrictJsonFault{"total_string_limit", "/1", "total string limit exceeded"},
       limited(&StrictJsonLimits::max_total_string_bytes, 6)},
      // A repeated key apart from its colon is read as any other key, and the value ceiling met
      // just after a repeated key's colon names that key.
      {R"([{"a":1,"b":2},{"a" :1,"b":2,"a":3}])", duplicate("/1")},
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2"}])", StrictJsonFault{"member_limit", "/1/a", "JSON value limit exceeded"},
       limited(&StrictJsonLimits::max_json_values, 5)},
      {R"([{"a":"1","b":"2"},{"a":"1","b":"2"}])", StrictJsonFault{"member_limit", "/1/b", "JSON value limit exceeded"},
       limited(&StrictJsonLimits::max_json_values, 6)},
      {R"([{"a":"1","b":{"c":"2"}},{"a":"1","b":{"c":"2"}}])",
       StrictJsonFault{"member_limit", "/1/b/c", "JSON value limit exceeded"}, limited(&StrictJsonLimits::max_json_values, 8)},
      // Rows of a few kinds, mixed, each repeating the keys of an earlier row of its kind from the
      // first key they share: a key seen is still found and a fault still names its key; keys
      // whose bytes run alike but which are cut apart elsewhere are other keys.
      {R"([{"k":1,"a":1,"b":2},{"k":1,"c":1,"d":2},{"k":1,"a":1,"b":2,"a":3}])", duplicate("/2")},
      {R"([{"k":1,"a":1,"b":2},{"k":1,"c":1,"d":2},{"k":1,"a":1,"k":3}])", duplicate("/2")},
      {R"([{"k":1,"a":1},{"k":1,"b":1},{"k":1,"a":tru}])", StrictJsonFault{"invalid_json", "/2/a", "invalid literal"}},
      {R"([{"k":1,"a":1},{"k":1,"b":1},{"k":1,"a":1,"c":1},{"k":1,"b":1,"c":1,"b":2}])", duplicate("/3")},
      {R"([{"a\":b":1,"c":1,"x":1},{"a":1,"b\":c":1,"y":1},{"a":1,"b\":c":1,"x":1,"a\":b":2}])", std::nullopt},
  };
  cases.insert(cases.end(), repeated.begin(), repeated.end());
  // More kinds than a place keeps runs for, twice over, then a row that repeats a key of its kind.
  std::string kinds = "[";
  for (int round = 0; round < 2; ++round) {
    for (int kind = 0; kind < 10; ++kind) {
      const std::string n = std::to_string(kind);
      kinds += R"({"k":1,"a)" + n + R"(":1,"b)" + n + R"(":1},)";
    }
  }
  cases.push_back({kinds + R"({"k":1,"a3":1,"b3":1,"a3":2}])", duplicate("/20")});
  cases.push_back({kinds + R"({"k":1,"a3":1,"b3":1,"a4":2}])", std::nullopt});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_verdict_however_cut(c.text, c.limits, c.fault);
  }
}

// The token after an object's opening brace, or after a comma that follows a value other than a
// string, is read on in the same turn: each ceiling met there, and each fault, is the one found a
// byte at a time, with its pointer.
TEST(StrictJsonStream, ReadsTheTokenAfterABraceOrACommaAsAByteAtATime) {
  const auto values = [](std::string path) { return StrictJsonFault{"member_limit", std::move(path), "JSON value limit exceeded"}; };
  const std::vector<Case> cases = {
      {R"([{"a":1,"b":{"c":[1,{"d":true},[2]]}},{"a":1,"b":{"c":[]}},7,"e",null])", std::nullopt},
      {R"([{"a":1},{"b":2}])", StrictJsonFault{"member_limit", "", "array element limit exceeded"},
       limited(&StrictJsonLimits::max_array_elements, 1)},
      {"[1,2]", values("/1"), limited(&StrictJsonLimits::max_json_values, 2)},
      {R"({"a":1,"b":2})", values("/b"), limited(&StrictJsonLimits::max_json_values, 2)},
      {R"({"a":{"b":1}})", StrictJsonFault{"member_limit", "/a", "object member limit exceeded"},
       limited(&StrictJsonLimits::max_object_members, 1)},
      {"[1,[2,[3]]]", StrictJsonFault{"depth_limit", "/1/1", "JSON recursion depth exceeded"},
       limited(&StrictJsonLimits::max_recursion_depth, 2)},
      {R"({"ab":1,"cd":2})", StrictJsonFault{"string_limit", "", "decoded string limit exceeded"},
       limited(&StrictJsonLimits::max_string_bytes, 1)},
      {R"([{"a":1},{"a":1,"a":2}])", StrictJsonFault{"duplicate_key", "/1", "duplicate object key"}},
      {R"([{"a":1},{"a":1,"b":x}])", StrictJsonFault{"invalid_json", "/1/b", "unexpected token"}},
      {"[1,,2]", StrictJsonFault{"invalid_json", "/1", "unexpected token"}},
      {R"({"a":1,,"b":2})", StrictJsonFault{"invalid_json", "", "unexpected token"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    expect_verdict_however_cut(c.text, c.limits, c.fault);
  }
}

// Compact text laid out over lines, as a pretty writer lays it out: a line break and indentation
// after each opening bracket and comma and before each closing bracket, a space after each colon.
std::string indented(std::string_view compact, std::string_view line_break, std::string_view unit) {
  std::string out;
  std::size_t depth = 0;
  bool in_string = false;
  const auto new_line = [&] {
    out += line_break;
    for (std::size_t i = 0; i < depth; ++i) out += unit;
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (in_string) {
      out += c;
      if (c == '\\') out += compact[++i];
      if (c == '"') in_string = false;
      continue;
    }
    const bool closes = c == '}' || c == ']';
    const bool empty = closes && i > 0 && (compact[i - 1] == '{' || compact[i - 1] == '[');
    if (closes && !empty) {
      --depth;
      new_line();
    } else if (closes) {
      --depth;
    }
    out += c;
    if (c == '"') in_string = true;
    if (c == ':') out += ' ';
    if (c == '{' || c == '[') ++depth;
    const bool opens_filled = (c == '{' || c == '[') && i + 1 < compact.size() && compact[i + 1] != '}' && compact[i + 1] != ']';
    if (opens_filled || c == ',') new_line();
  }
  return out;
}

// White space between tokens, in runs of any length and kind as indented text has them, leaves
// every verdict as the compact text has it, with its pointer, however the pieces cut the runs;
// inside a literal or after the value it is a fault as anything else there would be.
TEST(StrictJsonStream, ReadsIndentedTextAsItsCompactForm) {
  const std::vector<Case> compact = {
      {R"({"a":1,"b":{"c":[1,{"d":true},[2]],"e":{}},"f":[],"g":"h, i: [j]"})", std::nullopt},
      {R"({"a":{"b":1,"b":2}})", StrictJsonFault{"duplicate_key", "/a", "duplicate object key"}},
      {R"({"a":[1,x]})", StrictJsonFault{"invalid_json", "/a/1", "unexpected token"}},
      {R"({"a":1,})", StrictJsonFault{"invalid_json", "", "unexpected token"}},
      {R"({"a":[1,2]})", StrictJsonFault{"member_limit", "/a", "array element limit exceeded"},
       limited(&StrictJsonLimits::max_array_elements, 1)},
      {R"({"a":1,"bc":2})", StrictJsonFault{"string_limit", "", "decoded string limit exceeded"},
       limited(&StrictJsonLimits::max_string_bytes, 1)},
      {R"({"a":[1,[2]]})", StrictJsonFault{"depth_limit", "/a/1", "JSON recursion depth exceeded"},
       limited(&StrictJsonLimits::max_recursion_depth, 2)},
  };
  std::vector<Case> cases = {
      {" \r\n\t[ \n ] \n\n", std::nullopt},
      {"[tr \n ue]", StrictJsonFault{"invalid_json", "/0", "invalid literal"}},
      {"{\"a\" \t:\n 1 }  \n x", StrictJsonFault{"invalid_json", "", "trailing data"}},
      {"[1 \n 2]", StrictJsonFault{"invalid_json", "", "unexpected token"}},
  };
  for (const Case& c : compact) {
    cases.push_back(c);
    cases.push_back({indented(c.text, "\n", "  "), c.fault, c.limits});
    cases.push_back({indented(c.text, "\r\n", "\t\t"), c.fault, c.limits});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    expect_verdict_however_cut(c.text, c.limits, c.fault);
  }
}

}  // namespace
}  // namespace norvex::core
