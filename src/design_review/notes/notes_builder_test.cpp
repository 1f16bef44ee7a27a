/*
 * Checks the notes writer through the text it returns and the error messages it gives. Small
 * records from one helper are written under a plain or directory path, and the tests look for
 * fragments of the JSON instead of comparing the whole text. Refusals are compared by their full
 * message, so rewording an error in the builder means changing it here too.
 */
#include "design_review/notes/notes_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace norvex::design_review::notes {
namespace {

using Record = design::internal::source_document_export::SchematicTextRecord;
using Kind = Record::Kind;

// The fixed location (100, 200) is one corner of each frame these tests build; the optional corner
// is the opposite one.
Record record(Kind kind, std::optional<std::string> author = std::nullopt,
              std::optional<std::pair<double, double>> corner = std::nullopt) {
  Record r;
  r.kind = kind;
  r.location = {100, 200};
  r.corner = corner;
  r.text = "t";
  r.author = std::move(author);
  return r;
}

TEST(NotesBuilder, SortsFreeRecordsIntoTheirCategories) {
  Record note = record(Kind::Note, std::string("Ann"), std::pair{50.0, 300.0});
  note.unique_id = "  N1\t";
  Record owned = record(Kind::Label, std::string("stray author"), std::pair{1.0, 1.0});
  // The record also has an author and a corner, either of which would make an unowned Label fail,
  // so success shows that the owner test runs first.
  owned.owner_index = 3;  // suppressed before any check
  const std::vector<Record> records{note, record(Kind::TextFrame, std::nullopt, std::pair{0.0, 0.0}),
                                    record(Kind::Label), owned};
  // The backslash path shows that Windows separators are split as well, leaving "Sheet.SchDoc" as
  // the input name.
  auto text = write_notes_document(records, "C:\\p\\Sheet.SchDoc", {});
  ASSERT_TRUE(text.has_value()) << text.error().text;
  EXPECT_NE(text->find("\"input\": \"Sheet.SchDoc\""), std::string::npos);
  EXPECT_NE(text->find("\"unique_id\": \"N1\""), std::string::npos);
  // With location (100, 200) and corner (50, 300), x_min comes from the corner and so does y_max.
  // The comma after one and its absence after the other also fix y_max as the last member.
  EXPECT_NE(text->find("\"x_min\": 50.0,\n"), std::string::npos);
  EXPECT_NE(text->find("\"y_max\": 300.0\n"), std::string::npos);
  EXPECT_NE(text->find("\"author\": \"Ann\""), std::string::npos);
  EXPECT_NE(text->find("\"text_frames\": ["), std::string::npos);
  EXPECT_NE(text->find("\"free_text\": ["), std::string::npos);
  EXPECT_EQ(text->find("stray author"), std::string::npos);
  // Another directory with the same basename is accepted, while the next check changes the
  // basename and is refused.
  EXPECT_TRUE(read_checked_notes(*text, "a/b/Sheet.SchDoc", {}).has_value());
  EXPECT_EQ(read_checked_notes(*text, "Other.SchDoc", {}).error().text,
            "Notes header/filter/count differs from its exact document export");
}

// The record format leaves an empty author out, so a note read without one carries the empty
// author rather than ending the review.
TEST(NotesBuilder, ANoteWithoutAnAuthorFieldHasTheEmptyAuthor) {
  auto text = write_notes_document(std::vector<Record>{record(Kind::Note, std::nullopt, std::pair{0.0, 0.0})},
                                   "Sheet.SchDoc", {});
  ASSERT_TRUE(text.has_value()) << text.error().text;
  EXPECT_NE(text->find("\"author\": \"\""), std::string::npos);
}

TEST(NotesBuilder, RefusesRecordsThatDoNotFitTheirKind) {
  const double inf = std::numeric_limits<double>::infinity();
  Record far = record(Kind::Label);
  far.location.first = inf;
  // The first three cases fail while the records are converted. The TextFrame without a corner is
  // written first and fails only in the read-back, hence the different wording of its message.
  const std::pair<std::vector<Record>, std::string> cases[] = {
      {{record(Kind::Label, std::string("x"))}, "Non-Note source unexpectedly has an author"},
      {{record(Kind::Label, std::nullopt, std::pair{1.0, 1.0})}, "Ordinary Label unexpectedly has authored frame corners"},
      {{far}, "Typed annotation coordinates must be finite"},
      {{record(Kind::TextFrame)}, "Authored Note/TextFrame requires its corner bounds"},
  };
  for (const auto& [records, message] : cases) {
    EXPECT_EQ(write_notes_document(records, "Sheet.SchDoc", {}).error().text, message);
  }
  EXPECT_EQ(write_notes_document({}, "folder/", {}).error().text, "Notes source document has no basename");
  // No records is not an error: the result is a document with an empty page list.
  auto empty = write_notes_document({}, "Sheet.SchDoc", {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_NE(empty->find("\"schdocs\": []"), std::string::npos);
  design::internal::project::ContractLimits tight;
  // Ten bytes cannot hold even the header, so the failure comes from the writing step, before the
  // read-back.
  tight.max_output_bytes = 10;
  EXPECT_EQ(write_notes_document({}, "Sheet.SchDoc", tight).error().text, "Review output exceeds max_output_bytes");
}

}  // namespace
}  // namespace norvex::design_review::notes
