/*
 * Runs the lookups and both exports against a small in-memory store of two schematics. The fixture
 * builds the documents and registration maps once per test, and the tests compare returned
 * pointers, copied rows and exact error messages. The limit cases depend on the byte lengths of
 * the fixture's texts, so changing a text there means recounting them.
 */
#include "design/internal/source_document_export/source_document_export.hpp"

#include <gtest/gtest.h>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::source_document_export {
namespace {

namespace fixture = sch::schdoc::testing;
using Kind = SchematicTextRecord::Kind;

class SourceDocumentExport : public ::testing::Test {
 protected:
  // The first document holds a note, a text frame and a label, with one record of another kind
  // between them that the annotation export has to skip. Only the note has an id and an author.
  // The second document has just the sheet record.
  SourceDocumentExport() {
    auto annotated = fixture::read_schdoc({{"FileHeader", fixture::warehouse({
        std::string(fixture::kSheet),
        "|RECORD=209|Text=Check|Author=Ann|UniqueID=NOTEAAAA|Location.X=1|Location.Y=2|Corner.X=3|Corner.Y=4",
        "|RECORD=27|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",
        "|RECORD=28|Text=frame|Location.X=5|Location.Y=5|Corner.X=6|Corner.Y=6",
        "|RECORD=4|Text=lbl|Location.X=7|Location.X_Frac=5000|Location.Y=8",
    })}});
    sources_.push_back({"A.SchDoc", std::move(annotated), {}});
    sources_.push_back({"B.SchDoc", fixture::read_schdoc({{"FileHeader", fixture::warehouse({std::string(fixture::kSheet)})}}), {}});
    // The numbers are positions in sources_, so they depend on the order of the two push_back
    // calls above. The second path names both documents and is therefore ambiguous.
    registrations_ = {{"/p/A.SchDoc", {0}}, {"/p/Twice.SchDoc", {0, 1}}};
    registered_paths_ = {{"A.SchDoc", "/p/A.SchDoc"}};
    // Set last, because the span must see the vector after its final growth; a later push_back
    // could leave it pointing at freed storage. The map pointers refer to members and live as long
    // as the fixture.
    store_ = {sources_, &registrations_, &registered_paths_};
  }

  std::vector<source::LoadedSchematicSource> sources_;
  std::map<std::string, std::set<std::uint64_t>, std::less<>> registrations_;
  std::map<std::string, std::string, std::less<>> registered_paths_;
  RetainedSourceStore store_;
};

// A path differing only in the case of one letter counts as unregistered.
TEST_F(SourceDocumentExport, ResolvesOnlyADocumentRegisteredOnce) {
  EXPECT_EQ(resolve_registered_source_document(store_, "/p/A.SchDoc").value(), &sources_[0].document);
  EXPECT_EQ(resolve_registered_source_document(store_, "/p/Twice.SchDoc").error().message(),
            "schematic source document has multiple registrations: /p/Twice.SchDoc");
  EXPECT_EQ(resolve_registered_source_document(store_, "/p/a.SchDoc").error().message(),
            "schematic source document is not registered: /p/a.SchDoc");
  EXPECT_EQ(source_document_for_page(store_, "A.SchDoc", "/p/A.SchDoc").value(), &sources_[0].document);
  // The logical document is registered under another path, so the request fails as unregistered
  // before the double registration is noticed.
  EXPECT_EQ(source_document_for_page(store_, "A.SchDoc", "/p/Twice.SchDoc").error().message(),
            "schematic source document is not registered: /p/Twice.SchDoc");
}

// Coordinates come out ten times the written whole number: the note's 1 and 2 become 10 and 20,
// and the label's 7 with fraction 5000 becomes 70.5.
TEST_F(SourceDocumentExport, TextRecordsInOrderWithTheirFields) {
  auto rows = check_source_document_export_limits(store_, "/p/A.SchDoc", {});
  ASSERT_TRUE(rows.has_value()) << rows.error().message();
  const std::vector<SchematicTextRecord> expected{
      {Kind::Note, {10, 20}, std::pair{30.0, 40.0}, "Check", "NOTEAAAA", "Ann", 0},
      {Kind::TextFrame, {50, 50}, std::pair{60.0, 60.0}, "frame", std::nullopt, std::nullopt, 0},
      {Kind::Label, {70.5, 80}, std::nullopt, "lbl", std::nullopt, std::nullopt, 0},
  };
  EXPECT_EQ(*rows, expected);
}

// The texts take 16 bytes for the note, 5 for the frame and 3 for the label, 24 in all, so a total
// limit of 24 passes and 23 fails at the label. Three annotations likewise pass a record limit of
// 3 and fail at 2.
TEST_F(SourceDocumentExport, LimitsAreCheckedBeforeRecordsAreCopied) {
  struct Case {
    project::ContractLimits limits;
    const char* message;  // "" for success
  };
  // The path is 11 bytes and the longest annotation string is 8, so lowering the string limit by
  // one trips on the selector alone.
  const std::uint64_t path_bytes = std::string_view("/p/A.SchDoc").size();
  for (const Case& c : std::initializer_list<Case>{
           {{.max_string_bytes = path_bytes}, ""},
           {{.max_string_bytes = path_bytes - 1},
            "string_limit at /document_path: source document selector exceeds string limit"},
           {{.max_graphical_links = 3}, ""},
           {{.max_graphical_links = 2}, "collection_limit at /text_records: schematic text record count exceeds limit"},
           {{.max_array_elements = 0}, "collection_limit at /text_records: schematic text record count exceeds limit"},
           {{.max_total_string_bytes = 24}, ""},
           {{.max_total_string_bytes = 23},
            "total_string_limit at /text_records: schematic text record strings exceed aggregate limit"},
       }) {
    auto rows = check_source_document_export_limits(store_, "/p/A.SchDoc", c.limits);
    EXPECT_EQ(rows.has_value() ? "" : rows.error().message(), c.message);
  }
}

TEST_F(SourceDocumentExport, DocumentJsonIsStrictAndHeldToItsLimits) {
  auto text = render_source_document_json(store_, "/p/A.SchDoc", {});
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_TRUE(text->starts_with("{")) << text->substr(0, 80);
  EXPECT_NE(text->find("norvex_tembly.schdoc.interop.a0"), std::string::npos);
  EXPECT_TRUE(project::validate_strict_json(*text, {}).has_value());

  // This limit is refused as a setting, before any document is looked up.
  EXPECT_EQ(render_source_document_json(store_, "/p/A.SchDoc", {.max_output_bytes = 1ull << 31}).error().message(),
            "invalid_limits at /max_output_bytes: limit exceeds default");
  // A limit of 64 is a valid setting, so the failure comes from the output itself.
  auto small = render_source_document_json(store_, "/p/A.SchDoc", {.max_output_bytes = 64});
  ASSERT_FALSE(small.has_value());
  EXPECT_EQ(render_source_document_json(store_, "/p/Twice.SchDoc", {}).error().message(),
            "schematic source document has multiple registrations: /p/Twice.SchDoc");
}

}  // namespace
}  // namespace norvex::design::internal::source_document_export
