#include <gtest/gtest.h>

#include "core/json.hpp"

namespace norvex::core {
namespace {

TEST(JsonPretty, IndentsTwoSpacesPerLevel) {
  const auto value = parse_json_strict(R"({"a":1,"b":[],"c":{},"d":[{"e":null,"f":"x\"y"},true],"g":{"h":[2]}})");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(write_json_pretty(*value),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [],\n"
            "  \"c\": {},\n"
            "  \"d\": [\n"
            "    {\n"
            "      \"e\": null,\n"
            "      \"f\": \"x\\\"y\"\n"
            "    },\n"
            "    true\n"
            "  ],\n"
            "  \"g\": {\n"
            "    \"h\": [\n"
            "      2\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(write_json_compact(*value), R"({"a":1,"b":[],"c":{},"d":[{"e":null,"f":"x\"y"},true],"g":{"h":[2]}})");
}

}  // namespace
}  // namespace norvex::core
