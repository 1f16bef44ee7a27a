/*
 * Most cases parse a JSON text, render it and compare the whole result, with a failure turned into
 * text so that one comparison covers both outcomes. The others drive a writer directly, to reach
 * the refusal of an overlong piece, the design's form and the byte count. Expected texts are
 * spelled out byte for byte, since a changed byte would change the digests made from them.
 */
#include "design/internal/identity/canonical_json.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::design::internal::identity {
namespace {

core::JsonValue parse_canonical_input(std::string_view text) { return core::parse_json_strict(text).value(); }

std::string render(std::string_view json, const project::DesignLimits& limits = {}) {
  auto text = render_canonical_json(parse_canonical_input(json), limits);
  return text ? *text : "error: " + text.error().structured();
}

TEST(CanonicalJson, SortsMembersAtEveryLevelAndKeepsArrays) {
  EXPECT_EQ(render(R"({"b":1,"a":{"d":[3,1],"c":null}})"), R"({"a":{"c":null,"d":[3,1]},"b":1})");
  // Order goes by bytes: B (0x42) stands before a (0x61), a prefix before the longer name, and é,
  // whose UTF-8 begins with 0xC3, after all ASCII.
  EXPECT_EQ(render("{\"\u00e9\":1,\"aa\":2,\"a\":3,\"B\":4}"), R"({"B":4,"a":3,"aa":2,"\u00e9":1})");
  EXPECT_EQ(render(" [ true , false , null , {} , [] ] "), "[true,false,null,{},[]]");
}

TEST(CanonicalJson, SortsObjectsOfAnySize) {
  // Small objects are ordered in place, larger ones in a list of their own: both in name order.
  for (const int members : {1, 2, 15, 16, 17, 40}) {
    std::string json = "{";
    std::string sorted = "{";
    // Members go in from the highest name down, so stored order is never right by chance once
    // there are two. Adding 100 keeps every number at three digits; otherwise k10 would sort
    // before k2.
    for (int i = members; i >= 1; --i) json += (i == members ? "\"k" : ",\"k") + std::to_string(100 + i) + "\":" + std::to_string(i);
    for (int i = 1; i <= members; ++i) sorted += (i == 1 ? "\"k" : ",\"k") + std::to_string(100 + i) + "\":" + std::to_string(i);
    EXPECT_EQ(render(json + "}"), sorted + "}") << members;
  }
}

TEST(CanonicalJson, WritesNumbersInTheirFixedLayout) {
  struct Case { const char* in; const char* out; };
  // The cases sit on both sides of each layout change: 1e15 and 1e16, 0.0001 and 0.00001. The
  // integers at the 64-bit ends would lose digits if they went through a double.
  for (const Case& c : std::initializer_list<Case>{
           {"5", "5"},
           {"-5", "-5"},
           {"18446744073709551615", "18446744073709551615"},
           {"-9223372036854775808", "-9223372036854775808"},
           {"5.0", "5.0"},
           {"-0.0", "-0.0"},
           {"0.0", "0.0"},
           {"1.0", "1.0"},
           {"1e15", "1000000000000000.0"},
           {"1e16", "1e+16"},
           {"123.25", "123.25"},
           {"0.0001", "0.0001"},
           {"0.00001", "1e-05"},
           {"-2.5", "-2.5"},
           {"1.2345678901234568e20", "1.2345678901234568e+20"},
           {"1.7976931348623157e308", "1.7976931348623157e+308"},
           {"5e-324", "5e-324"},
           {"1.5e-100", "1.5e-100"},
       }) {
    EXPECT_EQ(render(c.in), c.out) << c.in;
  }
}

TEST(CanonicalJson, EscapesEverythingOutsidePrintableAscii) {
  // The escapes reach the parser as JSON escapes, while é arrives as raw UTF-8. The slash comes
  // out unescaped.
  EXPECT_EQ(render("\"\\t\\\"\\\\\\u001f\\u007f\u00e9/\""), R"("\t\"\\\u001f\u007f\u00e9/")");
  EXPECT_EQ(render("\"\\b\\f\\n\\r\""), R"("\b\f\n\r")");
  const std::string emoji = render("\"\U0001F600\"");
  // A character above U+FFFF becomes a surrogate pair, two escapes of six bytes each.
  EXPECT_EQ(emoji, R"("\ud83d\ude00")");
  EXPECT_EQ(emoji.size(), 14u);  // twelve bytes and the quotes
}

TEST(CanonicalJson, HoldsDepthAndLengthToTheLimits) {
  project::DesignLimits limits;
  // With limit 0 only the root is allowed: an element stands at depth 1, but an empty array has
  // none.
  limits.json_recursion_depth = 0;
  EXPECT_EQ(render("[1]", limits), R"(error: LimitExceeded { phase: "graph_identity", resource: "json_recursion_depth", actual: 1, limit: 0, source_identity: None })");
  EXPECT_EQ(render("[]", limits), "[]");
  EXPECT_EQ(render("7", limits), "7");

  limits = {};
  limits.generated_string_bytes = 7;  // the smallest of the three length limits
  // This text is exactly 7 bytes, so it also shows that a length equal to the limit passes.
  EXPECT_EQ(render(R"({"a":1})", limits), R"({"a":1})");
  EXPECT_EQ(render(R"({"a":10})", limits), R"(error: LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 8, limit: 7, source_identity: None })");
  limits = {};
  limits.json_output_bytes = 2;
  EXPECT_EQ(render("[1]", limits), R"(error: LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 3, limit: 2, source_identity: None })");
  // The output limit of 2 still stands, yet the error names limit_validation: the limits
  // themselves are checked before anything is measured.
  limits.json_recursion_depth = 129;
  EXPECT_NE(render("[1]", limits).find("phase: \"limit_validation\", resource: \"json_recursion_depth\""), std::string::npos);
}

TEST(CanonicalJson, WriterRefusesToPassTheMeasuredLength) {
  // Three bytes are admitted. "ab" takes two, and the literal "x" with its quotes needs three
  // more, so the refusal reports 5.
  GraphIdentityWriter writer(AdmittedText(std::string(), 3), 128);
  ASSERT_TRUE(writer.raw("ab").status().has_value());
  EXPECT_EQ(writer.string("x").status().error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 5, limit: 3, source_identity: None })");
  // finish asks only the sink, which holds two of three bytes, so it reports the length mismatch
  // and not the earlier refusal.
  EXPECT_EQ(std::move(writer).finish().error().structured(),
            R"(Invariant { phase: "graph_identity", reason: "canonical JSON preflight length differs from rendered length" })");
}

