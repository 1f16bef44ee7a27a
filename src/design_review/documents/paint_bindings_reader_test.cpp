/*
 * Checks the strict reading of paint bindings against hand-written JSON and against the output of
 * their own compact writer. bindings_text builds a complete document around a scope, and
 * with_binding puts one binding into it with the usual scope kScope, so a case spells out just the
 * part it tests. The last test fills random bindings, writes them with write_json and expects
 * read_paint_bindings to return an equal value.
 */
#include "design_review/documents/paint_bindings_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "design/json_documents.hpp"
#include "design_review/documents/documents_test_support.hpp"

namespace norvex::design_review::documents {
namespace {

using ::testing::HasSubstr;
namespace jo = design::internal::json_output;

// The arguments are raw JSON, so the defaults are the text of empty arrays, not empty strings.
std::string bindings_text(std::string_view scope, std::string_view bindings = "[]", std::string_view issues = "[]") {
  return std::string(R"({"schema":"norvex_tembly.paint_bindings.c0","paint_sha256":"ab","scope":)") + std::string(scope) +
         R"(,"bindings":)" + std::string(bindings) + R"(,"issues":)" + std::string(issues) + "}";
}
// The shortest scope in object form that reads: page_ref is present as null, and page_member,
// which may be omitted, is left out.
constexpr std::string_view kScope = R"({"instance_path":[],"document_path":"A.SchDoc","page_ref":null})";
std::string with_binding(std::string_view binding) { return bindings_text(kScope, "[" + std::string(binding) + "]"); }
// A complete schematic key, for the case that shows a non-empty source_keys list being read.
constexpr std::string_view kKey =
    R"({"kind":"schematic","document_path":"A.SchDoc","locator":{"kind":"source_ordinal","owner_source_key":null,"record_kind":"pin","source_ordinal":3}})";

// Array forms follow the member order, which matters most for an issue: its first place is
// source_key, so [["r"]] tries "r" as a key and fails. As null is refused there too, an issue
// without a key has to be written as an object. A scope of two elements fails because page_ref is
// required even when it is null, while three elements read without page_member.
TEST(PaintBindingsReadBack, ReadsStrictly) {
  // The case with "extra" inserts its text at index 1, just after the opening brace, so the
  // unknown member comes before all known ones.
  const struct {
    std::string text;
    std::string error;  // empty: the text reads
  } cases[] = {
      {bindings_text(kScope), ""},
      {bindings_text(R"({"instance_path":[],"document_path":"A","page_ref":"p","page_member":"m"})"), ""},
      {bindings_text(R"({"instance_path":[],"document_path":"A","page_ref":null,"page_member":null})"),
       "invalid type: null, expected a string"},
      {bindings_text(R"({"instance_path":[],"document_path":"A"})"), "missing field `page_ref`"},
      {bindings_text(R"({"instance_path":[],"document_path":"A","page_ref":1})"),
       "data did not match any variant of untagged enum NullableIdentity"},
      {bindings_text(R"([["U1"],"A",null])"), ""},
      {bindings_text(R"([["U1"],"A"])"), "invalid length 2, expected struct PaintBindingScope with 4 elements"},
      {with_binding(R"({"occurrence_id":"o","source_binding_status":{"partial":null},"source_keys":[],"issues":[]})"), ""},
      {with_binding(R"({"occurrence_id":"o","source_binding_status":"Exact","source_keys":[],"issues":[]})"),
       "unknown variant `Exact`, expected one of `exact`, `partial`, `unresolved`, `ambiguous`, `not_applicable`"},
      {with_binding(R"({"occurrence_id":"o","source_binding_status":"exact","source_keys":null,"issues":[]})"),
       "invalid type: null, expected a sequence"},
      {with_binding(R"({"occurrence_id":"o","source_binding_status":"exact","source_keys":[],"issues":null})"),
       "invalid type: null, expected a sequence"},
      {with_binding(R"(["o","exact",[],[]])"), ""},
      {with_binding(R"(["o","exact",[]])"), "invalid length 3, expected struct PaintOccurrenceBinding with 4 elements"},
      {with_binding(R"(["o","exact",[],[],1])"), "trailing characters"},
      {with_binding(R"(["o","exact",[)" + std::string(kKey) + R"(],[{"reason":"r"}]])"), ""},
      {with_binding(R"(["o","exact",[],[{"source_key":null,"reason":"r"}]])"),
       "data did not match any variant of untagged enum CompiledSourceKey"},
      {with_binding(R"(["o","exact",[],[[]]])"), "expected struct LocalIssue with 2 elements"},
      {with_binding(R"(["o","exact",[],[["r"]]])"), "data did not match any variant of untagged enum CompiledSourceKey"},
      {with_binding(R"(["o","exact",[null],[]])"), "data did not match any variant of untagged enum CompiledSourceKey"},
      {bindings_text(kScope).insert(1, R"("extra":1,)"),
       "unknown field `extra`, expected one of `schema`, `paint_sha256`, `scope`, `bindings`, `issues`"},
      {R"({"schema":"norvex_tembly.paint_bindings.c0","paint_sha256":"ab","scope":)" + std::string(kScope) + R"(,"bindings":[]})",
       "missing field `issues`"},
      {R"({"schema":"norvex_tembly.paint_bindings.c1"})",
       "unknown variant `norvex_tembly.paint_bindings.c1`, expected `norvex_tembly.paint_bindings.c0`"},
      {R"(["norvex_tembly.paint_bindings.c0","ab",)" + std::string(kScope) + R"(,[],[]])", ""},
      {R"(["norvex_tembly.paint_bindings.c0","ab",)" + std::string(kScope) + R"(,[]])",
       "invalid length 4, expected struct PaintBindingsC0 with 5 elements"},
      {bindings_text(kScope) + "]", "trailing characters"},
  };
  for (const auto& c : cases) {
    const auto read = read_paint_bindings(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(read.has_value()) << c.text << "\n" << read.error().text();
    } else {
      // Stops at an unexpected success, since error() may be used only after a failed read.
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_THAT(read.error().text(), HasSubstr(c.error)) << c.text;
    }
  }
}

// A null page_ref and an omitted page_member both end up unset, although the text has to treat
// them differently.
TEST(PaintBindingsReadBack, AbsentAndNullMeanWhatTheyMean) {
  const auto scope = read_paint_bindings(bindings_text(kScope)).value().scope;
  EXPECT_EQ(scope, (jo::PaintBindingScope{{}, "A.SchDoc", std::nullopt, std::nullopt}));
  const auto binding =
      read_paint_bindings(with_binding(R"({"occurrence_id":"o","source_binding_status":{"partial":null},"source_keys":[],"issues":[{"reason":"r"}]})"))
          .value()
          .bindings.at(0);
  // The object form {"partial":null} must give the same status as the plain word "partial" would.
  EXPECT_EQ(binding.source_binding_status, jo::SourceBindingStatus::Partial);
  EXPECT_EQ(binding.issues, (std::vector<jo::LocalIssue>{{std::nullopt, "r"}}));
  // The array form of the document and its object form must read to the same value.
  EXPECT_EQ(read_paint_bindings(R"(["norvex_tembly.paint_bindings.c0","ab",)" + std::string(kScope) + R"(,[],[]])").value(),
            read_paint_bindings(bindings_text(kScope)).value());
}

// Draws one of the three forms of a source key. The text has no outer tag around the form, so
// reading back equal proves that the right one was recognised.
jo::CompiledSourceKey generated_key(std::mt19937& random) {
  switch (testing::count_up_to(random, 2)) {
    case 0: {
      // The cast to a signed type comes before the subtraction, so a draw below 5 gives a negative
      // ordinal instead of wrapping to a huge one.
      jo::SourceOrdinalLocator locator{{}, jo::SchematicObjectKind::Pin, static_cast<std::int64_t>(random()) - 5};
      // Left unset, the owner exercises the null that kKey shows for this member.
      if (testing::coin(random)) locator.owner_source_key = testing::awkward_text(random);
      return jo::SchematicSourceKey{testing::awkward_text(random), locator};
    }
    case 1: return jo::SystemSourceKey{testing::awkward_text(random), jo::SystemObjectKind::PinPair, {1, -2}};
    default: return jo::SystemDrawingSourceKey{testing::awkward_text(random), testing::awkward_text(random), -7};
  }
}

TEST(PaintBindingsReadBack, GeneratedBindingsWrittenCompactlyReadBackEqual) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    std::mt19937 random(seed);
    jo::PaintBindingsC0 bindings;
    bindings.paint_sha256 = testing::awkward_text(random);
    bindings.scope.instance_path = {testing::awkward_text(random)};
    bindings.scope.document_path = testing::awkward_text(random);
    if (testing::coin(random)) bindings.scope.page_ref = testing::awkward_text(random);
    if (testing::coin(random)) bindings.scope.page_member = testing::awkward_text(random);
    // Counting down draws the length once, at the start; a draw in the loop condition would be
    // repeated on each pass and use up random numbers.
    for (std::size_t i = testing::count_up_to(random, 3); i > 0; --i) {
      jo::PaintOccurrenceBinding binding;
      binding.occurrence_id = testing::awkward_text(random);
      // The cast relies on the five statuses having the values 0 to 4. A status added to the
      // enumeration needs this bound raised to be covered.
      binding.source_binding_status = static_cast<jo::SourceBindingStatus>(testing::count_up_to(random, 4));
      for (std::size_t j = testing::count_up_to(random, 2); j > 0; --j) binding.source_keys.push_back(generated_key(random));
      for (std::size_t j = testing::count_up_to(random, 2); j > 0; --j) {
        jo::LocalIssue issue{std::nullopt, testing::awkward_text(random)};
        // Issues with and without a key both occur, so the omitted member is tested as well as the
        // written one.
        if (testing::coin(random)) issue.source_key = generated_key(random);
        binding.issues.push_back(issue);
      }
      bindings.bindings.push_back(std::move(binding));
    }
    if (testing::coin(random)) bindings.issues.push_back(jo::QueryIssue{{}, {}, testing::awkward_text(random), "why"});
    // The buffer grows as needed, so no size limit can make the write fail here.
    auto buffer = jo::JsonByteVec::growable();
    ASSERT_TRUE(jo::write_json(buffer, bindings));
    const auto read = read_paint_bindings(buffer.bytes());
    // The message carries the seed and the written text, enough to repeat the failing document.
    ASSERT_TRUE(read.has_value()) << seed << ": " << read.error().text() << "\n" << buffer.bytes();
    EXPECT_EQ(*read, bindings) << buffer.bytes();
  }
}

}  // namespace
}  // namespace norvex::design_review::documents
