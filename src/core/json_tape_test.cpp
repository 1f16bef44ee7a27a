/*
 * Feeds texts through a JsonTextReader into a JsonTape and inspects the tape from its root. The
 * text has to stay alive beside the tape, because strings without escapes are views into it. Where
 * a whole value matters, the tape is turned into a tree and compared with what parse_json_strict
 * or the compact writer gives.
 */
#include "core/json_tape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::core {
namespace {

TEST(JsonTape, HoldsOneValueInTextOrderWithTypedNumbers) {
  const std::string text = R"(  {"a":[1,-2,2.5,-0,true,null],"b\u0061":"x\ny","c":{}} , "rest")";
  JsonTextReader reader(text);
  JsonTape tape;
  ASSERT_TRUE(tape.read(reader));
  EXPECT_EQ(reader.rest(), R"( , "rest")");  // exactly the one value was taken
  const JsonTapeValue root = tape.root();
  ASSERT_TRUE(root.is_object());
  EXPECT_EQ(root.size(), 3u);
  std::vector<std::string> names;
  for (const auto& member : root.members()) names.emplace_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "ba", "c"}));

  // The first child of the object is the name "a", so next() is needed to reach its array.
  const JsonTapeValue a = root.first_child().next();
  std::vector<JsonNumber::Kind> kinds;
  for (JsonTapeValue e : a.elements()) {
    if (e.is_number()) kinds.push_back(e.as_number().kind());
  }
  EXPECT_EQ(kinds, (std::vector<JsonNumber::Kind>{JsonNumber::Kind::Unsigned, JsonNumber::Kind::Signed,
                                                   JsonNumber::Kind::Float, JsonNumber::Kind::Float}));
  auto members = root.members().begin();
  const auto second = *++members;
  EXPECT_EQ(second.value.as_string(), "x\ny");
  EXPECT_EQ(root.to_json_value(), *parse_json_strict(R"({"a":[1,-2,2.5,-0.0,true,null],"ba":"x\ny","c":{}})"));
}

TEST(JsonTape, PlainStringsAreViewsOfTheText) {
  const std::string text = R"(["plain","esc\"aped"])";
  JsonTextReader reader(text);
  JsonTape tape;
  ASSERT_TRUE(tape.read(reader));
  auto it = tape.root().elements().begin();
  const std::string_view plain = (*it).as_string();
  const std::string_view escaped = (*++it).as_string();
  // Offset 2 lies past the bracket and the opening quotation mark, so equal addresses show that
  // nothing was copied.
  EXPECT_EQ(plain.data(), text.data() + 2);
  EXPECT_EQ(escaped, "esc\"aped");
  EXPECT_FALSE(escaped.data() >= text.data() && escaped.data() < text.data() + text.size());
}

TEST(JsonTape, RepeatedNamesKeepTheirFirstPlaceAndLastValueAsATree) {
  const std::string text = R"({"a":1,"b":2,"a":3})";
  JsonTextReader reader(text);
  JsonTape tape;
  ASSERT_TRUE(tape.read(reader));
  // The tape counts both members named "a", while the tree merges them: 3 replaces 1 but stays
  // ahead of "b".
  EXPECT_EQ(tape.root().size(), 3u);
  EXPECT_EQ(write_json_compact(tape.root().to_json_value()), R"({"a":3,"b":2})");
}

TEST(JsonTape, TakesTheReadersFaultsAndNesting) {
  // The second text opens 128 levels, one more than the default allowance lets be open at once.
  for (const std::string& text : {std::string(R"([1,)"), std::string(128, '[') + std::string(128, ']')}) {
    JsonTextReader reader(text);
    JsonTape tape;
    EXPECT_FALSE(tape.read(reader)) << text;
    EXPECT_TRUE(reader.failed());
  }
}

}  // namespace
}  // namespace norvex::core
