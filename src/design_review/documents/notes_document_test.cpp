/*
 * Checks that a notes document is written as exact pretty text, that reading it back is strict,
 * and that the two directions agree. Hand-written cases pin the layout, the number forms and the
 * error wording; after them, random documents and the sheets of a real project go through
 * write_notes_text and read_notes and must come back equal. The JSON fixtures nest: notes_text
 * wraps pages in a complete envelope, and with_note wraps one note in a page for it. UINT64_MAX as
 * the output limit keeps size out of these tests, apart from the one about the budget itself.
 */
#include "design_review/documents/notes_document.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/prepared.hpp"
#include "design/internal/prepared_design/graphics_capture.hpp"
#include "design_review/documents/documents_test_support.hpp"

namespace norvex::design_review::documents {
namespace {

using ::testing::HasSubstr;
namespace sde = design::internal::source_document_export;

// Leaves source_kind and include_sheet_template_text at their defaults. The exact text in the
// first test shows those as "schdoc" and false, so a changed default fails there.
Notes notes_without_pages() {
  Notes notes;
  notes.input = "a.SchDoc";
  notes.schdoc_count = 1;
  notes.filters.default_suppression = "rule";
  return notes;
}

// Pins indentation, member order and the final newline; an empty page list stays on one line as
// [].
TEST(NotesDocument, WritesItsExactPrettyText) {
  EXPECT_EQ(write_notes_text(notes_without_pages(), UINT64_MAX).value(),
            "{\n"
            "  \"schema\": \"norvex_skelder.notes.a0\",\n"
            "  \"input\": \"a.SchDoc\",\n"
            "  \"source_kind\": \"schdoc\",\n"
            "  \"path_base\": \"input_directory\",\n"
            "  \"schdoc_count\": 1,\n"
            "  \"filters\": {\n"
            "    \"include_sheet_template_text\": false,\n"
            "    \"default_suppression\": \"rule\"\n"
            "  },\n"
            "  \"schdocs\": []\n"
            "}\n");

  // One note holds all its members and the other just its text, which shows two kinds of absence:
  // an empty position is still written as null, while an empty unique_id, bounds or author leaves
  // no member behind. The page's unset text_frames is left out in the same way.
  Notes notes = notes_without_pages();
  NotesPage page;
  page.file = "a.SchDoc";
  // The author here is an empty string, which counts as a value, so it is written as "" and not
  // dropped.
  page.notes = std::vector<Note>{Note{"Hi", NotePoint{100, -2.5}, "U1", NoteBounds{0, 0, 10, 20}, NoteAuthor{std::string()}}};
  page.free_text = std::vector<Note>{Note{"L", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  notes.schdocs.push_back(page);
  const std::string text = write_notes_text(notes, UINT64_MAX).value();
  // The match starts at "schdocs" and runs to the end of the text, because the head was already
  // compared in full above.
  EXPECT_THAT(text, HasSubstr("  \"schdocs\": [\n"
                              "    {\n"
                              "      \"file\": \"a.SchDoc\",\n"
                              "      \"notes\": [\n"
                              "        {\n"
                              "          \"text\": \"Hi\",\n"
                              "          \"position_mils\": {\n"
                              "            \"x\": 100.0,\n"
                              "            \"y\": -2.5\n"
                              "          },\n"
                              "          \"unique_id\": \"U1\",\n"
                              "          \"bounds_mils\": {\n"
                              "            \"x_min\": 0.0,\n"
                              "            \"y_min\": 0.0,\n"
                              "            \"x_max\": 10.0,\n"
                              "            \"y_max\": 20.0\n"
                              "          },\n"
                              "          \"author\": \"\"\n"
                              "        }\n"
                              "      ],\n"
                              "      \"free_text\": [\n"
                              "        {\n"
                              "          \"text\": \"L\",\n"
                              "          \"position_mils\": null\n"
                              "        }\n"
                              "      ]\n"
                              "    }\n"
                              "  ]\n"
                              "}\n"));
  EXPECT_EQ(read_notes(text).value(), notes);
}

// The table holds the edges of the format: whole numbers gain ".0", 0.00001 stays decimal while
// 0.000001 becomes 1e-6, a large exponent carries its plus sign, and negative zero keeps its sign.
// NaN and infinity have no JSON number and become null, so these documents are not read back here.
TEST(NotesDocument, WritesDoublesInTheirShortestRoundTripForm) {
  const struct {
    double value;
    std::string_view text;
  } cases[] = {
      {100, "100.0"},   {0.1, "0.1"},     {0.00001, "0.00001"}, {0.000001, "1e-6"},
      {1e16, "1e+16"},  {-0.0, "-0.0"},   {std::numeric_limits<double>::quiet_NaN(), "null"},
      {1.5e-7, "1.5e-7"}, {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    Notes notes = notes_without_pages();
    // The same value goes in as a coordinate and as a numeric author, so both paths to a number
    // must format it alike.
    NotesPage page{"a", std::vector<Note>{Note{"t", NotePoint{c.value, 0}, {}, {}, NoteAuthor{c.value}}}, {}, {}};
    notes.schdocs.push_back(page);
    const std::string text = write_notes_text(notes, UINT64_MAX).value();
    // The comma or line break after the number is part of the match; without it, an expected
    // "1e-6" would also accept a longer number that begins that way.
    EXPECT_THAT(text, HasSubstr("\"x\": " + std::string(c.text) + ",\n")) << c.value;
    EXPECT_THAT(text, HasSubstr("\"author\": " + std::string(c.text) + "\n")) << c.value;
  }
}

// The arguments are pasted in as raw JSON. That is why the default kind brings its own quotes: a
// case can then pass an object such as {"prjpcb":null} instead. Empty pages give "schdocs":[].
std::string notes_text(std::string_view pages, std::string_view count = "1", std::string_view kind = "\"schdoc\"") {
  return std::string(R"({"schema":"norvex_skelder.notes.a0","input":"a","source_kind":)") + std::string(kind) +
         R"(,"path_base":"input_directory","schdoc_count":)" + std::string(count) +
         R"(,"filters":{"include_sheet_template_text":false,"default_suppression":""},"schdocs":[)" + std::string(pages) +
         "]}";
}
// The note may be in object or array form, since it is inserted unchanged.
std::string with_note(std::string_view note) { return notes_text(R"({"file":"a","notes":[)" + std::string(note) + "]}"); }

// A record may come as an object or as an array of its members in order. In an array, trailing
// members that may be omitted can be left off, but required ones cannot: ["t",null] reads, while
// ["t"] fails with length 1 because the position is missing. An array that is too long fails as
// trailing characters, not as a wrong length.
TEST(NotesDocument, ReadsStrictly) {
  // Counts must be written as integers: 1.0 and 1e2 are refused although their values are whole,
  // and the message for the second shows the parsed 100.0. The last case has nothing but a wrong
  // schema, so its expected error shows that the schema word is refused before missing members are
  // reported.
  const struct {
    std::string text;
    std::string error;  // empty: the text reads
  } cases[] = {
      {with_note(R"({"text":"t"})"), "missing field `position_mils`"},
      {with_note(R"({"text":"t","position_mils":null})"), ""},
      {with_note(R"({"text":"t","position_mils":null,"unique_id":null})"), "invalid type: null, expected a string"},
      {with_note(R"({"text":"t","position_mils":null,"bounds_mils":null})"), "invalid type: null, expected struct Bounds"},
      {with_note(R"({"text":"t","position_mils":null,"author":null})"),
       "data did not match any variant of untagged enum NoteAuthor"},
      {with_note(R"({"text":"t","position_mils":null,"author":[]})"),
       "data did not match any variant of untagged enum NoteAuthor"},
      {with_note(R"({"text":"t","position_mils":null,"author":""})"), ""},
      {with_note(R"({"text":"t","position_mils":null,"comment":""})"),
       "unknown field `comment`, expected one of `text`, `position_mils`, `unique_id`, `bounds_mils`, `author`"},
      {with_note(R"({"text":"t","text":"u","position_mils":null})"), "duplicate field `text`"},
      {with_note(R"(["t",null])"), ""},
      {with_note(R"(["t"])"), "invalid length 1, expected struct Note with 5 elements"},
      {with_note(R"(["t",null,"u",{"x_min":0,"y_min":0,"x_max":1,"y_max":1},"a","extra"])"), "trailing characters"},
      {with_note(R"({"text":"t","position_mils":{"x":12,"y":"12"}})"), "invalid type: string \"12\", expected f64"},
      {with_note(R"({"text":"t","position_mils":{"x":1e400,"y":0}})"), "number out of range"},
      {with_note(R"({"text":"t","position_mils":{"x":1}})"), "missing field `y`"},
      {notes_text(R"({"file":"a","notes":null})"), "invalid type: null, expected a sequence"},
      {notes_text(R"({"file":"a","notes":[]})"), ""},
      {notes_text(R"(["a"])"), ""},
      {notes_text("", "18446744073709551615"), ""},
      {notes_text("", "1.0"), "invalid type: floating point `1.0`, expected u64"},
      {notes_text("", "1e2"), "invalid type: floating point `100.0`, expected u64"},
      {notes_text("", "-1"), "invalid value: integer `-1`, expected u64"},
      {notes_text("", "1", R"({"prjpcb":null})"), ""},
      {notes_text("", "1", R"("SchDoc")"), "unknown variant `SchDoc`, expected `schdoc` or `prjpcb`"},
      {notes_text("") + " x", "trailing characters"},
      {R"({"schema":"norvex_skelder.notes.a1"})", "unknown variant `norvex_skelder.notes.a1`, expected `norvex_skelder.notes.a0`"},
  };
  for (const auto& c : cases) {
    const auto read = read_notes(c.text);
    if (c.error.empty()) {
      // The streamed error is evaluated only if the expectation fails, so a successful read never
      // has its error() accessed.
      EXPECT_TRUE(read.has_value()) << c.text << "\n" << read.error().text();
    } else {
      // This has to be an ASSERT, because the next lines use error(), which exists only when the
      // read failed.
      ASSERT_FALSE(read.has_value()) << c.text;
      EXPECT_THAT(read.error().text(), HasSubstr(c.error)) << c.text;
      // A refusal must also say where in the text it happened, whichever rule it broke.
      EXPECT_TRUE(read.error().position.has_value()) << c.text;
    }
  }
}

TEST(NotesDocument, ReadsTheFormsOfAuthorsPositionsAndCategoriesAsTheyMean) {
  // Returns the whole note, so the position can be checked through it too. The return is by value,
  // which copies the note out before the temporary document is destroyed.
  const auto author_of = [](std::string_view value) {
    return read_notes(with_note(R"({"text":"t","position_mils":{"x":12,"y":-3.5},"author":)" + std::string(value) + "}"))
        .value()
        .schdocs[0]
        .notes->at(0);
  };
  EXPECT_EQ(author_of("\"\"").author, NoteAuthor{std::string()});
  // An integer in the text arrives as the double form of the author, and true below stays a bool
  // instead of turning into a number.
  EXPECT_EQ(author_of("3").author, NoteAuthor{3.0});
  EXPECT_EQ(author_of("true").author, NoteAuthor{true});
  EXPECT_EQ(author_of("3").position_mils, (NotePoint{12.0, -3.5}));

  // An absent category and an empty one are different values: ["a"] leaves all three unset, while
  // "notes":[] gives a list with no notes. The writer depends on this difference to reproduce the
  // text.
  const Notes absent = read_notes(notes_text(R"(["a"])")).value();
  EXPECT_EQ(absent.schdocs.at(0), (NotesPage{"a", std::nullopt, std::nullopt, std::nullopt}));
  const Notes empty = read_notes(notes_text(R"({"file":"a","notes":[]})")).value();
  EXPECT_EQ(empty.schdocs.at(0).notes, std::vector<Note>{});
  EXPECT_EQ(read_notes(notes_text("", "1", R"({"prjpcb":null})")).value().source_kind, NotesSourceKind::Prjpcb);
  // The largest count must survive exactly; passing through a double would round it up to 2^64.
  EXPECT_EQ(read_notes(notes_text("", "18446744073709551615")).value().schdoc_count, UINT64_MAX);
}

// The note mixes nested objects, numbers and strings, so the byte count covers more than plain
// text. The helper supplies the document object, hence the call to serialize_notes_members instead
// of write_notes_text.
TEST(NotesDocument, IsWrittenWithinItsBudgetToTheByte) {
  Notes notes = notes_without_pages();
  notes.schdocs.push_back(NotesPage{"a", std::vector<Note>{Note{"x", NotePoint{1, 2}, {}, {}, NoteAuthor{"me"}}}, {}, {}});
  testing::expect_budget_is_exact([&](ReviewObject& document) { return serialize_notes_members(document, notes); });
}

// An unset result stands for an absent category, which must stay distinct from an empty list after
// the round trip.
std::optional<std::vector<Note>> generated_category(std::mt19937& random) {
  if (testing::coin(random)) return std::nullopt;
  std::vector<Note> notes(testing::count_up_to(random, 3));
  for (Note& note : notes) {
    note.text = testing::awkward_text(random);
    // Braced initialisers evaluate left to right, so the draws below happen in a fixed order for a
    // given seed. Rounding y yields whole numbers, and the factor 1e-9 shrinks y_max to at most
    // 0.01 in size: a draw of 1000 gives about 1e-6, where the writer turns to exponents.
    const auto number = [&] { return std::uniform_real_distribution<double>(-1e7, 1e7)(random); };
    if (testing::coin(random)) note.position_mils = NotePoint{number(), std::round(number())};
    if (testing::coin(random)) note.unique_id = testing::awkward_text(random);
    if (testing::coin(random)) note.bounds_mils = NoteBounds{number(), number(), number(), 1e-9 * number()};
    // Covers no author and the three forms an author can take: text, number and bool.
    switch (testing::count_up_to(random, 3)) {
      case 0: break;
      case 1: note.author = testing::awkward_text(random); break;
      case 2: note.author = number(); break;
      default: note.author = testing::coin(random); break;
    }
  }
  return notes;
}

TEST(NotesDocument, GeneratedDocumentsReadBackEqual) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    // A fresh engine per seed lets a failure be repeated from the seed in its message alone.
    std::mt19937 random(seed);
    Notes notes;
    notes.input = testing::awkward_text(random);
    notes.source_kind = testing::coin(random) ? NotesSourceKind::Prjpcb : NotesSourceKind::Schdoc;
    // The count is drawn without regard to the number of pages, since reading does not compare the
    // two.
    notes.schdoc_count = random();
    notes.filters = NoteFilters{testing::coin(random), testing::awkward_text(random)};
    notes.schdocs.resize(testing::count_up_to(random, 3));
    for (NotesPage& page : notes.schdocs) {
      page.file = testing::awkward_text(random);
      page.notes = generated_category(random);
      page.text_frames = generated_category(random);
      page.free_text = generated_category(random);
    }
    const auto text = write_notes_text(notes, UINT64_MAX);
    ASSERT_TRUE(text.has_value());
    const auto read = read_notes(*text);
    ASSERT_TRUE(read.has_value()) << seed << ": " << read.error().text() << "\n" << *text;
    EXPECT_EQ(*read, notes) << seed << "\n" << *text;
    // Writing the read value again must give identical bytes. This catches what equality of
    // doubles hides, such as -0.0 coming back as 0.0, which rounding a small negative y can
    // produce.
    EXPECT_EQ(write_notes_text(*read, UINT64_MAX).value(), *text) << seed;
  }
}

// The annotations of a real sheet as the bundle puts them into a notes document.
Notes notes_of(std::string_view document_path, const std::vector<sde::SchematicTextRecord>& records) {
  Notes notes;
  // Keeps the part after the last slash or backslash. With no separator, find_last_of returns npos
  // and adding 1 wraps to 0, so the whole path is kept.
  notes.input = std::string(document_path.substr(document_path.find_last_of("/\\") + 1));
  notes.schdoc_count = 1;
  notes.filters.default_suppression = "source owner_index other than unavailable or zero (legacy notes suppression)";
  NotesPage page{notes.input, {}, {}, {}};
  for (const auto& record : records) {
    Note note;
    note.text = record.text;
    note.position_mils = NotePoint{record.location.first, record.location.second};
    // An empty id is treated as none, so the member is omitted and not written as "".
    if (record.unique_id && !record.unique_id->empty()) note.unique_id = record.unique_id;
    if (record.corner) {
      // The location and the corner may be any two opposite corners, so they are sorted per axis:
      // (100, 50) and (20, 80) give x from 20 to 100 and y from 50 to 80.
      note.bounds_mils = NoteBounds{std::min(record.location.first, record.corner->first),
                                    std::min(record.location.second, record.corner->second),
                                    std::max(record.location.first, record.corner->first),
                                    std::max(record.location.second, record.corner->second)};
    }
    if (record.author) note.author = *record.author;
    // Refers to the page's own optional, so the emplace below creates the category in place. A
    // category that gets no record stays unset and is left out of the text. Kinds other than Note
    // and TextFrame go to free_text.
    auto& category = record.kind == sde::SchematicTextRecord::Kind::Note        ? page.notes
                     : record.kind == sde::SchematicTextRecord::Kind::TextFrame ? page.text_frames
                                                                                 : page.free_text;
    if (!category) category.emplace();
    category->push_back(std::move(note));
  }
  // A sheet without annotations adds no page, although schdoc_count still says 1.
  if (page.notes || page.text_frames || page.free_text) notes.schdocs.push_back(std::move(page));
  return notes;
}

TEST(RealProjectNotes, TheAnnotationsOfEveryRealSheetReadBackEqual) {
  const auto compiled = design::internal::compilation::compile_entry_file(
      norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile, {}, {});
  ASSERT_TRUE(compiled.has_value());
  // Both pointers are checked before the loop follows them to the captured documents.
  ASSERT_TRUE(compiled->retained_sources && compiled->retained_sources->capture);
  std::size_t sheets = 0;
  std::size_t annotations = 0;
  for (const auto& [document_path, positions] : compiled->retained_sources->capture->owned_documents) {
    const auto records = design::internal::compilation::export_compilation_source_document(*compiled, document_path, {});
    ASSERT_TRUE(records.has_value()) << document_path << ": " << records.error().message();
    ++sheets;
    annotations += records->size();
    const Notes notes = notes_of(document_path, *records);
    const auto text = write_notes_text(notes, UINT64_MAX);
    ASSERT_TRUE(text.has_value());
    const auto read = read_notes(*text);
    ASSERT_TRUE(read.has_value()) << document_path << ": " << read.error().text();
    EXPECT_EQ(*read, notes) << document_path;
  }
  // Ties the test to the corpus project's ten sheets and, with the next line, keeps it from
  // passing when the loop had nothing to compare. A sheet added to or removed from that project
  // changes this number.
  EXPECT_EQ(sheets, 10u);
  EXPECT_GT(annotations, 0u);
}

}  // namespace
}  // namespace norvex::design_review::documents
