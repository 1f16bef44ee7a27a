/*
 * Tests the reader partly through parse_json_strict, which shows its faults with line and column,
 * and partly by driving it directly. The table of faults fixes both the message and the byte that
 * is blamed. Other tests cover the nesting allowance, the search for the end of a plain run, and
 * whether a string is a view of the input or was decoded elsewhere.
 */
#include "core/json_text_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/json_string_decoder.hpp"

namespace norvex::core {
namespace {

struct Fault {
  std::string message;
  JsonTextPosition at;
};

Fault fault_of(std::string_view text) {
  auto value = parse_json_strict(text);
  if (value) return {"", {}};
  return {value.error().reason, {value.error().line, value.error().column}};
}

TEST(JsonTextReader, ReportsEachSyntaxFaultAtTheByteWhereItWasNoticed) {
  struct Case {
    std::string text;
    std::string message;
    std::size_t line;
    std::size_t column;
  };
  for (const Case& c : std::vector<Case>{
           {"", "EOF while parsing a value", 1, 0},
           {"[", "EOF while parsing a list", 1, 1},
           {"[1", "EOF while parsing a list", 1, 2},
           {"[1,", "EOF while parsing a value", 1, 3},
           {"[1 2]", "expected `,` or `]`", 1, 4},
           {"[1,]", "trailing comma", 1, 4},
           {"{\"a\" 1}", "expected `:`", 1, 6},
           {"{\"a\":1 \"b\"}", "expected `,` or `}`", 1, 8},
           {"{\"a\":1,}", "trailing comma", 1, 8},
           {"{1:2}", "key must be a string", 1, 2},
           {"{\"a\"", "EOF while parsing an object", 1, 4},
           {"{", "EOF while parsing an object", 1, 1},
           {"[truth]", "expected ident", 1, 5},
           {"x", "expected value", 1, 1},
           {"-", "EOF while parsing a value", 1, 1},
           {"-a", "invalid number", 1, 2},
           {"1.", "EOF while parsing a value", 1, 2},
           {"1.e5", "invalid number", 1, 3},
           {"[1e400]", "number out of range", 1, 6},
           {"\"ab", "EOF while parsing a string", 1, 3},
           {"\"\\x\"", "invalid escape", 1, 3},
           {"[\"\\u12\"]", "invalid escape", 1, 7},
           {"\"\\u12", "EOF while parsing a string", 1, 5},
           {"\"\\udc00\"", "lone leading surrogate in hex escape", 1, 7},
           {"\"\\ud800x\"", "unexpected end of hex escape", 1, 8},
           {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
           {"\"\t\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 2},
           {"\"\xC3\"", "invalid unicode code point", 1, 2},
           {"{}\n\n  x", "trailing characters", 3, 3},
       }) {
    const Fault f = fault_of(c.text);
    EXPECT_EQ(f.message, c.message) << c.text;
    EXPECT_EQ(f.at, (JsonTextPosition{c.line, c.column})) << c.text;
  }
}

TEST(JsonTextReader, OpensAtMost127LevelsAtOnce) {
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(parse_json_strict(nested(127)).has_value());
  const Fault too_deep = fault_of(nested(128));
  EXPECT_EQ(too_deep.message, "recursion limit exceeded");
  // The 128th bracket is the one refused, not the first or the last byte of the text.
  EXPECT_EQ(too_deep.at.column, 128u);
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  // Objects draw on the same allowance as arrays.
  EXPECT_EQ(fault_of(objects + "1" + std::string(128, '}')).message, "recursion limit exceeded");
  // Closing a level gives it back: many levels in a row, never more than 127 at once.
  std::string siblings = "[";
  // The outer array holds one level and each sibling 126 more, which makes exactly 127. A level
  // not given back would make the second sibling fail.
  for (int i = 0; i < 300; ++i) siblings += (i ? "," : "") + nested(126);
  EXPECT_TRUE(parse_json_strict(siblings + "]").has_value());
}

// A plain run, read sixteen or eight bytes at a time, ends at the first quotation mark, backslash or
// control byte wherever it stands among bytes of any other value, from any start, or at the end.
TEST(JsonTextReader, EndsAPlainRunAtItsFirstByteThatNeedsDecoding) {
  // Holds the direct neighbours of the stopping bytes: space is next to the control range, ! and #
  // surround the quotation mark, [ and ] the backslash. Bytes from 0x80 up would show a signed
  // comparison going wrong.
  const std::string fillers("a !#[]\x7f\x80\xff", 9);
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end.
  const std::string stops("\"\\\x00\x01\n\x1f", 6);
  for (char filler : fillers) {
    // Forty bytes cover two steps of sixteen and one of eight, and the lengths between leave
    // shorter tails.
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string plain(length, filler);
      // Starting up to three bytes in shifts the steps against the text; the bound keeps the start
      // within short texts.
      for (std::size_t from = 0; from <= std::min<std::size_t>(length, 3); ++from) {
        ASSERT_EQ(json_plain_run_length(plain, from), length - from) << int(filler) << " " << length << " " << from;
        for (std::size_t at = from; at < length; ++at) {
          for (char stop : stops) {
            std::string text = plain;
            text[at] = stop;
            // A second stop at the end makes sure that the first one is reported when several are
            // present.
            if (at + 1 < length) text[length - 1] = stop;
            ASSERT_EQ(json_plain_run_length(text, from), at - from)
                << int(stop) << " at " << at << " of " << length << " from " << from << " among " << int(filler);
          }
        }
      }
    }
  }
}

TEST(JsonTextReader, TakesPlainStringsWhereTheyStandAndDecodesEscapedOnes) {
  const std::string text = R"(["plain","caf\u00e9","\ud83d\ude00","\"q\"","é"])";
  JsonTextReader reader(text);
  ASSERT_TRUE(reader.begin_array());
  bool first = true;
  bool has = false;
  std::vector<std::string> seen;
  std::vector<bool> in_text;
  while (reader.next_element(first, has) && has) {
    std::string_view s;
    ASSERT_TRUE(reader.read_string(s));
    // Copied at once, since a decoded string is only valid until the next one is read.
    seen.emplace_back(s);
    in_text.push_back(s.data() >= text.data() && s.data() < text.data() + text.size());
  }
  EXPECT_TRUE(reader.finish());
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "\"q\"", "é"}));
  // Only the escaped strings had to be decoded elsewhere; the raw é is beyond ASCII but still
  // taken in place.
  EXPECT_EQ(in_text, (std::vector<bool>{true, false, false, false, true}));
}

TEST(JsonTextReader, OutOfRangeNumbersCanBeLeftToTheCaller) {
  JsonTextReader::Options options;
  options.refuse_out_of_range_numbers = false;
  JsonTextReader reader("-1e400", options);
  JsonNumber n;
  ASSERT_TRUE(reader.read_number(n));
  // The exponent of 400 is too large for a double, so the option turns the fault into an infinity.
  EXPECT_TRUE(std::isinf(n.float_value()));
  EXPECT_FALSE(reader.last_number_was_integer());
}

}  // namespace
}  // namespace norvex::core
