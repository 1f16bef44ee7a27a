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

TEST(SchLibJson, HeaderFontsFollowTheLogicalFontCount) {
  // A new library holds the default font but has read none.
  auto fresh = serialize_schlib_json(make_library({}));
  ASSERT_TRUE(fresh.has_value()) << fresh.error().structured();
  EXPECT_EQ(*fresh, R"({
  "Header": {
    "Filename": "",
    "SymbolCount": 0,
    "FontCount": 0
  },
  "Symbols": []
})");

  schlib::SchLibrary written = make_library({make_symbol("A", "A")});
  FontEntry courier;
  courier.font_name = "Courier";
  courier.size = 8;
  courier.bold = true;
  FontEntry rotated;
  rotated.font_name = "Arial";
  rotated.size = 12;
  rotated.underline = true;
  rotated.strike_out = true;
  rotated.rotation = 90;
  written.fonts.fonts = {written.fonts.fonts[0], courier, rotated};
  schlib::SchLibrary read = schlib::testing::read_bytes(schlib::testing::build_bytes(written));
  ASSERT_EQ(read.font_count_as_read, 3u);
  auto text = serialize_schlib_json(read);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  EXPECT_NE(text->find(R"("FontCount": 3,
    "Fonts": [
      {
        "FontID": 1,
        "FontName": "Times New Roman",
        "FontSize": 10
      },
      {
        "FontID": 2,
        "FontName": "Courier",
        "FontSize": 8,
        "Bold": true
      },
      {
        "FontID": 3,
        "FontName": "Arial",
        "FontSize": 12,
        "Underline": true,
        "Strikeout": true,
        "Rotation": 90
      }
    ]
  },)"),
            std::string::npos)
      << *text;

  // A font added behind the library's back would make the list partial: refused.
  read.fonts.fonts.push_back(courier);
  auto refused = serialize_schlib_json_tagged(read);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            "Invariant { operation: \"serialize SchLib JSON\", reason: \"logical JSON font count differs from the dense "
            "font table\" }");
}

}  // namespace
}  // namespace norvex::sch::json
