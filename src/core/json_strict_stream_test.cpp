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

std::optional<StrictJsonFault> check(std::initializer_list<std::string_view> pieces, const StrictJsonLimits& limits) {
  StrictJsonStream stream(limits);
  for (std::string_view piece : pieces) EXPECT_TRUE(stream.write(piece));
  return stream.finish();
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
  struct Case {
    std::string text;
    std::optional<StrictJsonFault> fault;
    StrictJsonLimits limits = roomy();
  };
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
    cases.push_back({"[0," + spaces + "1" + spaces + "]", std::nullopt});
    cases.push_back({"[0," + spaces + "x" + spaces + "]", token});
    cases.push_back({"[0," + spaces + "tru" + spaces + "]", literal});
    cases.push_back({"[0," + spaces + "false" + spaces + "]", std::nullopt});
    cases.push_back({"[0," + spaces + "12" + std::string(run % 20 + 1, 'a') + "]", after});
    StrictJsonLimits short_strings = roomy();
    short_strings.max_string_bytes = 2 * run;
    cases.push_back({"[0,\"" + plain + "b" + plain + "\"]",
                     StrictJsonFault{"string_limit", "/1", "decoded string limit exceeded"}, short_strings});
    short_strings.max_string_bytes = 2 * run + 1;
    cases.push_back({"[0,\"" + plain + "b" + plain + "\"]", std::nullopt, short_strings});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::string_view text = c.text;
    EXPECT_EQ(check({text}, c.limits), c.fault);
    StrictJsonStream bytes(c.limits);
    for (std::size_t i = 0; i < text.size(); ++i) ASSERT_TRUE(bytes.write(text.substr(i, 1)));
    EXPECT_EQ(bytes.finish(), c.fault);
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
      ASSERT_EQ(check({text.substr(0, cut), text.substr(cut)}, c.limits), c.fault) << "cut at " << cut;
    }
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
  struct Case {
    std::string text;
    std::optional<StrictJsonFault> fault;
    StrictJsonLimits limits = roomy();
  };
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

}  // namespace
}  // namespace norvex::core
