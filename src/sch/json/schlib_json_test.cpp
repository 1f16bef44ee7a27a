/*
 * Exercises the SchLib JSON export end to end: small libraries built in memory, and one example
 * file, are serialized and the text is checked by fragment, as a whole, or by parsing it back.
 * Helpers turn a library into a parsed value, or into a string holding either the text or the
 * error, so that success and refusal can be compared alike. One shared library, with converted
 * fields, a pin and an authored record, serves both the comparison with the value renderer and the
 * check of member names. The other tests cover owners, fonts, binary pins and the order of
 * refusals.
 */
#include "sch/json/schlib_json.hpp"

#include <gtest/gtest.h>

#include "core/base64.hpp"
#include "core/json.hpp"
#include "sch/json/interop_render.hpp"
#include "sch/typed_record/record_json_fields.hpp"
#include "sch/pins/pin.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/schlib/schlib_test_support.hpp"
#include "sch/storage/blob.hpp"

namespace norvex::sch::json {
namespace {

using schlib::testing::make_library;
using schlib::testing::make_symbol;
using schlib::testing::rectangle;

// Each field stands for one conversion rule. Text, UniqueID and DESIMP0 are text keys, so their
// digits stay strings, while Width and DESIMP go through the converter and become numbers: 007
// prints as 7. T becomes true, and 10k, which is no number, stays a string.
TEST(SchLibJson, SymbolObjectsWithOwnersAndFieldValues) {
  auto symbol = make_symbol("RES", "RES",
                            {rectangle(),
                             {{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Text", "007"}, {"Width", "007"}, {"Scale", "0.1"},
                              {"Shown", "T"}, {"Size", "10k"}, {"UniqueID", "12345678"}, {"DESIMP0", "5"}, {"DESIMP", "5"}}},
                            "A resistor");
  // The stored count is one more than the exported one: max(5, 2) - 1 gives the PartCount of 4
  // expected below.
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
    // Each fragment spans several lines, so it also fixes member order and indentation. The last
    // one ends with the closing brace, which proves that OwnerIndex comes after all the fields
    // although it was stored second.
    EXPECT_NE(text->find(expected), std::string::npos) << expected << "\n" << *text;
  }
  // The root component carries no owner.
  const auto root = text->find(R"("ObjectType": "Component")");
  // The root is written first, so the text between the two ObjectType members holds the whole root
  // object and nothing of the child's own members.
  const auto first_child = text->find(R"("ObjectType": "Rectangle")");
  EXPECT_EQ(text->substr(root, first_child - root).find("\"OwnerIndex\""), std::string::npos);

  auto tagged = serialize_schlib_json_tagged(library);
  ASSERT_TRUE(tagged.has_value());
  EXPECT_TRUE(tagged->starts_with("{\n  \"schema\": \"norvex_tembly.schlib.interop.a0\",\n  \"document\": {"));
}

// The failure arises while the record at position 1 is read, after part of the text has been
// written. The export must return the error and not the partial text.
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
  // The header goes by font_count_as_read, which is 0 here, so Fonts is left out even though the
  // table is not empty.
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
  // The default font stays first and becomes FontID 1, as the IDs in the expected text follow the
  // table's order from 1.
  written.fonts.fonts = {written.fonts.fonts[0], courier, rotated};
  // Writing and reading back makes the logical count match the new table. Setting the table alone
  // would leave the count behind, and the export would refuse the library.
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
  // The table now has 4 fonts against a logical count of 3. The message names the untagged
  // operation even for the tagged export, because the header check uses one fixed text for both.
  auto refused = serialize_schlib_json_tagged(read);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            "Invariant { operation: \"serialize SchLib JSON\", reason: \"logical JSON font count differs from the dense "
            "font table\" }");
}

// The library's text read back, or a failure of the test.
core::JsonValue written_library(const schlib::SchLibrary& library) {
  auto text = serialize_schlib_json(library);
  if (!text) {
    // The failure is recorded without ending the calling test, so callers assert that the result
    // is an object before they look inside it.
    ADD_FAILURE() << text.error().structured();
    return {};
  }
  auto value = core::parse_json_strict(*text);
  if (!value) {
    ADD_FAILURE() << *text;
    return {};
  }
  return std::move(*value);
}

// The returned reference points into the library value, which must therefore outlive it: pass a
// named value, not a temporary. The value must already be known to be a library document.
const core::JsonValue::Array& symbol_objects(const core::JsonValue& library, std::size_t symbol) {
  return library.find("Symbols")->as_array()[symbol].find("Objects")->as_array();
}

