#include "sch/json/interop_render.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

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

// A streamed document's text is given only when its limits are in range, it stayed within its
// output limit and it is UTF-8; each refusal outranks those after it.
TEST(LimitedInteropText, GivesTheTextOrItsFirstRefusal) {
  struct Case {
    const char* name;
    std::uint64_t output_limit;
    std::uint64_t recursion_depth;
    std::vector<std::string> pieces;
    const char* expected;  // the text, or the refusal's structured form
  };
  const SchDocumentLimits ceilings;
  const std::uint64_t output = ceilings.json_output_bytes;
  const std::uint64_t depth = ceilings.json_recursion_depth;
  for (const Case& c : std::initializer_list<Case>{
           {"within", 8, depth, {"{", "\"a\"", "}"}, "{\"a\"}"},
           {"at the limit", 5, depth, {"{", "\"a\"", "}"}, "{\"a\"}"},
           {"past the limit", 4, depth, {"{", "\"a\"", "}"},
            "LimitExceeded { resource: \"json_output_bytes\", actual: 5, limit: 4, stream: None, record_index: None, "
            "byte_offset: None }"},
           {"not UTF-8", output, depth, {"\"", "\xFF", "\""},
            "Invariant { operation: \"serialize test JSON\", reason: \"invalid utf-8 sequence of 1 bytes from index 1\" }"},
           {"past the limit and not UTF-8", 2, depth, {"\xFF", "abc"},
            "LimitExceeded { resource: \"json_output_bytes\", actual: 4, limit: 2, stream: None, record_index: None, "
            "byte_offset: None }"},
           {"limits out of range", output, depth + 1, {"\xFF", "{}"},
            "LimitExceeded { resource: \"json_recursion_depth\", actual: 129, limit: 128, stream: None, "
            "record_index: None, byte_offset: None }"},
       }) {
    SchDocumentLimits limits;
    limits.json_output_bytes = c.output_limit;
    limits.json_recursion_depth = c.recursion_depth;
    LimitedInteropText text(limits);
    for (const std::string& piece : c.pieces) EXPECT_TRUE(text.out().write(piece)) << c.name;
    auto taken = text.take("serialize test JSON");
    EXPECT_EQ(taken ? *taken : taken.error().structured(), c.expected) << c.name;
  }
}

// Under limits out of range nothing is kept, whatever the writers go on writing.
TEST(LimitedInteropText, KeepsNothingUnderLimitsOutOfRange) {
  SchDocumentLimits limits;
  limits.json_items += 1;
  LimitedInteropText text(limits);
  EXPECT_TRUE(text.out().write("{}"));
  EXPECT_TRUE(text.out().counter().exceeded());
  EXPECT_EQ(text.out().counter().committed(), 0u);
}

}  // namespace
}  // namespace norvex::sch::json
