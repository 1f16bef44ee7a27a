/*
 * Reads small JSON texts into the review vocabulary's types and pins both the values that come out
 * and the exact wording of each refusal. String builders assemble a document around one part under
 * test, read_text_as runs it through the text reader to the end of the input, and expect_refused
 * does the same for tables of bad texts. Because messages are compared whole, a change to a
 * member's name, a declaration order or an enumeration's word list shows up here as a failed
 * comparison. The tests share only constant strings, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "review_documents/review_documents.hpp"
#include "review_documents/review_reading_test_support.hpp"

namespace norvex::review_documents {
namespace {

namespace jo = design::internal::json_output;
namespace cv = design::internal::compiled_view;
using testing::expect_refused;
using testing::read_text_as;

// The null owner is written out on purpose: a locator that leaves the member out matches neither
// form, as the refusals below show.
const std::string kUidLocator =
    R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"net_label","unique_id":"U1"})";
// Built from kUidLocator during start-up, so it must stay below it: strings at namespace scope in
// one file are initialized in the order they are defined.
const std::string kKey = R"({"kind":"schematic","document_path":"a.SchDoc","locator":)" + kUidLocator + "}";

// Both arguments are raw JSON pasted in unchanged, which is why the default field carries its own
// quotes. Passing 0 therefore tests a number and passing {"Text":null} the object form of the
// name.
std::string field_key_with(const std::string& key, const std::string& field = R"("Name")") {
  return R"({"definition_ref":"D","source_key":)" + key + R"(,"field":)" + field + "}";
}

// The ordinal is pasted without quotes, so the caller picks its JSON type: 5 is an integer, 1.0 a
// floating point number and "5" with its quotes a string.
std::string ordinal_locator(const std::string& ordinal, const std::string& kind = R"("wire")") {
  return R"({"kind":"source_ordinal","owner_source_key":"k1","record_kind":)" + kind + R"(,"source_ordinal":)" +
         ordinal + "}";
}

// A schematic source key read straight from the text names the member at fault; inside its
// locator, a choice of two forms, every fault is the choice's.
TEST(ReviewVocabulary, SchematicSourceKeysInsideAFieldKey) {
  // The layouts are mixed: the field key is an object, its source key an array in declaration
  // order, and the locator an object again. Each record accepts either form whatever form encloses
  // it.
  const auto read = read_text_as<cv::FieldKey>(field_key_with(R"(["schematic","a.SchDoc",)" + kUidLocator + "]"));
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->source_key.document_path, "a.SchDoc");
  const auto& uid = std::get<jo::PersistedUidLocator>(read->source_key.locator);
  EXPECT_EQ(uid.record_kind, jo::SchematicObjectKind::NetLabel);
  EXPECT_FALSE(uid.owner_source_key.has_value());

  // A choice that tries its forms reports only that none fitted, so a wrong member, a missing one,
  // a misspelt kind and a fractional ordinal all end in this one message.
  const std::string mismatch = "data did not match any variant of untagged enum OwnedSourceLocator";
  // Wraps a locator in an otherwise good key, so that the locator alone can cause the refusal.
  const auto locator_key = [](const std::string& locator) {
    return R"({"kind":"schematic","document_path":"a","locator":)" + locator + "}";
  };
  // The first fault met in reading order decides the message. The key of kind "system" also has an
  // empty locator, yet its kind is named; "Kind" is refused as unknown before the absent members
  // count as missing. When several members are missing, the first declared is reported:
  // {"field":"Name"} lacks two and names definition_ref. An array with too few elements fails on
  // its length, one with too many on trailing characters.
  expect_refused<cv::FieldKey>({
      {field_key_with(R"(["schematic","a.SchDoc"])"), "invalid length 2, expected struct SchematicSourceKey with 3 elements"},
      {field_key_with(R"({"kind":"system","document_path":"a","locator":{}})"),
       "unknown variant `system`, expected `schematic`"},
      {field_key_with(R"({"kind":"schematic","document_path":"a"})"), "missing field `locator`"},
      {field_key_with(R"({"kind":"schematic","Kind":"schematic"})"),
       "unknown field `Kind`, expected one of `kind`, `document_path`, `locator`"},
      {field_key_with(locator_key(
           R"({"kind":"persisted_uid","owner_source_key":null,"record_kind":"wire","source_ordinal":5})")),
       mismatch},
      {field_key_with(locator_key(R"({"kind":"persisted_uid","record_kind":"wire","unique_id":"U"})")), mismatch},
      {field_key_with(locator_key(ordinal_locator("5", R"("Wire")"))), mismatch},
      {field_key_with(locator_key(ordinal_locator("1.0"))), mismatch},
      {field_key_with(kKey, R"("name")"), "unknown variant `name`, expected `Name` or `Text`"},
      {field_key_with(kKey, "0"), "expected value"},
      {field_key_with(kKey, R"({"Text":null,"Name":null})"), "expected value"},
      {R"({"field":"Name"})", "missing field `definition_ref`"},
      {R"({"definition_ref":"D","note":1})", "unknown field `note`, expected one of `definition_ref`, `source_key`, `field`"},
      {R"(["D",)" + kKey + "]", "invalid length 2, expected struct FieldKey with 3 elements"},
      {R"(["D",)" + kKey + R"(,"Name","x"])", "trailing characters"},
      {"null", "invalid type: null, expected struct FieldKey"},
  });
  const auto text_field = read_text_as<cv::FieldKey>(field_key_with(kKey, R"({"Text":null})"));
  ASSERT_TRUE(text_field.has_value()) << text_field.error().text();
  EXPECT_EQ(text_field->field, jo::SourceFieldName::Text);
}

// The three forms of a compiled source key are told apart by trying them; one more member in
// any of them leaves no form that reads.
TEST(ReviewVocabulary, CompiledSourceKeysInsideAnOccurrence) {
  // The kind comes second and in its object form, so choosing the system form cannot depend on the
  // tag being first or being a plain string.
  const auto system = read_text_as<jo::SourceOccurrence>(
      R"({"source_key":{"owner_path":[1,-2],"kind":{"system":null},"document_path":"s","object_kind":"pin_pair"},"instance_path":[]})");
  ASSERT_TRUE(system.has_value()) << system.error().text();
  EXPECT_EQ(std::get<jo::SystemSourceKey>(system->source_key),
            (jo::SystemSourceKey{"s", jo::SystemObjectKind::PinPair, {1, -2}}));
  // As an array the occurrence gives instance_path before source_key, and the key's own tag takes
  // the first position.
  const auto drawing = read_text_as<jo::SourceOccurrence>(
      R"([["M1"],["system_drawing","s","page",-1]])");
  ASSERT_TRUE(drawing.has_value()) << drawing.error().text();
  EXPECT_EQ(std::get<jo::SystemDrawingSourceKey>(drawing->source_key).item_id, -1);

  const std::string mismatch = "data did not match any variant of untagged enum CompiledSourceKey";
  // Owner path elements are signed 32-bit: -2 reads above, while 2147483648, one past the largest,
  // leaves no form that fits. A fault outside the key keeps its own message: the null path element
  // is refused before the empty key is tried, and in the last text the key is complete but the
  // occurrence around it is never closed.
  expect_refused<jo::SourceOccurrence>({
      {R"({"instance_path":[],"source_key":{"kind":"system","document_path":"s","object_kind":"pin","owner_path":[],"x":1}})",
       mismatch},
      {R"({"instance_path":[],"source_key":{"kind":"system","document_path":"s","object_kind":"pin","owner_path":[2147483648]}})",
       mismatch},
      {R"({"instance_path":[],"source_key":{"kind":"system","document_path":"s","object_kind":"Pin","owner_path":[]}})",
       mismatch},
      {R"({"instance_path":[null],"source_key":{}})", "invalid type: null, expected a string"},
      {R"({"instance_path":"A"})", "invalid type: string \"A\", expected a sequence"},
      {R"({"instance_path":[]})", "missing field `source_key`"},
      {R"([[]])", "invalid length 1, expected struct SourceOccurrence with 2 elements"},
      {R"({"instance_path":[],"source_key":{"kind":"system","document_path":"s","object_kind":"pin","owner_path":[]})",
       "EOF while parsing an object"},
  });
}

// Integers of 64 bits take the whole signed range and nothing written with a fraction; a record
// kind is one of 52 names, compared whole.
TEST(ReviewVocabulary, IntegersAndRecordKinds) {
  // Read directly as its own type, not through the choice of locators, so the refusals below name
  // the actual fault.
  const auto negative = read_text_as<jo::SourceOrdinalLocator>(ordinal_locator("-1"));
  ASSERT_TRUE(negative.has_value()) << negative.error().text();
  EXPECT_EQ(negative->source_ordinal, -1);
  EXPECT_EQ(negative->owner_source_key, "k1");
  EXPECT_EQ(negative->record_kind, jo::SchematicObjectKind::Wire);
  EXPECT_EQ(static_cast<int>(negative->record_kind), 19);

  // 9223372036854775808 is 2^63, one past the largest signed 64-bit value. 3.0 and 1e3 are whole
  // numbers in value but are refused for how they are written, and the message shows 1e3 as
  // 1000.0.
  expect_refused<jo::SourceOrdinalLocator>({
      {ordinal_locator("9223372036854775808"), "invalid value: integer `9223372036854775808`, expected i64"},
      {ordinal_locator("3.0"), "invalid type: floating point `3.0`, expected i64"},
      {ordinal_locator("1e3"), "invalid type: floating point `1000.0`, expected i64"},
      {ordinal_locator(R"("5")"), "invalid type: string \"5\", expected i64"},
  });

  struct Known {
    const char* json;
    int index;
  };
  // Samples from the first index, 0, to the last, 51, so a name inserted, dropped or moved in the
  // list shifts at least one of them.
  for (const Known& k : {Known{R"("line")", 0}, Known{R"("arc")", 4}, Known{R"("pin")", 11}, Known{R"({"note":null})", 17},
                         Known{R"("bus")", 20}, Known{R"("harness_layout_connection_point")", 41},
                         Known{R"("impl_params")", 51}}) {
    const auto kind = read_text_as<jo::SchematicObjectKind>(k.json);
    ASSERT_TRUE(kind.has_value()) << k.json;
    EXPECT_EQ(static_cast<int>(*kind), k.index) << k.json;
  }
  // One letter's case, a trailing space and a hyphen for an underscore: names are neither folded
  // nor trimmed.
  for (const char* unknown : {R"("Wire")", R"("wire ")", R"("net-label")"}) {
    const auto kind = read_text_as<jo::SchematicObjectKind>(unknown);
    ASSERT_FALSE(kind.has_value()) << unknown;
    const std::string& message = kind.error().message;
    EXPECT_TRUE(message.starts_with("unknown variant `")) << message;
    EXPECT_NE(message.find("`, expected one of `line`, `rectangle`, `round_rectangle`, "), std::string::npos) << message;
    EXPECT_TRUE(message.ends_with(", `file_header`, `map_definer_list`, `impl_params`")) << message;
    // Each name sits between two backticks: the 52 known ones and the refused word make 53 pairs,
    // 106 marks in all.
    EXPECT_EQ(std::count(message.begin(), message.end(), '`'), 2 * 53) << message;
  }
}

// Nesting is counted over the whole document, values taken whole to be tried form by form
// included: 127 levels are read and judged, 128 are refused.
TEST(ReviewVocabulary, NestingAllowanceCoversHeldValues) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The vector itself takes the outermost level, leaving 126 for the element that is held and
  // tried. At 127 the failure comes from the trial of forms, which proves the depth was accepted.
  const auto at_limit = read_text_as<std::vector<cv::ExplainedLinkEndpoint>>(nested(127));
  ASSERT_FALSE(at_limit.has_value());
  EXPECT_EQ(at_limit.error().message, "data did not match any variant of untagged enum ExplainedLinkEndpoint");
  const auto past_limit = read_text_as<std::vector<cv::ExplainedLinkEndpoint>>(nested(128));
  ASSERT_FALSE(past_limit.has_value());
  EXPECT_EQ(past_limit.error().message, "recursion limit exceeded");

  // The enclosing array and object use two levels, hence depth - 2 in the name; the brackets
  // inside target are closed again before it and add nothing.
  const auto in_record = [&](std::size_t depth) {
    return read_text_as<std::vector<cv::ChildNetSummary>>(
        R"([{"target":{"instance_path":[],"net_ref":"n"},"project_path":"p","name":)" + nested(depth - 2) + "}]");
  };
  EXPECT_EQ(in_record(127).error().message, "data did not match any variant of untagged enum NullableText");
  EXPECT_EQ(in_record(128).error().message, "recursion limit exceeded");
}

// The schema word of each document: its one word as a string or as the one-member object that
// holds null; every other shape is not a value the word can start with.
TEST(ReviewVocabulary, SchemaWords) {
  EXPECT_TRUE(read_text_as<NetExplanationC0Schema>(R"({"norvex_tembly.net_explanation.c0": null})").has_value());
  EXPECT_TRUE(read_text_as<SourceSelectionC0Schema>(R"("norvex_tembly.source_selection.c0")").has_value());
  EXPECT_TRUE(read_text_as<RenameProposalA0Schema>(R"({"norvex_skelder.rename_proposal.a0":null})").has_value());
  EXPECT_TRUE(read_text_as<NamingReviewA0Schema>(R"("norvex_skelder.naming_review.a0")").has_value());
  EXPECT_TRUE(
      read_text_as<SystemRenameTemplateA0Schema>(R"("norvex_skelder.system_rename_template.a0")").has_value());

  // The right word with a value other than null fails on that value. An empty object, a second
  // member or a bare number or null is no enumeration value at all, and a key that is not a string
  // is a syntax failure.
  expect_refused<NetExplanationC0Schema>({
      {R"("norvex_tembly.Net_explanation.c0")",
       "unknown variant `norvex_tembly.Net_explanation.c0`, expected `norvex_tembly.net_explanation.c0`"},
      {R"({"norvex_tembly.net_explanation.c0": 0})", "invalid type: integer `0`, expected unit"},
      {"{}", "expected value"},
      {"1", "expected value"},
      {"null", "expected value"},
      {R"({"norvex_tembly.net_explanation.c0":null,"x":null})", "expected value"},
      {"{1:null}", "key must be a string"},
  });
  expect_refused<RenameProposalA0Schema>({
      {R"("norvex_skelder.rename_proposal.a1")",
       "unknown variant `norvex_skelder.rename_proposal.a1`, expected `norvex_skelder.rename_proposal.a0`"},
  });
  expect_refused<SystemRenameTemplateA0Schema>({
      {R"("norvex_skelder.system_rename_template.b0")",
       "unknown variant `norvex_skelder.system_rename_template.b0`, expected "
       "`norvex_skelder.system_rename_template.a0`"},
  });
}

// A failure found in text is placed at the last byte the reader took.
TEST(ReviewVocabulary, FailuresFromTextCarryTheirPlace) {
  const auto read = read_text_as<std::vector<ReviewObservation>>(
      "[{\"code\": \"collision_unassessed\",\n\"reason\": \"\"}]");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text(), "string must be nonempty at line 2 column 12");
  const auto syntax = read_text_as<std::vector<cv::NetExplanation>>("[\n  {\"schema\" \"x\"}]");
  ASSERT_FALSE(syntax.has_value());
  EXPECT_EQ(syntax.error().text(), "expected `:` at line 2 column 13");
}

}  // namespace
}  // namespace norvex::review_documents