TEST(SchLibJson, PinsExportTheirBinaryRecordWithTheNormalizedOwner) {
  auto symbol = make_symbol("P", "P",
                            {rectangle(), rectangle(),
                             {{"RECORD", "2"}, {"OwnerIndex", "7"}, {"Name", "IN"}, {"Designator", "3"},
                              {"PinLength", "20"}, {"Location.X", "-30"}, {"Electrical", "4"}}});
  // The pin is record 3, since the component is at 0 and the rectangles at 1 and 2. Its normalized
  // owner becomes 0 while the record itself still holds 7, so the two can be told apart in the
  // output.
  symbol.owner_indices[3] = 0;
  const core::JsonValue library = written_library(make_library({symbol}));
  ASSERT_TRUE(library.is_object());
  const core::JsonValue& pin = symbol_objects(library, 0)[3];
  // ObjectType, ObjectIndex, BinaryData and _binary_record_type. There is no OwnerIndex member,
  // because a pin's owner is patched into its binary record.
  ASSERT_EQ(pin.as_object().size(), 4u);
  EXPECT_EQ(pin.as_object()[0].second.as_string(), "Pin");
  EXPECT_EQ(pin.as_object()[1].second.as_u64(), std::optional<std::uint64_t>(3));
  EXPECT_EQ(pin.as_object()[3].first, "_binary_record_type");
  EXPECT_EQ(pin.as_object()[3].second.as_u64(), std::optional<std::uint64_t>(2));

  const std::string& base64 = pin.as_object()[2].second.as_string();
  EXPECT_EQ(base64.size() % 4, 0u);
  // The export compresses and then encodes, so the test decodes Base64 first and decompresses
  // second.
  const auto packed = core::decode_base64_canonical(base64);
  ASSERT_TRUE(packed.has_value());
  auto bytes = decompress_blob(*packed, BlobContext{});
  ASSERT_TRUE(bytes.has_value()) << bytes.error().structured();
  auto stored = encode_binary_pin(*symbol.records.records()[3].get_if<SchRecordVariant::Pin>());
  ASSERT_TRUE(stored.has_value());
  ASSERT_EQ(bytes->size(), stored->size());
  EXPECT_EQ(static_cast<std::uint8_t>((*stored)[1]), 7);  // the owner the pin held
  // Byte 0 is the record type and bytes 1 to 4 are the owner, low byte first. The explicit length
  // is needed because the literal contains zero bytes, at the first of which the string would
  // otherwise end.
  EXPECT_EQ(bytes->substr(0, 5), std::string("\x02\0\0\0\0", 5));
  EXPECT_EQ(bytes->substr(5), stored->substr(5));

  // One above the largest signed 32-bit value, 2147483647, so it no longer fits the four owner
  // bytes.
  symbol.owner_indices[3] = 2147483648u;
  auto refused = serialize_schlib_json(make_library({symbol}));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(),
            "Invariant { operation: \"serialize SchLib JSON\", reason: \"normalized pin owner exceeds signed i32\" }");
}