// One writer makes both forms: they part on the order of members and the layout of doubles only.
TEST(CanonicalJson, GraphAndDesignFormsPartOnMemberOrderAndDoubles) {
  struct Case {
    const char* in;
    const char* graph;
    const char* design;
  };
  // In the second case the forms differ for 0.00001 and 0.000001 but agree on 1e+16, 2.5 and -0.0.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"b":1,"a":[true,null]})", R"({"a":[true,null],"b":1})", R"({"b":1,"a":[true,null]})"},
           {"[0.00001,0.000001,1e16,2.5,-0.0]", "[1e-05,1e-06,1e+16,2.5,-0.0]", "[0.00001,1e-6,1e+16,2.5,-0.0]"},
           {"[\"\u00e9\\n\",-7,18446744073709551615]", R"(["\u00e9\n",-7,18446744073709551615])",
            R"(["\u00e9\n",-7,18446744073709551615])"},
       }) {
    const core::JsonValue value = parse_canonical_input(c.in);
    EXPECT_EQ(render(c.in), c.graph) << c.in;
    DesignIdentityText design;
    ASSERT_TRUE(design.value(value).status().has_value());
    EXPECT_EQ(design.text(), c.design) << c.in;
    // The measuring pass counts what either writing pass writes.
    GraphIdentityCounter counter(128);
    ASSERT_TRUE(counter.value(value).status().has_value());
    // The counter takes members as stored, and its sum must still equal the length of the sorted
    // text.
    EXPECT_EQ(counter.sink().byte_count(), std::string_view(c.graph).size()) << c.in;
  }
}

}  // namespace
}  // namespace norvex::design::internal::identity
