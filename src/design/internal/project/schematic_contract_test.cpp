/*
 * Pins down the exact text that validate_strict_json gives for good and bad JSON. Tables of cases
 * run through one helper that turns a result into a line, so a changed error code, pointer or
 * wording fails a test. Grammar faults, string faults and limits have a table each. The tests
 * after them cover the size of a decoded string, a number that only the later decoder refuses, and
 * the escaping of a key into a pointer.
 */
#include "design/budgets.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json.hpp"

namespace norvex::design::internal::project {
namespace {

// The outcome as one line: "ok" or the error's text.
std::string verdict(std::string_view text, const ContractLimits& limits = {}) {
  const auto result = validate_strict_json(text, limits);
  return result ? "ok" : result.error().message();
}

// A depth of 2 gives [[]]. The depth must not be negative, since it is converted to an unsigned
// length.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Under a member "a", the 128th nested array stands at depth 128, one level too deep.
std::string deep_fault() {
  // /a is already the first array, so the 128th lies 127 steps of /0 below it.
  std::string path = "/a";
  for (int i = 1; i < 128; ++i) path += "/0";
  return "depth_limit at " + path + ": JSON recursion depth exceeded";
}

// An object with the keys k0 .. k{count - 1}, then `last` with an escaped first letter.
std::string many_keys(int count, std::string_view last) {
  std::string text = "{";
  for (int i = 0; i < count; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + "\"\\u006B" + std::string(last.substr(1)) + "\":{\"k3\":0}}";
}

// The pointer names the value being read when the fault is met. In [1,] the reader has begun
// element 1, so the fault is at /1; in [1 2] it stands between elements, so the fault is at the
// array. Non-finite names, UTF-8 faults and the BOM are reported at the root wherever they stand,
// and the BOM wins over a bad byte after it. UTF-8 positions count bytes of the whole text from 0.
TEST(StrictJson, AcceptsOrNamesTheFirstFault) {
  struct Case {
    std::string text;
    std::string outcome;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "invalid_json at <root>: unexpected token"},
           {" \n\t", "invalid_json at <root>: unexpected token"},
           {"1 2", "invalid_json at <root>: trailing data"},
           {"[1 2]", "invalid_json at <root>: unexpected token"},
           {"[1,]", "invalid_json at /1: unexpected token"},
           {"[1", "invalid_json at <root>: unexpected token"},
           {"[01]", "invalid_json at /0: leading zero in number"},
           {"-", "invalid_json at <root>: invalid number"},
           {"1.", "invalid_json at <root>: invalid number"},
           {"1e", "invalid_json at <root>: invalid number"},
           {"[-0, 0.5, 1E+2, 1e400]", "ok"},
           {"[9223372036854775807, -9223372036854775808]", "ok"},
           {"9223372036854775808", "integer_range at <root>: integer is outside signed 64-bit"},
           {"{\"a\":[-9223372036854775809]}", "integer_range at /a/0: integer is outside signed 64-bit"},
           {"{\"a\":[NaN]}", "invalid_json at <root>: non-finite numbers are invalid JSON"},
           {"-Infinity", "invalid_json at <root>: non-finite numbers are invalid JSON"},
           {"-Inf", "invalid_json at <root>: invalid number"},
           {"[tru]", "invalid_json at /0: invalid literal"},
           {"[true,false,null]", "ok"},
           {"{\"a\":1,\"\\u0061\":2}", "duplicate_key at <root>: duplicate object key"},
           {"{\"a\":{\"a\":1}}", "ok"},
           {"{\"\\u0062c\":1,\"bc\":2}", "duplicate_key at <root>: duplicate object key"},
           {"[{\"a\":1,\"b\":2},{\"b\":1,\"a\":2}]", "ok"},
           {"{\"a\":{\"k\":1},\"b\":{\"k\":1},\"k\":1,\"a\\u0000\":{\"a\":1}}", "ok"},
           // Objects of many keys: every key is held until the object closes.
           {many_keys(40, "k3"), "duplicate_key at <root>: duplicate object key"},
           {many_keys(40, "k40"), "ok"},
           {"{\"x/y~z\":[1,]}", "invalid_json at /x~1y~0z/1: unexpected token"},
           // An escaped key stays in the pointer while escaped strings below it are read.
           {"{\"\\u0061b\":[\"\\u0078\",{\"c\":01}]}", "invalid_json at /ab/1/c: leading zero in number"},
           {"{\"a\":1,}", "invalid_json at <root>: unexpected token"},
           {"{\"a\" 1}", "invalid_json at <root>: unexpected token"},
           {"\xEF\xBB\xBF{}", "json_bom at <root>: UTF-8 BOM is forbidden"},
           {"\xEF\xBB\xBF\xFF", "json_bom at <root>: UTF-8 BOM is forbidden"},
           {"[\"a\xE0\x80\"]", "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 3"},
           {"\"\xC3", "invalid_utf8 at <root>: incomplete utf-8 byte sequence from index 1"},
           {"[\"abc", "invalid_json at /0: unterminated string"},
           {"\"a\\\"", "invalid_json at <root>: unterminated string"},
       }) {
    // EXPECT lets the later cases run after a failure, and the streamed text tells which case
    // failed.
    EXPECT_EQ(verdict(c.text), c.outcome) << c.text;
  }
}

TEST(StrictJson, StringFaultsGiveTheDecoderMessageAndItsPositionInTheToken) {
  struct Case {
    std::string text;
    std::string outcome;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"\"a\tb\"",
            "invalid_json at <root>: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
           {"[\"a\nb\"]",
            "invalid_json at /0: control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
           {"\"\\x\"", "invalid_json at <root>: invalid escape at line 1 column 3"},
           {"\"\\u00\"", "invalid_json at <root>: EOF while parsing a string at line 1 column 6"},
           {"\"\\u000\"", "invalid_json at <root>: invalid escape at line 1 column 7"},
           {"\"\\uDC00\"", "invalid_json at <root>: lone leading surrogate in hex escape at line 1 column 7"},
           {"\"\\uD800\\u0041\"", "invalid_json at <root>: lone leading surrogate in hex escape at line 1 column 13"},
           {"\"\\uD800x\"", "invalid_json at <root>: unexpected end of hex escape at line 1 column 8"},
           {"\"\\uD800\\n\"", "invalid_json at <root>: unexpected end of hex escape at line 1 column 9"},
           {"\"\\uD83D\\uDE00 \\/\\b\\f\\n\\r\\t\"", "ok"},
           // A key's fault is reported at its object.
           {"{\"a\":{\"\\q\":1}}", "invalid_json at /a: invalid escape at line 1 column 3"},
       }) {
    EXPECT_EQ(verdict(c.text), c.outcome) << c.text;
  }
}

// A count equal to its ceiling passes and the next one fails. In [[1,2],[3]] the first inner array
// is element 1, its numbers are 2 and 3, and the second inner array is the fourth, over a ceiling
// of 3, so the outer array is named. Keys count towards the string total as well: "ab" and "c"
// make 3 bytes. Only containers use up depth, so a bare 7 passes at depth 0.
TEST(StrictJson, LimitsCountOverTheWholeDocument) {
  struct Case {
    std::string text;
    // The lambdas capture nothing, so they convert to a plain function pointer.
    void (*limit)(ContractLimits&);
    std::string outcome;
  };
  for (const Case& c : std::initializer_list<Case>{
           {nested_arrays(128), [](ContractLimits&) {}, "ok"},
           {"{\"a\":" + nested_arrays(128) + "}", [](ContractLimits&) {}, deep_fault()},
           {"{\"a\":[[]]}", [](ContractLimits& l) { l.max_recursion_depth = 2; },
            "depth_limit at /a/0: JSON recursion depth exceeded"},
           {"7", [](ContractLimits& l) { l.max_recursion_depth = 0; }, "ok"},
           {"[]", [](ContractLimits& l) { l.max_recursion_depth = 0; },
            "depth_limit at <root>: JSON recursion depth exceeded"},
           {"{\"a\":1}", [](ContractLimits& l) { l.max_json_values = 2; }, "ok"},
           {"{\"a\":1,\"b\":2}", [](ContractLimits& l) { l.max_json_values = 2; },
            "member_limit at /b: JSON value limit exceeded"},
           {"[[1,2],[3]]", [](ContractLimits& l) { l.max_array_elements = 3; },
            "member_limit at <root>: array element limit exceeded"},
           {"{\"a\":{\"b\":1}}", [](ContractLimits& l) { l.max_object_members = 1; },
            "member_limit at /a: object member limit exceeded"},
           {"[\"abcd\"]", [](ContractLimits& l) { l.max_string_bytes = 3; },
            "string_limit at /0: decoded string limit exceeded"},
           {"{\"ab\":\"c\"}", [](ContractLimits& l) { l.max_total_string_bytes = 2; },
            "total_string_limit at /ab: total string limit exceeded"},
           {"{\"a\":\"b\",\"cd\":1}", [](ContractLimits& l) { l.max_total_string_bytes = 3; },
            "total_string_limit at <root>: total string limit exceeded"},
           {"[1]", [](ContractLimits& l) { l.max_input_bytes = 2; },
            "input_too_large at <root>: JSON input byte limit exceeded"},
           {"[1]", [](ContractLimits& l) { l.max_input_bytes = 3; }, "ok"},
           {"1", [](ContractLimits& l) { l.max_string_bytes = 16777216; },
            "invalid_limits at /max_string_bytes: limit exceeds default"},
       }) {
    // Fresh defaults for each case keep one case's ceiling from reaching the next.
    ContractLimits limits;
    c.limit(limits);
    EXPECT_EQ(verdict(c.text, limits), c.outcome) << c.text;
  }
}

TEST(StrictJson, StringLimitCountsDecodedBytes) {
  // The two quotes are not part of the decoded string, so this text is two bytes longer than the
  // string limit and still passes.
  const std::string at_limit = "\"" + std::string(16777215, 'x') + "\"";
  EXPECT_EQ(verdict(at_limit), "ok");
  // Escapes count as what they decode to: one more byte than the limit.
  EXPECT_EQ(verdict("\"\\u00e9" + std::string(16777214, 'x') + "\""),
            "string_limit at <root>: decoded string limit exceeded");
}

// The reader checks the grammar only; a number too large for a double passes it and is
// refused by the decoder that reads the accepted text.
TEST(StrictJson, NonFiniteNumbersAreRefusedWhenDecoded) {
  EXPECT_EQ(verdict("[1e400]"), "ok");
  EXPECT_FALSE(core::parse_json_strict("[1e400]").has_value());
  // 1e300 is below the largest double, about 1.8e308, so the refusal above comes from the size of
  // the number and not from the exponent form.
  EXPECT_TRUE(core::parse_json_strict("[1e300]").has_value());
}

// Were the slash replaced first, the tilde of its ~1 would be escaped again and "/" would end as
// ~01. That is the form kept for a key that really holds ~1, as the last case shows.
TEST(JsonPointerChild, EscapesTildeBeforeSlash) {
  EXPECT_EQ(json_pointer_child("", "x/y~z"), "/x~1y~0z");
  EXPECT_EQ(json_pointer_child("/a", "0"), "/a/0");
  EXPECT_EQ(json_pointer_child("", "~1"), "/~01");
}

}  // namespace
}  // namespace norvex::design::internal::project
