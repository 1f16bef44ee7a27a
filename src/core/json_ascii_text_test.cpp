#include "core/json_ascii_text.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::core {
namespace {

TEST(JsonAsciiStringBody, EscapesEverythingOutsidePrintableAsciiAndMeasuresWhatItWrites) {
  struct Case {
    std::string in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", ""},
           {"R1 = 10k", "R1 = 10k"},
           {"a\"b\\c/", "a\\\"b\\\\c/"},
           {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
           {std::string("\x00\x01\x1f", 3), "\\u0000\\u0001\\u001f"},
           {"\x7f~", "\\u007f~"},
           {"\xc3\xa9", "\\u00e9"},                      // U+00E9
           {"\xe2\x82\xac", "\\u20ac"},                  // U+20AC
           {"\xf0\x9f\x98\x80", "\\ud83d\\ude00"},       // U+1F600, a surrogate pair
           {"a\xff" "b", "a\\ufffdb"},                   // an invalid byte reads as U+FFFD
           {"net \xc3\xa9" "t\xc3\xa9 \"Q\"", "net \\u00e9t\\u00e9 \\\"Q\\\""},  // runs around escapes
           // Runs longer than one scanning step, with the first escape before, on and after a
           // step's edge, and a sequence across it.
           {"0123456789abcdefghijklmnopqrstuvwxyz0123", "0123456789abcdefghijklmnopqrstuvwxyz0123"},
           {"0123456789abcde\"ghijklmnopqrstuvwxyz", "0123456789abcde\\\"ghijklmnopqrstuvwxyz"},
           {"0123456789abcdef\\hijklmnopqrstuv\x7f", "0123456789abcdef\\\\hijklmnopqrstuv\\u007f"},
           {"0123456789abcdefg\x01ijklmnopqrstuvwxyz", "0123456789abcdefg\\u0001ijklmnopqrstuvwxyz"},
           {"0123456789abcde\xc3\xa9ghijklmnopqrstuvwxyz\n", "0123456789abcde\\u00e9ghijklmnopqrstuvwxyz\\n"},
           // One step exactly, and one byte more, with the escape in the last byte read.
           {"0123456789abcde\t", "0123456789abcde\\t"},
           {"0123456789abcdef~", "0123456789abcdef~"},
       }) {
    std::string out = "<";
    append_json_ascii_string_body(out, c.in);
    EXPECT_EQ(out, std::string("<") + c.out) << c.in;
    EXPECT_EQ(json_ascii_string_body_length(c.in), out.size() - 1) << c.in;
    EXPECT_EQ(is_plain_json_ascii(c.in), c.in == c.out) << c.in;
  }
}

}  // namespace
}  // namespace norvex::core