// A library of the records the export treats apart: a symbol with converted fields, one whose
// pins go out as binary records, and one holding a record built rather than read, which kept
// no fields.
schlib::SchLibrary library_of_every_record_form() {
  // The stored ObjectIndex field has the same name as a member the export adds itself, and the tab
  // in Text has to be escaped in JSON.
  auto fields = make_symbol("RES", "RES",
                            {rectangle(), {{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Width", "007"}, {"Scale", "0.1"},
                                           {"ObjectIndex", "T"}, {"Text", "a\tb"}}},
                            "A resistor");
  auto pins = make_symbol("P", "P", {{{"RECORD", "2"}, {"OwnerIndex", "0"}, {"Name", "IN"}, {"Designator", "3"}}});
  std::vector<SchRecord> built;
  built.push_back(norvex::testing::value_or_fail(author_record(SchRecordKind::HarnessEntry)));
  auto authored = schlib::testing::make_symbol_of("H", "H", std::move(built));
  return make_library({fields, pins, authored});
}

std::string streamed_library(const schlib::SchLibrary& library, bool tagged) {
  auto text = tagged ? serialize_schlib_json_tagged(library) : serialize_schlib_json(library);
  // An exported document begins with a brace, so the prefix cannot be mistaken for one.
  return text ? *text : "error: " + text.error().structured();
}

// The text's own value rendered under the library's limits: the text or the error.
std::string rendered_value(const std::string& text, const schlib::SchLibrary& library) {
  auto value = core::parse_json_strict(text);
  if (!value) return "error: not JSON";
  auto rendered = render_interop_json(*value, library.limits);
  return rendered ? *rendered : "error: " + rendered.error().structured();
}

// The export is written as its records are read; it must be the rendering of its own value,
// and under a byte limit it must refuse the same piece with the same count.
TEST(SchLibJson, WrittenAsReadIsTheRenderedValue) {
  auto example = schlib::open_schlib(std::string(NORVEX_SOURCE_DIR) + "/examples/Example.SchLib");
  ASSERT_TRUE(example.has_value()) << example.error().structured();
  for (schlib::SchLibrary library : {*example, library_of_every_record_form()}) {
    for (bool tagged : {false, true}) {
      const std::string whole = streamed_library(library, tagged);
      ASSERT_FALSE(whole.starts_with("error: ")) << whole;
      EXPECT_EQ(rendered_value(whole, library), whole);
      // The first two limits lie on either side of the boundary, the exact size and one byte less.
      // The others stop the output midway and at its very start.
      for (std::uint64_t limit : {std::uint64_t{whole.size()}, std::uint64_t{whole.size() - 1}, std::uint64_t{whole.size() / 2},
                                  std::uint64_t{0}}) {
        schlib::SchLibrary limited = library;
        limited.limits.json_output_bytes = limit;
        // The reference value is parsed from the complete text, so only its rendering is subject
        // to the limit.
        EXPECT_EQ(streamed_library(limited, tagged), rendered_value(whole, limited)) << limit;
      }
    }
  }
}

// Which refusal wins: a header whose fonts do not match, then a record that cannot be shown,
// then limits out of range, then the output limit.
TEST(SchLibJson, RefusalsComeInTheirOrder) {
  schlib::SchLibrary library =
      make_library({make_symbol("A", "A", {{{"RECORD", "4"}, {"OwnerIndex", "0"}, {"Width", "inf"}}})});
  // All the faults are set up together and then removed from the strongest down, so each
  // expectation shows which one wins. A depth of 129 is out of range, while 128 is accepted below.
  library.limits.json_recursion_depth = 129;
  library.limits.json_output_bytes = 1;
  // The bad width is reported although one byte of output is long exceeded, because records are
  // still read after the limit has been passed.
  EXPECT_NE(streamed_library(library, false).find("non-finite float inf"), std::string::npos);
  library.font_count_as_read = 5;
  EXPECT_NE(streamed_library(library, true).find("logical JSON font count"), std::string::npos);
  // A new library also resets the font count and the limits, so both limits are set again.
  library = make_library({make_symbol("A", "A")});
  library.limits.json_recursion_depth = 129;
  library.limits.json_output_bytes = 1;
  EXPECT_NE(streamed_library(library, false).find("json_recursion_depth"), std::string::npos);
  library.limits.json_recursion_depth = 128;
  EXPECT_NE(streamed_library(library, false).find("resource: \"json_output_bytes\""), std::string::npos);
}

// A record other than a pin shows the fields record_json_fields gives for it, OwnerIndex last;
// also a record built rather than read.
TEST(SchLibJson, TextRecordsShowTheirJsonFields) {
  const schlib::SchLibrary library = library_of_every_record_form();
  const core::JsonValue written = written_library(library);
  ASSERT_TRUE(written.is_object());
  for (std::size_t s = 0; s < library.symbols.size(); ++s) {
    const auto& records = library.symbols[s].records.records();
    const auto& objects = symbol_objects(written, s);
    ASSERT_EQ(objects.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Pins show their binary record instead of fields, as tested above.
      if (records[i].variant() == SchRecordVariant::Pin) continue;
      auto fields = record_json_fields(records[i]);
      ASSERT_TRUE(fields.has_value());
      std::vector<std::string> expected{"ObjectType", "ObjectIndex"};
      for (const auto& field : fields->fields()) {
        // RECORD is never shown, OwnerIndex is added at the end from the normalized owner, and
        // ObjectIndex already stands at the front of the list.
        if (field.key == "RECORD" || field.key == "OwnerIndex" || field.key == "ObjectIndex") continue;
        expected.emplace_back(field.key);
      }
      if (i != 0) expected.emplace_back("OwnerIndex");
      std::vector<std::string> names;
      for (const auto& member : objects[i].as_object()) names.push_back(member.first);
      // Comparing the whole lists checks the order of the names as well, and would reveal a
      // duplicate.
      EXPECT_EQ(names, expected) << library.symbols[s].storage_name << " " << i;
    }
  }
}

}  // namespace
}  // namespace norvex::sch::json
