/*
 * Pins the text of the review manifest byte for byte, indentation and member order included. The
 * tests take a manifest from fresh(), add artifacts and issues, pass it to write_review_manifest
 * and compare the whole result or an excerpt of it. UINT64_MAX as the limit keeps the size bound
 * out of the way, except in the last test, where the length of the text itself becomes the limit.
 */
#include "design_review/documents/review_manifest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "design_review/documents/documents_test_support.hpp"

namespace norvex::design_review::documents {
namespace {

using ::testing::HasSubstr;

// Sets nothing but the input, so what a test then sees for the other members comes from the
// struct's defaults: status "incomplete", empty lists, and neither "compilation" nor "readme" in
// the text.
DesignReviewManifestC1 fresh(std::string input = "Main.PrjPcb") {
  DesignReviewManifestC1 manifest;
  manifest.input = std::move(input);
  return manifest;
}

TEST(ReviewManifest, AFreshManifestIsExactlyFiveMembers) {
  EXPECT_EQ(write_review_manifest(fresh(), UINT64_MAX).value(),
            "{\n"
            "  \"schema\": \"norvex_skelder.design_review_manifest.c1\",\n"
            "  \"status\": \"incomplete\",\n"
            "  \"input\": \"Main.PrjPcb\",\n"
            "  \"artifacts\": [],\n"
            "  \"issues\": []\n"
            "}\n");
}

TEST(ReviewManifest, WritesEveryEntryFormInItsOrder) {
  DesignReviewManifestC1 manifest = fresh();
  // The flag appears in the text as a word, "complete" for true and "incomplete" for false, under
  // the member name "status".
  manifest.complete = true;
  manifest.compilation = "compilation.json";
  manifest.readme = "README.md";
  // An engaged but empty instance path is written as [], which differs from an absent one. The
  // empty approximation list likewise still gives a count of 0 and an empty array.
  manifest.artifacts.push_back(ReviewArtifact{ReviewArtifactKind::SchematicGraphics, "d0", std::vector<std::string>{}, "p1",
                                              "A.SchDoc", ArtifactWritten{"graphics/p1.svg", "graphics/p1.paint.json",
                                                                          "graphics/p1.bindings.json",
                                                                          std::vector<ApproximatedObjectRow>{}}});
  // The count is derived from the rows, here 2. The first row's initialisers run kind, source key,
  // unique id, reason, name, while the text puts the name before the reason. The second row has
  // just a reason, and its absent members are left out rather than written as null.
  manifest.artifacts.push_back(ReviewArtifact{
      ReviewArtifactKind::SchematicGraphics, "d0", std::vector<std::string>{}, "p2", "B.SchDoc",
      ArtifactWritten{"graphics/p2.svg", "graphics/p2.paint.json", "graphics/p2.bindings.json",
                      std::vector<ApproximatedObjectRow>{{"pin", "source:sha256:ab", "PA", "unqualified_a", "pin 1 of U1"},
                                                         {{}, {}, {}, "unqualified_b"}}}});
  // A written artifact without paint and bindings files ends after "file": the two paths and both
  // approximation members disappear together. The absent page reference is dropped too, while the
  // instance path keeps the order U1, U2.
  manifest.artifacts.push_back(ReviewArtifact{ReviewArtifactKind::Notes, "d0", std::vector<std::string>{"U1", "U2"},
                                              std::nullopt, "A.SchDoc", ArtifactWritten{"notes/A.json", {}, {}}});
  // Here {} makes the instance path an empty optional, not an empty vector, so the text has no
  // "instance_path" at all. The outcome type selects the status word, and a failed or unavailable
  // artifact carries a reason where a written one has files.
  manifest.artifacts.push_back(
      ReviewArtifact{ReviewArtifactKind::PcbRulesAndClasses, "d0", {}, {}, {}, ArtifactFailed{"no board"}});
  manifest.artifacts.push_back(
      ReviewArtifact{ReviewArtifactKind::SystemAssembly, "d1", {}, {}, {}, ArtifactUnavailable{"not drawn"}});
  manifest.issues = {"one", "two"};
  EXPECT_EQ(write_review_manifest(manifest, UINT64_MAX).value(),
            "{\n"
            "  \"schema\": \"norvex_skelder.design_review_manifest.c1\",\n"
            "  \"status\": \"complete\",\n"
            "  \"input\": \"Main.PrjPcb\",\n"
            "  \"compilation\": \"compilation.json\",\n"
            "  \"readme\": \"README.md\",\n"
            "  \"artifacts\": [\n"
            "    {\n"
            "      \"kind\": \"schematic_graphics\",\n"
            "      \"definition_ref\": \"d0\",\n"
            "      \"instance_path\": [],\n"
            "      \"realized_page_ref\": \"p1\",\n"
            "      \"document_path\": \"A.SchDoc\",\n"
            "      \"status\": \"written\",\n"
            "      \"file\": \"graphics/p1.svg\",\n"
            "      \"paint_ir\": \"graphics/p1.paint.json\",\n"
            "      \"bindings\": \"graphics/p1.bindings.json\",\n"
            "      \"approximated_objects\": 0,\n"
            "      \"approximations\": []\n"
            "    },\n"
            "    {\n"
            "      \"kind\": \"schematic_graphics\",\n"
            "      \"definition_ref\": \"d0\",\n"
            "      \"instance_path\": [],\n"
            "      \"realized_page_ref\": \"p2\",\n"
            "      \"document_path\": \"B.SchDoc\",\n"
            "      \"status\": \"written\",\n"
            "      \"file\": \"graphics/p2.svg\",\n"
            "      \"paint_ir\": \"graphics/p2.paint.json\",\n"
            "      \"bindings\": \"graphics/p2.bindings.json\",\n"
            "      \"approximated_objects\": 2,\n"
            "      \"approximations\": [\n"
            "        {\n"
            "          \"kind\": \"pin\",\n"
            "          \"source_key\": \"source:sha256:ab\",\n"
            "          \"unique_id\": \"PA\",\n"
            "          \"name\": \"pin 1 of U1\",\n"
            "          \"reason\": \"unqualified_a\"\n"
            "        },\n"
            "        {\n"
            "          \"reason\": \"unqualified_b\"\n"
            "        }\n"
            "      ]\n"
            "    },\n"
            "    {\n"
            "      \"kind\": \"notes\",\n"
            "      \"definition_ref\": \"d0\",\n"
            "      \"instance_path\": [\n"
            "        \"U1\",\n"
            "        \"U2\"\n"
            "      ],\n"
            "      \"document_path\": \"A.SchDoc\",\n"
            "      \"status\": \"written\",\n"
            "      \"file\": \"notes/A.json\"\n"
            "    },\n"
            "    {\n"
            "      \"kind\": \"pcb_rules_and_classes\",\n"
            "      \"definition_ref\": \"d0\",\n"
            "      \"status\": \"failed\",\n"
            "      \"reason\": \"no board\"\n"
            "    },\n"
            "    {\n"
            "      \"kind\": \"system_assembly\",\n"
            "      \"definition_ref\": \"d1\",\n"
            "      \"status\": \"unavailable\",\n"
            "      \"reason\": \"not drawn\"\n"
            "    }\n"
            "  ],\n"
            "  \"issues\": [\n"
            "    \"one\",\n"
            "    \"two\"\n"
            "  ]\n"
            "}\n");
}

TEST(ReviewManifest, EveryKindWritesItsWord) {
  const std::string_view words[] = {"source_document_json", "notes",           "pcb_rules_and_classes", "schematic_graphics",
                                    "pcb_graphics",         "system_schematic", "system_assembly"};
  // The index is cast to the enumeration, so the words must stand in the order of the enumerator
  // values. Index 1, for example, has to write "notes".
  for (std::size_t index = 0; index < std::size(words); ++index) {
    DesignReviewManifestC1 manifest = fresh();
    manifest.artifacts.push_back(
        ReviewArtifact{static_cast<ReviewArtifactKind>(index), "d", {}, {}, {}, ArtifactUnavailable{"r"}});
    // The closing quote, comma and line feed belong to the excerpt, so a longer word that merely
    // starts with the expected one does not match.
    EXPECT_THAT(write_review_manifest(manifest, UINT64_MAX).value(),
                HasSubstr("\"kind\": \"" + std::string(words[index]) + "\",\n"));
  }
}

TEST(ReviewManifest, EscapesOnlyWhatAStringLiteralCannotHold) {
  EXPECT_THAT(write_review_manifest(fresh("a\"b\\c\td/\xc3\xa9\x01"), UINT64_MAX).value(),
              HasSubstr("  \"input\": \"a\\\"b\\\\c\\td/\xc3\xa9\\u0001\",\n"));
}

TEST(ReviewManifest, IsWrittenWithinItsBudgetToTheByte) {
  DesignReviewManifestC1 manifest = fresh();
  manifest.artifacts.push_back(ReviewArtifact{ReviewArtifactKind::Notes, "d0", {}, {}, {}, ArtifactWritten{"n.json", {}, {}}});
  manifest.issues = {"late"};
  // The callback writes the members alone, and the helper supplies the document they go into. The
  // checks below repeat the measurement on the full text from the public function.
  testing::expect_budget_is_exact([&](ReviewObject& document) { return serialize_manifest_members(document, manifest); });
  const std::string text = write_review_manifest(manifest, UINT64_MAX).value();
  EXPECT_EQ(write_review_manifest(manifest, text.size()).value(), text);
  // The final line feed counts towards the limit, so one byte less than the text's length must
  // give an error instead of a shortened text.
  const auto refused = write_review_manifest(manifest, text.size() - 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "Review output exceeds max_output_bytes");
}

}  // namespace
}  // namespace norvex::design_review::documents
