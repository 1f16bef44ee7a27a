/*
 * Checks the compact identity texts against literal JSON, byte for byte. Since these texts decide
 * whether two facts are the same, a change in member order, escaping or the spelling of a kind
 * would make equal facts look different. The first test writes records built in memory; the second
 * reads one key from differently arranged JSON and expects a single text.
 */
#include "review_documents/compact_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "review_documents/review_documents.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;
using testing::read_text_as;

// Definition and document are fixed, so keys built here differ only by owner, ordinal and field.
cv::FieldKey ordinal_key(std::optional<std::string> owner, std::int64_t ordinal, jo::SourceFieldName field) {
  return cv::FieldKey{"D", jo::SchematicSourceKey{"a.SchDoc", jo::SourceOrdinalLocator{std::move(owner), jo::SchematicObjectKind::NetLabel, ordinal}},
                      field};
}

TEST(CompactTexts, KeysAndOccurrencesByteForByte) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The definition text is left to the caller because it carries the characters whose escaping is
  // under test.
  const auto uid_key = [](std::string definition, jo::SchematicObjectKind kind) {
    return cv::FieldKey{std::move(definition), jo::SchematicSourceKey{"p", jo::PersistedUidLocator{"k1", kind, "U"}},
                        jo::SourceFieldName::Text};
  };
  for (const Case& c : std::vector<Case>{
           {net_occurrence_text(jo::NetOccurrence{{"A", "B"}, "x\"y"}), R"({"instance_path":["A","B"],"net_ref":"x\"y"})"},
           {net_occurrence_text(jo::NetOccurrence{{}, "GND"}), R"({"instance_path":[],"net_ref":"GND"})"},
           {field_key_text(ordinal_key(std::nullopt, 5, jo::SourceFieldName::Name)),
            R"({"definition_ref":"D","source_key":{"kind":"schematic","document_path":"a.SchDoc","locator":)"
            R"({"kind":"source_ordinal","owner_source_key":null,"record_kind":"net_label","source_ordinal":5}},"field":"Name"})"},
           {field_key_text(ordinal_key("k1", -7, jo::SourceFieldName::Name)),
            R"({"definition_ref":"D","source_key":{"kind":"schematic","document_path":"a.SchDoc","locator":)"
            R"({"kind":"source_ordinal","owner_source_key":"k1","record_kind":"net_label","source_ordinal":-7}},"field":"Name"})"},
           {field_key_text(uid_key("q\"b\\t\t\x01\x7f\xc3\xa9/", jo::SchematicObjectKind::HarnessLayoutConnectionPoint)),
            "{\"definition_ref\":\"q\\\"b\\\\t\\t\\u0001\x7f\xc3\xa9/\",\"source_key\":{\"kind\":\"schematic\",\"document_path\":"
            "\"p\",\"locator\":{\"kind\":\"persisted_uid\",\"owner_source_key\":\"k1\",\"record_kind\":"
            "\"harness_layout_connection_point\",\"unique_id\":\"U\"}},\"field\":\"Text\"}"},
           {field_key_text(uid_key("\b\f\n\r\x1f", jo::SchematicObjectKind::ImplParams)).substr(0, 38),
            R"({"definition_ref":"\b\f\n\r\u001f","so)"},
           {impact_fact_text(cv::FieldImpact{jo::NetOccurrence{{"U1"}, "N"}, "p.PrjPcb", std::nullopt, "P1", "K", "", true}),
            R"({"target":{"instance_path":["U1"],"net_ref":"N"},"project_path":"p.PrjPcb","name":null,"page_ref":"P1",)"
            R"("physical_document_key":"K","effective_value":"","removed":true})"},
           {link_source_text(jo::SourceOccurrence{{"M"}, jo::SystemSourceKey{"s", jo::SystemObjectKind::PhysicalConnection, {0, -3}}}),
            R"({"instance_path":["M"],"source_key":{"kind":"system","document_path":"s","object_kind":"physical_connection","owner_path":[0,-3]}})"},
           {link_source_text(jo::SourceOccurrence{{}, jo::SystemDrawingSourceKey{"s", "page", 12}}),
            R"({"instance_path":[],"source_key":{"kind":"system_drawing","document_path":"s","page_member":"page","item_id":12}})"},
       }) {
    EXPECT_EQ(c.text, c.expected);
  }
}

// Field keys that differ only in their field differ only in the last member; the order in
// which a key's members were read never shows in its text.
TEST(CompactTexts, FieldKeyTextIsTheKeysIdentity) {
  const std::string name = field_key_text(ordinal_key(std::nullopt, 5, jo::SourceFieldName::Name));
  const std::string text = field_key_text(ordinal_key(std::nullopt, 5, jo::SourceFieldName::Text));
  // Cuts the closing "Name"} off the text, leaving the part that both keys must share.
  const std::string common = name.substr(0, name.size() - std::string(R"("Name"})").size());
  EXPECT_EQ(name, common + R"("Name"})");
  EXPECT_EQ(text, common + R"("Text"})");

  // The first form has the members of each object in reverse order. The second gives records as
  // arrays, where position stands for the member name, and writes the field as an object with a
  // null value. Both must read into the same key and so write the same text as the key built in
  // memory.
  for (const char* json : {
           R"({"field":"Name","source_key":{"locator":{"source_ordinal":5,"record_kind":"net_label","owner_source_key":null,"kind":"source_ordinal"},"document_path":"a.SchDoc","kind":"schematic"},"definition_ref":"D"})",
           R"(["D",["schematic","a.SchDoc",["source_ordinal",null,"net_label",5]],{"Name":null}])",
       }) {
    const auto read = read_text_as<cv::FieldKey>(json);
    // The read must succeed before its value is used; on failure the reader's own message is
    // shown.
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(field_key_text(*read), name) << json;
  }
}

}  // namespace
}  // namespace norvex::review_documents
