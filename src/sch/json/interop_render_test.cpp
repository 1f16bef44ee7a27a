#include "sch/json/interop_render.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::sch::json {
namespace {

// ASCII is passed over eight bytes at a time; a problem must be found and placed wherever it
// falls among those steps.
TEST(InteropUtf8Problem, FindsTheFirstBadSequenceAnywhere) {
  struct Case {
    std::string text;
    const char* problem;  // none when the text is UTF-8
  };
  for (const Case& c : std::initializer_list<Case>{
           {"plain ASCII text longer than one step", nullptr},
           {"0123456\xC3\xA9" "89abcdef\xF0\x9F\x98\x80", nullptr},
           {"abcdefgh\xFF", "invalid utf-8 sequence of 1 bytes from index 8"},
           {"abcdefghijklmno\xC3", "incomplete utf-8 byte sequence from index 15"},
           {"0123456789abcdef01\xE2\x82", "incomplete utf-8 byte sequence from index 18"},
           {"0123456\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 7"},
           {"01234567\xE2\x82(", "invalid utf-8 sequence of 2 bytes from index 8"},
           {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
       }) {
    const auto problem = utf8_problem(c.text);
    if (c.problem == nullptr) {
      EXPECT_FALSE(problem.has_value()) << c.text << ": " << problem.value_or("");
    } else {
      EXPECT_EQ(problem.value_or("none"), c.problem) << c.text;
    }
  }
}

// Long runs of ASCII are passed over in larger blocks still: a byte that is not UTF-8 is found
// at every place among them, and a well-formed sequence anywhere passes.
TEST(InteropUtf8Problem, FindsABadByteAtEveryPlaceOfALongText) {
  for (std::size_t place = 0; place < 200; ++place) {
    std::string bad(200, 'a');
    bad[place] = '\xFF';
    EXPECT_EQ(utf8_problem(bad).value_or("none"),
              "invalid utf-8 sequence of 1 bytes from index " + std::to_string(place));
    std::string good(201, 'a');
    good.replace(place, 2, "\xC3\xA9");
    EXPECT_FALSE(utf8_problem(good).has_value()) << place;
  }
}

}  // namespace
}  // namespace norvex::sch::json
