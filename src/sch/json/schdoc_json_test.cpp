#include "sch/json/schdoc_json.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/testing_expected.hpp"
#include "sch/record_common.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::sch::json {
namespace {

using schdoc::testing::compound_file;
using schdoc::testing::warehouse;

schdoc::SchDocument read(const std::map<std::string, std::string>& streams) {
  return norvex::testing::value_or_fail(schdoc::parse_named_schdoc_bytes(compound_file(streams), "dir/sub\\Board.SchDoc"));
}

TEST(SchDocJson, HeaderCountsAndRecordObjects) {
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31|FontIdCount=2|Size1=10|FontName1=Arial|Bold1=T|Underline1=T|Rotation1=90"
                                      "|Size2=8|FontName2=Courier",
                                      "|RECORD=17|OwnerIndex=0|Style=7", "|RECORD=17|OwnerIndex=0|IsCrossSheetConnector=T",
                                      "|RECORD=27|OwnerIndex=0|Count=123|Code=007|Width=1.5|Flag=T|ObjectIndex=9"})},
            {"Additional", warehouse({"|RECORD=25|OwnerIndex=0|Text=N\t1"})}});
  auto text = serialize_schdoc_json(document);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  EXPECT_NE(text->find(R"("Header": {
    "Filename": "Board.SchDoc",
    "ObjectCount": 5,)"),
            std::string::npos)
      << *text;
  for (const char* expected : {R"("PowerPortCount": 1,)", R"("CrossSheetConnectorCount": 1,)", R"("WireCount": 1,)",
                               R"("NetLabelCount": 1,)", R"("FontCount": 2,)",
                               R"("FontID": 1,
        "FontName": "Arial",
        "FontSize": 10,
        "Bold": true
      },)",
                               R"("ObjectType": "Wire",
      "ObjectIndex": 9,
      "OwnerIndex": 0,
      "Count": 123,
      "Code": "007",
      "Width": "1.5",
      "Flag": true)",
                               R"("ObjectType": "Net Label",
      "ObjectIndex": 4,)",
                               R"("Text": "N\t1")"}) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
  EXPECT_EQ(text->find("\"RECORD\""), std::string::npos);
  EXPECT_EQ(text->find("\"Underline\": true"), std::string::npos);
  EXPECT_EQ(text->back(), '}');
}

TEST(SchDocJson, TaggedFormAndItsLowerLimit) {
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31"})}});
  auto untagged = serialize_schdoc_json(document);
  ASSERT_TRUE(untagged.has_value());
  auto tagged = serialize_schdoc_json_tagged(document, document.limits.json_output_bytes);
  ASSERT_TRUE(tagged.has_value());
  EXPECT_TRUE(tagged->starts_with("{\n  \"schema\": \"norvex_tembly.schdoc.interop.a0\",\n  \"document\": {\n    \"Header\""));

  auto refused = serialize_schdoc_json_tagged(document, 40);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("resource: \"json_output_bytes\""), std::string::npos);
  EXPECT_NE(refused.error().structured().find("limit: 40,"), std::string::npos);

  schdoc::SchDocument over = document;
  over.limits.json_recursion_depth = 129;
  auto invalid = serialize_schdoc_json(over);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_NE(invalid.error().structured().find("json_recursion_depth"), std::string::npos);
}

TEST(SchDocJson, IntegerOutOfRangeFailsTheRendering) {
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31|Big=9223372036854775808"})}});
  auto text = serialize_schdoc_json(document);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().structured(),
            "InvalidValue { operation: \"serialize schematic JSON\", field: \"numeric field\", reason: \"integer "
            "9223372036854775808 exceeds signed i64\" }");
}

TEST(SchDocJson, FieldsShowWhatEachRecordWritesBack) {
  // A sheet symbol writes its location as a number again; a net label keeps the text it read.
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=15|OwnerIndex=0|Location.X= 10|Location.Y=0010",
                                      "|RECORD=25|OwnerIndex=0|Location.X= 10|Text=A"})}});
  // An edited record shows its new value in the place of the old one.
  document.in(schdoc::Warehouse::FileHeader).records[2].common_mut().owner_index = 1;
  auto text = serialize_schdoc_json(document);
  ASSERT_TRUE(text.has_value()) << text.error().structured();
  for (const char* expected : {R"("ObjectType": "Sheet Symbol",
      "ObjectIndex": 1,
      "OwnerIndex": 0,
      "Location.X": 10,
      "Location.Y": 10
    },)",
                               R"("ObjectType": "Net Label",
      "ObjectIndex": 2,
      "OwnerIndex": 1,
      "Location.X": " 10",
      "Text": "A"
    })"}) {
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
}

TEST(SchDocJson, OutputLimitRefusesTheFirstPieceBeyondIt) {
  schdoc::SchDocument document = read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=25|Text=abcdefgh"})}});
  auto whole = serialize_schdoc_json_tagged(document, document.limits.json_output_bytes);
  ASSERT_TRUE(whole.has_value()) << whole.error().structured();
  EXPECT_EQ(serialize_schdoc_json_tagged(document, whole->size()).value(), *whole);
  // The text of a value goes out as one piece, so a limit inside it reports where it ends.
  const std::uint64_t text_at = whole->find("abcdefgh");
  struct Case {
    std::uint64_t limit;
    std::uint64_t actual;
  };
  for (const Case& c : {Case{whole->size() - 1, whole->size()}, Case{text_at + 3, text_at + 8}, Case{0, 1}}) {
    auto refused = serialize_schdoc_json_tagged(document, c.limit);
    ASSERT_FALSE(refused.has_value()) << c.limit;
    EXPECT_EQ(refused.error().structured(),
              fmt::format("LimitExceeded {{ resource: \"json_output_bytes\", actual: {}, limit: {}, stream: None, "
                          "record_index: None, byte_offset: None }}",
                          c.actual, c.limit));
  }
}

TEST(SchDocJson, ARefusedValueOutranksTheLimits) {
  schdoc::SchDocument document =
      read({{"FileHeader", warehouse({"|RECORD=31", "|RECORD=25|Text=a", "|RECORD=25|Big=9223372036854775808"})}});
  auto refused = serialize_schdoc_json_tagged(document, 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("InvalidValue"), std::string::npos) << refused.error().structured();

  schdoc::SchDocument small = read({{"FileHeader", warehouse({"|RECORD=31"})}});
  small.limits.json_recursion_depth = 129;
  auto invalid = serialize_schdoc_json_tagged(small, 10);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_NE(invalid.error().structured().find("json_recursion_depth"), std::string::npos);
}

}  // namespace
}  // namespace norvex::sch::json
