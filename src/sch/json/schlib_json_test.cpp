#include "sch/json/schlib_json.hpp"

#include <gtest/gtest.h>

#include "sch/pins/blob.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::json {
namespace {

using schlib::testing::make_library;
using schlib::testing::make_symbol;
using schlib::testing::rectangle;

TEST(SchLibJson, SymbolObjectsWithOwnersAndFieldValues) {
  auto symbol = make_symbol("RES", "RES",
                            {rectangle(),
                             {{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Text", "007"}, {"Width", "007"}, {"Scale", "0.1"},
                              {"Shown", "T"}, {"Size", "10k"}, {"UniqueID", "12345678"}, {"DESIMP0", "5"}, {"DESIMP", "5"}}},
                            "A resistor");
  symbol.part_count = 5;
  schlib::SchLibrary library = make_library({symbol});
  auto text = serialize_schlib_json(library);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  for (const char* expected : {R"("SymbolCount": 1,)", R"("Name": "RES",
      "Description": "A resistor",
      "PartCount": 4,)",
                               R"("ObjectType": "Rectangle",
          "ObjectIndex": 1,)",
                               R"("Text": "007",
          "Width": 7,
          "Scale": 0.1,
          "Shown": true,
          "Size": "10k",
          "UniqueID": "12345678",
          "DESIMP0": "5",
          "DESIMP": 5,
          "OwnerIndex": 0
        })"}) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
  // The root component carries no owner.
  const auto root = text->find(R"("ObjectType": "Component")");
  const auto first_child = text->find(R"("ObjectType": "Rectangle")");
  EXPECT_EQ(text->substr(root, first_child - root).find("\"OwnerIndex\""), std::string::npos);

  auto tagged = serialize_schlib_json_tagged(library);
  ASSERT_TRUE(tagged.has_value());
  EXPECT_TRUE(tagged->starts_with("{\n  \"schema\": \"norvex_tembly.schlib.interop.a0\",\n  \"document\": {"));
}

TEST(SchLibJson, NonFiniteNumberFailsTheExport) {
  auto symbol = make_symbol("A", "A", {{{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Width", "inf"}}});
  auto text = serialize_schlib_json(make_library({symbol}));
  ASSERT_FALSE(text.has_value());
  EXPECT_NE(text.error().structured().find("non-finite float inf"), std::string::npos);
}

}  // namespace
}  // namespace norvex::sch::json
