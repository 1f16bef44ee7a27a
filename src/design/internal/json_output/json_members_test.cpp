#include "design/json_documents.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>


namespace norvex::design::internal::json_output {
namespace {

// Every kind of name map the products carry is written as one object: its names in ascending
// byte order whatever order they were given in, a value of its kind after each, "{}" when empty,
// and the layout and depth it is given passed on to the values it nests.
TEST(JsonMembers, EveryNameMapIsAnObjectOfItsNamesInOrder) {
  using core::JsonValue;
  const auto texts = StringMap::from_entries({{"b", "say \"hi\""}, {"a", "1"}});
  const auto values = JsonMemberMap::from_entries(
      {{"o", JsonValue::object({{"k", JsonValue::boolean(true)}})}, {"n", JsonValue::integer(-2)}});
  const auto lists = core::SortedNameMap<std::vector<std::string>>::from_entries({{"z", {}}, {"y", {"p", "q"}}});
  const auto identity = GraphSourceIdentity::from_entries(
      {{"uid", std::string("u1")}, {"index", std::int64_t{-3}}, {"flag", true},
       {"path", std::vector<JsonValue>{JsonValue::string("a"), JsonValue()}}});
  struct Case {
    const char* name;
    std::function<bool(JsonByteVec&)> write;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"texts", [&](JsonByteVec& s) { return write_string_map(s, texts); }, R"({"a":"1","b":"say \"hi\""})"},
      {"no texts", [](JsonByteVec& s) { return write_string_map(s, StringMap{}); }, "{}"},
      {"JSON values", [&](JsonByteVec& s) { return write_json_map(s, values); }, R"({"n":-2,"o":{"k":true}})"},
      {"JSON values, pretty and one level in",
       [&](JsonByteVec& s) { return write_json_map(s, values, core::JsonLayout::Pretty, 1); },
       "{\n    \"n\": -2,\n    \"o\": {\n      \"k\": true\n    }\n  }"},
      {"no JSON values", [](JsonByteVec& s) { return write_json_map(s, JsonMemberMap{}); }, "{}"},
      {"lists in a row", [&](JsonByteVec& s) { return write_value(s, lists); }, R"({"y":["p","q"],"z":[]})"},
      {"source identity", [&](JsonByteVec& s) { return write_json(s, identity); },
       R"({"flag":true,"index":-3,"path":["a",null],"uid":"u1"})"},
      {"no source identity", [](JsonByteVec& s) { return write_json(s, GraphSourceIdentity{}); }, "{}"},
  };
  for (const Case& c : cases) {
    JsonByteVec sink = JsonByteVec::growable();
    ASSERT_TRUE(c.write(sink)) << c.name;
    EXPECT_EQ(sink.bytes(), c.text) << c.name;
  }
}

}  // namespace
}  // namespace norvex::design::internal::json_output
