#include "design/compile_errors/strict_checked_sink.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::design::compile_errors {
namespace {

// What the sink says of a text written in the given pieces.
project::ContractResult<void> streamed(const std::vector<std::string_view>& pieces, const project::ContractLimits& limits) {
  StrictCheckedSink sink(limits);
  for (std::string_view piece : pieces) EXPECT_TRUE(sink.write(piece));
  return sink.finish();
}

std::string verdict(const project::ContractResult<void>& result) { return result ? "accepted" : result.error().message(); }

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

}  // namespace
}  // namespace norvex::design::compile_errors
