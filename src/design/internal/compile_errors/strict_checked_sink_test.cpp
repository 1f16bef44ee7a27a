#include "design/internal/compile_errors/strict_checked_sink.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "design/json_documents.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design::internal::compile_errors {
namespace {

// What the sink says of a text written in the given pieces.
project::ContractResult<void> streamed(const std::vector<std::string_view>& pieces, const project::ContractLimits& limits) {
  StrictCheckedSink sink(limits);
  for (std::string_view piece : pieces) EXPECT_TRUE(sink.write(piece));
  return sink.finish();
}

std::string verdict(const project::ContractResult<void>& result) { return result ? "accepted" : result.error().message(); }

// The bytes a copy was given, in order; a copy that cannot be read back gives none.
std::string read_back(platform::StagedOutputFile& copy) {
  std::string copied;
  const bool read = copy.read_back([&](std::string_view chunk) {
                          copied.append(chunk);
                          return true;
                        }).has_value();
  EXPECT_TRUE(read);
  return copied;
}

project::ContractLimits with(std::uint64_t project::ContractLimits::*member, std::uint64_t value) {
  project::ContractLimits limits;
  limits.*member = value;
  return limits;
}

// A text checked as it is written, in any pieces, gets the verdict the strict reader gives the
// whole text: the same refusal (code, pointer, description) or none. The texts cover each fault
// the reader reports, faults at piece boundaries, and a UTF-8 fault after a fault of the JSON,
// which the reader reports first.
TEST(StrictCheckedSink, GivesTheStrictReadersVerdictHoweverTheTextIsCut) {
  using L = project::ContractLimits;
  std::string twenty_keys = "{";
  for (int k = 0; k < 20; ++k) twenty_keys += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
  const std::string twenty_distinct = twenty_keys.substr(0, twenty_keys.size() - 1) + "}";
  const std::string twenty_then_repeat = twenty_keys + "\"k3\":0}";
  struct Case {
    std::string text;
    L limits;
  };
  const std::vector<Case> cases = {
      {R"({"a":[1,-2.5e3,true,false,null,"x\u00e9\n\ud83d\ude00"],"b":{},"c":[]})", {}},
      {" [ 1 , 2 ]\n", {}},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", {}},
      {"", {}},
      {"   ", {}},
      {"[1] x", {}},
      {"1 2", {}},
      {"1-2", {}},
      {"[1.5.3]", {}},
      {"{}}", {}},
      {"\"abc", {}},
      {"{\"k\":\"v", {}},
      {R"(["\x"])", {}},
      {R"("\u12")", {}},
      {R"(["ok","\ud800"])", {}},
      {"\"a\x01" "b\"", {}},
      {"[\"a\nb\",\n\"c\nd\x02\"]", {}},
      {"01", {}},
      {"[-]", {}},
      {"1.", {}},
      {"[1e]", {}},
      {"-0", {}},
      {"[9223372036854775807,-9223372036854775808]", {}},
      {"{\"n\":[9223372036854775808]}", {}},
      {"-9223372036854775809", {}},
      {"1e400", {}},
      {"nul", {}},
      {"[nulx]", {}},
      {"nullx", {}},
      {"{\"t\":tru}", {}},
      {"True", {}},
      {"NaN", {}},
      {"[1,NaN]", {}},
      {"Na", {}},
      {"{\"i\":Infinity}", {}},
      {"-Infinity", {}},
      {"[-Inf]", {}},
      {"[", {}},
      {"[1,", {}},
      {"[1,]", {}},
      {"[1 2]", {}},
      {"]", {}},
      {"{", {}},
      {"{\"a\"", {}},
      {"{\"a\":", {}},
      {"{\"a\":1,}", {}},
      {"{1:2}", {}},
      {"{\"a\" 1}", {}},
      {"{\"a\":1 \"b\":2}", {}},
      {R"({"a":1,"a":2})", {}},
      {R"({"a":1,"\u0061":2})", {}},
      {R"({"x/y~":[0,{"a":1,"b":{"a":1},"a":2}]})", {}},
      {twenty_distinct, {}},
      {twenty_then_repeat, {}},
      {"[0,[1,{\"k\":[01]}]]", {}},
      {"\"\xC3(\"", {}},
      {"\xFF", {}},
      {"[\"a\", 01, \"\xE2\x82\"]", {}},
      {"[1,2,3,\"\xE2\x82\xAC\",\"\xE2\"]", with(&L::max_json_values, 2)},
      {"\"\xF0\x9F\x98", {}},
      {"[01,\"\xF0\x9F\x98", {}},
      {"\xEF\xBB\xBF{}", {}},
      {"\xEF\xBB", {}},
      {"[[[]]]", with(&L::max_recursion_depth, 2)},
      {"[[]]", with(&L::max_recursion_depth, 2)},
      {"[1,2,3]", with(&L::max_json_values, 3)},
      {"[1,2,3]", with(&L::max_json_values, 4)},
      {"1", with(&L::max_json_values, 0)},
      {"[[1],[2,3]]", with(&L::max_array_elements, 3)},
      {R"({"a":{"b":1,"c":2}})", with(&L::max_object_members, 2)},
      {R"(["abc","abcd"])", with(&L::max_string_bytes, 3)},
      {R"(["\u00e9\u00e9"])", with(&L::max_string_bytes, 3)},
      {R"({"ab":"cd","e":"f"})", with(&L::max_total_string_bytes, 5)},
      {R"({"ab":"cd","e":"f"})", with(&L::max_total_string_bytes, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::string expected = verdict(project::validate_strict_json(c.text, c.limits));
    EXPECT_EQ(verdict(streamed({c.text}, c.limits)), expected);
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.text.size(); ++i) bytes.push_back(std::string_view(c.text).substr(i, 1));
    EXPECT_EQ(verdict(streamed(bytes, c.limits)), expected);
    for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
      const std::string_view text = c.text;
      ASSERT_EQ(verdict(streamed({text.substr(0, cut), text.substr(cut)}, c.limits)), expected) << "cut at " << cut;
    }
  }
}

// Every refusal the strict check can give, each at its pointer, and the edges of every rule: a
// text written into the sink, whole, byte by byte or cut anywhere in two, is refused exactly as
// the strict reader refuses the whole text. The sink refuses the piece that would pass the input
// ceiling itself, so a text over the ceiling is only read whole.
TEST(StrictCheckedSink, RefusesEveryFaultAtItsPointerAsTheWholeTextCheck) {
  using L = project::ContractLimits;
  const auto set = [](std::initializer_list<std::pair<std::uint64_t L::*, std::uint64_t>> members) {
    L limits;
    for (const auto& [member, value] : members) limits.*member = value;
    return limits;
  };
  const auto keys = [](int count) {
    std::string text = "{";
    for (int k = 0; k < count; ++k) text += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
    return text;
  };
  const std::string keys20 = keys(20);
  const std::string keys100 = keys(100);
  const std::string ok = "accepted";
  const std::string lead0 = "invalid_json at <root>: leading zero in number";
  const std::string bad_number = "invalid_json at <root>: invalid number";
  const std::string token = "invalid_json at <root>: unexpected token";
  const std::string trailing = "invalid_json at <root>: trailing data";
  const std::string range = "integer_range at <root>: integer is outside signed 64-bit";
  const std::string literal = "invalid_json at <root>: invalid literal";
  const std::string non_finite = "invalid_json at <root>: non-finite numbers are invalid JSON";
  const std::string too_large = "input_too_large at <root>: JSON input byte limit exceeded";
  const std::string bom = "json_bom at <root>: UTF-8 BOM is forbidden";
  struct Case {
    std::string text;
    L limits;
    std::string verdict;
  };
  const std::vector<Case> cases = {
      // Numbers: every form, the integer range's edges, and where each reading stops.
      {"0", {}, ok},
      {"-0", {}, ok},
      {"7", {}, ok},
      {"-7", {}, ok},
      {"10", {}, ok},
      {"0.0", {}, ok},
      {"-0.0", {}, ok},
      {"-1.5", {}, ok},
      {"1e5", {}, ok},
      {"1E5", {}, ok},
      {"1e+5", {}, ok},
      {"1e-5", {}, ok},
      {"1.5E-3", {}, ok},
      {"-0e-0", {}, ok},
      {"9223372036854775807", {}, ok},
      {"-9223372036854775808", {}, ok},
      {"9223372036854775808", {}, range},
      {"-9223372036854775809", {}, range},
      {"18446744073709551615", {}, range},
      {"18446744073709551616", {}, range},
      {"-123456789012345678901234567890", {}, range},
      {"9223372036854775808.0", {}, ok},
      {"1e19", {}, ok},
      {"1e400", {}, ok},
      {"-1e400", {}, ok},
      {"1e-400", {}, ok},
      {"4.9e-324", {}, ok},
      {"00", {}, lead0},
      {"-00", {}, lead0},
      {"01.5", {}, lead0},
      {"-01", {}, lead0},
      {"0.", {}, bad_number},
      {"1.e5", {}, bad_number},
      {"1e", {}, bad_number},
      {"1e+", {}, bad_number},
      {"1E-", {}, bad_number},
      {"-", {}, bad_number},
      {"--1", {}, bad_number},
      {"-a", {}, bad_number},
      {"-.5", {}, bad_number},
      {"-NaN", {}, bad_number},
      {".5", {}, token},
      {"+1", {}, token},
      {"1.5.3", {}, trailing},
      {"1e5e5", {}, trailing},
      {"0x10", {}, trailing},
      {"1-2", {}, trailing},
      {"1,2", {}, trailing},
      {"0 1", {}, trailing},
      {"[1,01]", {}, "invalid_json at /1: leading zero in number"},
      {"[1,-]", {}, "invalid_json at /1: invalid number"},
      {"{\"n\":[1,9223372036854775808]}", {}, "integer_range at /n/1: integer is outside signed 64-bit"},
      {"[1.5.3]", {}, token},
      {"[1e5e5]", {}, token},
      {"{\"a\":1-2}", {}, token},
      // Literals and the words a value may not be.
      {"nul", {}, literal},
      {"t", {}, literal},
      {"fals", {}, literal},
      {"[nulx]", {}, "invalid_json at /0: invalid literal"},
      {"nullx", {}, trailing},
      {"True", {}, token},
      {"NaN", {}, non_finite},
      {"NaNx", {}, non_finite},
      {"[1,{\"a\":NaN}]", {}, non_finite},
      {"Na", {}, token},
      {"[Na]", {}, "invalid_json at /0: unexpected token"},
      {"Infinity", {}, non_finite},
      {"Infinit", {}, token},
      {"-Infinity", {}, non_finite},
      {"-Infinit", {}, bad_number},
      {"[-Infinity]", {}, non_finite},
      // The grammar around values.
      {"", {}, token},
      {"  \n", {}, token},
      {"[", {}, "invalid_json at /0: unexpected token"},
      {"[1", {}, token},
      {"[1,]", {}, "invalid_json at /1: unexpected token"},
      {"[,1]", {}, "invalid_json at /0: unexpected token"},
      {"{", {}, token},
      {"{\"a\"", {}, token},
      {"{\"a\":", {}, "invalid_json at /a: unexpected token"},
      {"{\"a\":1,}", {}, token},
      {"{1:2}", {}, token},
      {"]", {}, token},
      {"[1]]", {}, trailing},
      {"{}{}", {}, trailing},
      {std::string("\0", 1), {}, token},
      {std::string("[1\0]", 4), {}, token},
      {"\"abc", {}, "invalid_json at <root>: unterminated string"},
      {"{\"a\":[\"b\\\"]}", {}, "invalid_json at /a/0: unterminated string"},
      {"[\"\\x\"]", {}, "invalid_json at /0: invalid escape at line 1 column 3"},
      {"{\"k\":\"a\nb\"}", {},
       "invalid_json at /k: control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"[\"\\ud800\"]", {}, "invalid_json at /0: unexpected end of hex escape at line 1 column 8"},
      // Keys: repeated, escaped, past the count where a set takes over, and in nested objects.
      {"{\"a\":1,\"a\":2}", {}, "duplicate_key at <root>: duplicate object key"},
      {"{\"x\":{\"a\":1,\"\\u0061\":2}}", {}, "duplicate_key at /x: duplicate object key"},
      {keys20 + "\"k19\":0}", {}, "duplicate_key at <root>: duplicate object key"},
      {keys20 + "\"k20\":0}", {}, ok},
      {keys20 + "\"c\":{\"k0\":1,\"k0\":2}}", {}, "duplicate_key at /c: duplicate object key"},
      {keys20 + "\"c\":{\"k0\":1},\"k1\":5}", {}, "duplicate_key at <root>: duplicate object key"},
      {keys20 + "\"c\":{\"k0\":1},\"k20\":5}", {}, ok},
      // Many keys, so that the duplicate test's table grows several times; a large object inside
      // another one, whose keys go when it closes.
      {keys100 + "\"x\":0}", {}, ok},
      {keys100 + "\"k0\":0}", {}, "duplicate_key at <root>: duplicate object key"},
      {keys100 + "\"k99\":0}", {}, "duplicate_key at <root>: duplicate object key"},
      {keys100 + "\"c\":" + keys100 + "\"k50\":0}}", {}, "duplicate_key at /c: duplicate object key"},
      {keys100 + "\"c\":" + keys100 + "\"x\":0},\"x\":1}", {}, ok},
      {keys100 + "\"c\":" + keys100 + "\"x\":0},\"c\":1}", {}, "duplicate_key at <root>: duplicate object key"},
      {"{\"a~/\":{\"b\":[0,{\"c\":01}]}}", {}, "invalid_json at /a~0~1/b/1/c: leading zero in number"},
      // Depth.
      {"[[1]]", set({{&L::max_recursion_depth, 2}}), ok},
      {"{\"a\":{\"b\":{}}}", set({{&L::max_recursion_depth, 2}}), "depth_limit at /a/b: JSON recursion depth exceeded"},
      {"[{\"a\":[]}]", set({{&L::max_recursion_depth, 2}}), "depth_limit at /0/a: JSON recursion depth exceeded"},
      {"[]", set({{&L::max_recursion_depth, 1}}), ok},
      {"[[]]", set({{&L::max_recursion_depth, 1}}), "depth_limit at /0: JSON recursion depth exceeded"},
      {"\"s\"", set({{&L::max_recursion_depth, 0}}), ok},
      {"{}", set({{&L::max_recursion_depth, 0}}), "depth_limit at <root>: JSON recursion depth exceeded"},
      // Counts and sizes, each at its edge and in its order against the others.
      {"", set({{&L::max_json_values, 0}}), "member_limit at <root>: JSON value limit exceeded"},
      {"[1,[2]]", set({{&L::max_json_values, 3}}), "member_limit at /1/0: JSON value limit exceeded"},
      {"[1,[2]]", set({{&L::max_json_values, 4}}), ok},
      {"[1,2]", set({{&L::max_array_elements, 1}}), "member_limit at <root>: array element limit exceeded"},
      {"[[],[1]]", set({{&L::max_array_elements, 2}}), "member_limit at /1: array element limit exceeded"},
      {"{\"a\":1,\"b\":2}", set({{&L::max_object_members, 1}}), "member_limit at <root>: object member limit exceeded"},
      {"{\"a\":{\"b\":1}}", set({{&L::max_object_members, 1}}), "member_limit at /a: object member limit exceeded"},
      {"{\"a\":1,\"a\":2}", set({{&L::max_object_members, 1}}), "duplicate_key at <root>: duplicate object key"},
      {"\"abc\"", set({{&L::max_string_bytes, 3}}), ok},
      {"\"abcd\"", set({{&L::max_string_bytes, 3}}), "string_limit at <root>: decoded string limit exceeded"},
      {"{\"abcd\":1}", set({{&L::max_string_bytes, 3}}), "string_limit at <root>: decoded string limit exceeded"},
      {"\"\\u00e9\\u00e9\"", set({{&L::max_string_bytes, 3}}), "string_limit at <root>: decoded string limit exceeded"},
      {"{\"ab\":1,\"ab\":2}", set({{&L::max_string_bytes, 1}}), "string_limit at <root>: decoded string limit exceeded"},
      {"[\"ab\",\"cd\"]", set({{&L::max_total_string_bytes, 3}}), "total_string_limit at /1: total string limit exceeded"},
      {"[\"ab\",\"cd\"]", set({{&L::max_total_string_bytes, 4}}), ok},
      {"1", set({{&L::max_string_bytes, 16777216}}), "invalid_limits at /max_string_bytes: limit exceeds default"},
      // UTF-8 faults, before and after a fault of the JSON or a limit: UTF-8 comes first.
      {"\"\xFF\"", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 1"},
      {"\"\xC3\"", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 1"},
      {"\"\xC3", {}, "invalid_utf8 at <root>: incomplete utf-8 byte sequence from index 1"},
      {"\"\xED\xA0\x80\"", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 1"},
      {"\"\xF4\x90\x80\x80\"", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 1"},
      {"\xC0\xAF", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 0"},
      {"\"\xE2\x82(\"", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 2 bytes from index 1"},
      {"[01,\"\xFF\"]", {}, "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 5"},
      {"[1,2,\"\xE2\x82\"]", set({{&L::max_json_values, 2}}),
       "invalid_utf8 at <root>: invalid utf-8 sequence of 2 bytes from index 6"},
      {"[1,2,\"\xF0\x9F\x98", set({{&L::max_json_values, 2}}),
       "invalid_utf8 at <root>: incomplete utf-8 byte sequence from index 6"},
      {"[[[\"\xFF\"]]]", set({{&L::max_recursion_depth, 2}}),
       "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 4"},
      {"[\"\xFF\",1,2,3]", set({{&L::max_json_values, 2}}),
       "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 2"},
      {"[\"abcd\",\"\xFF\"]", set({{&L::max_string_bytes, 3}}),
       "invalid_utf8 at <root>: invalid utf-8 sequence of 1 bytes from index 9"},
      {"\"\xE2\x82\xAC\xF0\x9F\x98\x80\"", {}, ok},
      // The byte-order mark, and the input ceiling, which outranks every other fault.
      {"\xEF\xBB\xBF", {}, bom},
      {"\xEF\xBB\xBF" "1", {}, bom},
      {"\xEF\xBB\xBF\xFF", {}, bom},
      {"\xEF\xBB", {}, "invalid_utf8 at <root>: incomplete utf-8 byte sequence from index 0"},
      {"1\xEF\xBB\xBF", {}, trailing},
      {"\"\xEF\xBB\xBF\"", {}, ok},
      {" \xEF\xBB\xBF" "1", {}, token},
      {"\xEF\xBB\xBF", set({{&L::max_input_bytes, 2}}), too_large},
      {"[1,2]", set({{&L::max_input_bytes, 5}}), ok},
      {"[1,2]", set({{&L::max_input_bytes, 4}}), too_large},
      {"[\"\xFF\"]", set({{&L::max_input_bytes, 4}}), too_large},
      {"", set({{&L::max_input_bytes, 0}}), token},
      {"1", set({{&L::max_input_bytes, 0}}), too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(verdict(project::validate_strict_json(c.text, c.limits)), c.verdict);
    if (c.text.size() > c.limits.max_input_bytes) {
      StrictCheckedSink sink(c.limits);
      EXPECT_FALSE(sink.write(c.text));
      EXPECT_TRUE(sink.exceeded());
      continue;
    }
    EXPECT_EQ(verdict(streamed({c.text}, c.limits)), c.verdict);
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.text.size(); ++i) bytes.push_back(std::string_view(c.text).substr(i, 1));
    EXPECT_EQ(verdict(streamed(bytes, c.limits)), c.verdict);
    for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
      const std::string_view text = c.text;
      ASSERT_EQ(verdict(streamed({text.substr(0, cut), text.substr(cut)}, c.limits)), c.verdict) << "cut at " << cut;
    }
  }
}

// A text of many chunks, written in small pieces, in pieces longer than a chunk or whole: the
// verdict is the whole text's, faults far past the first chunk included.
TEST(StrictCheckedSink, ChecksATextOfManyChunksAsTheWholeText) {
  using L = project::ContractLimits;
  std::string values = "[";
  for (int i = 0; i < 30000; ++i) values += (i == 0 ? "\"v" : ",\"v") + std::to_string(i) + "\"";
  values += "]";
  const std::string tail = values.substr(0, values.size() - 7);
  const std::string long_string = "[1,\"" + std::string(200000, 'x') + "\",{\"k\":2}]";
  L few_values;
  few_values.max_json_values = 20000;
  L short_strings;
  short_strings.max_string_bytes = 199999;
  struct Case {
    std::string text;
    L limits;
  };
  const std::vector<Case> cases = {
      {values, {}},
      {tail + "\xFF" "9\"]", {}},
      {tail + "\"]", {}},
      {tail + "01]", {}},
      {values, few_values},
      {tail + "\xE2\x82", few_values},
      {long_string, {}},
      {long_string, short_strings},
      {long_string + "\xC3", {}},
  };
  for (const Case& c : cases) {
    const std::string expected = verdict(project::validate_strict_json(c.text, c.limits));
    for (const std::size_t piece : {std::size_t{7}, std::size_t{100000}, c.text.size()}) {
      SCOPED_TRACE(::testing::Message() << c.text.size() << " bytes in pieces of " << piece);
      StrictCheckedSink sink(c.limits);
      for (std::size_t at = 0; at < c.text.size(); at += piece) {
        ASSERT_TRUE(sink.write(std::string_view(c.text).substr(at, piece)));
      }
      EXPECT_EQ(sink.size(), c.text.size());
      EXPECT_EQ(verdict(sink.finish()), expected);
    }
  }
}

// The sink refuses the piece that would carry the text past the input ceiling, as the limited
// buffer does, and a text of exactly the ceiling passes.
TEST(StrictCheckedSink, RefusesThePiecePastTheInputCeiling) {
  project::ContractLimits limits;
  limits.max_input_bytes = 5;
  StrictCheckedSink sink(limits);
  EXPECT_TRUE(sink.write("[1,"));
  EXPECT_TRUE(sink.write("2]"));
  EXPECT_FALSE(sink.write(" "));
  EXPECT_TRUE(sink.exceeded());
  EXPECT_EQ(sink.failure(), json_output::LimitedJsonBuffer::kLimitExceeded);
  EXPECT_EQ(sink.size(), 5u);
  EXPECT_TRUE(sink.finish());
}

// Short pieces are taken up to the ceiling wherever it falls, before, at or past the end of a
// chunk the check reads, or after a piece longer than a chunk: the piece refused is the first
// that would pass it, and the bytes taken are those before it.
TEST(StrictCheckedSink, StopsAtTheFirstPiecePastTheCeilingWhereverItFalls) {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) text += (i == 0 ? "\"" : ",\"") + std::to_string(i % 10) + "\"";
  text += "]";
  const std::size_t long_piece = 40000;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, long_piece}) {
    for (const std::size_t ceiling : {std::size_t{32767}, std::size_t{32768}, std::size_t{32769}, std::size_t{40005},
                                      std::size_t{65541}, text.size() - 1, text.size()}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << piece << ", ceiling " << ceiling);
      project::ContractLimits limits;
      limits.max_input_bytes = ceiling;
      StrictCheckedSink sink(limits);
      std::size_t at = 0;
      // After a long first piece, the rest goes in pieces of seven.
      for (std::size_t next = piece; at < text.size(); at += next, next = piece == long_piece ? 7 : piece) {
        const std::string_view part = std::string_view(text).substr(at, next);
        if (!sink.write(part)) {
          EXPECT_GT(at + part.size(), ceiling);
          break;
        }
        ASSERT_LE(at + part.size(), ceiling);
      }
      EXPECT_EQ(sink.exceeded(), text.size() > ceiling);
      EXPECT_EQ(sink.size(), std::min(at, text.size()));
    }
  }
}

// The writer hands the sink joined pieces (a key with its separator and colon, a string with its
// quotes, a string member whole): the bytes taken are the text's, across chunks, and the ceiling
// refuses the writing exactly when the whole text is longer than it, wherever the ceiling falls.
TEST(StrictCheckedSink, TakesJoinedPiecesAsTheTextTheyMake) {
  std::string text = "[";
  for (int i = 0; i < 3000; ++i) {
    text += (i == 0 ? "{" : ",{") + std::string(R"("":"","name":"v)") + std::to_string(i) +
            R"(","q\"k":"a\tb","n":[1,{"x":null}]})";
  }
  text += "]";
  const auto value = core::parse_json_strict(text);
  ASSERT_TRUE(value.has_value());
  // The same compact text written member by member.
  const auto write_members = [](StrictCheckedSink& sink) {
    json_output::JsonArrayOut<StrictCheckedSink> rows(sink);
    if (!rows.open()) return false;
    for (int i = 0; i < 3000; ++i) {
      const bool written = rows.object([&](json_output::JsonObjectOut<StrictCheckedSink>& o) {
        return o.str("", "") && o.str("name", "v" + std::to_string(i)) && o.str("q\"k", "a\tb") &&
               o.member("n", [](StrictCheckedSink& s) { return s.write(R"([1,{"x":null}])"); });
      });
      if (!written) return false;
    }
    return rows.close();
  };
  for (core::JsonLayout layout : {core::JsonLayout::Compact, core::JsonLayout::Pretty}) {
    std::string expected;
    core::JsonStringSink plain(expected);
    ASSERT_TRUE(core::write_json_value(plain, *value, layout));
    ASSERT_GT(expected.size(), std::size_t{64 * 1024});
    const std::size_t size = expected.size();
    std::vector<std::function<bool(StrictCheckedSink&)>> writers = {
        [&](StrictCheckedSink& sink) { return core::write_json_value(sink, *value, layout); }};
    if (layout == core::JsonLayout::Compact) writers.push_back(write_members);
    for (const auto& write : writers) {
      for (const std::size_t ceiling : {size - 1, size, size + 1, size / 2, std::size_t{40000}}) {
        SCOPED_TRACE(::testing::Message() << "ceiling " << ceiling << " of " << size);
        project::ContractLimits limits;
        limits.max_input_bytes = ceiling;
        auto copy = platform::StagedOutputFile::scratch(platform::staged_output_names());
        StrictCheckedSink sink(limits, &copy);
        const bool written = write(sink);
        EXPECT_EQ(written, size <= ceiling);
        EXPECT_EQ(sink.exceeded(), size > ceiling);
        EXPECT_LE(sink.size(), ceiling);
        if (!written) continue;
        EXPECT_EQ(sink.size(), size);
        EXPECT_EQ(verdict(sink.finish()), "accepted");
        EXPECT_EQ(read_back(copy), expected);
      }
    }
  }
}

// A string member whose text needs no escape goes to the sink whole, its bytes tested as they are
// copied: a byte that needs an escape is found wherever it stands in the text, and the member is
// then written escaped, byte for byte as to a sink that only appends, in either layout.
TEST(StrictCheckedSink, WritesEachStringMemberAsAnAppendingSinkTakesIt) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 40; ++n) {
    texts.push_back(std::string(n, 'a'));
    texts.push_back(std::string(n, '\x7F') + "\xC3\xA9 ~");  // bytes that need no escape
    for (std::size_t at = 0; at < n; ++at) {
      for (const char special : {'"', '\\', '\0', '\x01', '\x1F'}) {
        std::string text(n, 'a');
        text[at] = special;
        texts.push_back(std::move(text));
      }
    }
  }
  for (const core::JsonLayout layout : {core::JsonLayout::Compact, core::JsonLayout::Pretty}) {
    SCOPED_TRACE(layout == core::JsonLayout::Compact ? "compact" : "pretty");
    const auto write = [&]<class Sink>(Sink& sink) {
      json_output::JsonArrayOut<Sink> rows(sink, layout);
      if (!rows.open()) return false;
      for (const std::string& text : texts) {
        const bool written = rows.object([&](json_output::JsonObjectOut<Sink>& o) {
          return o.str("k", text) && o.str("q\"k", text) && o.key("n") && o.sink().write("1");
        });
        if (!written) return false;
      }
      return rows.close();
    };
    std::string expected;
    core::JsonStringSink appending(expected);
    ASSERT_TRUE(write(appending));
    ASSERT_GT(expected.size(), std::size_t{4 * 32 * 1024});
    auto copy = platform::StagedOutputFile::scratch(platform::staged_output_names());
    StrictCheckedSink sink(project::ContractLimits{}, &copy);
    ASSERT_TRUE(write(sink));
    EXPECT_EQ(sink.size(), expected.size());
    EXPECT_EQ(verdict(sink.finish()), "accepted");
    EXPECT_EQ(read_back(copy), expected);
  }
}

}  // namespace
}  // namespace norvex::design::internal::compile_errors
