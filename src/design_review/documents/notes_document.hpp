#pragma once

// The notes document of one schematic source of a review ("norvex_skelder.notes.a0"): the
// notes, text frames and free-text labels of its pages with their positions, frames, unique ids
// and authors, and the filter rules by which they were chosen. Written pretty into a review
// output buffer and read back strictly.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents {

inline constexpr std::string_view kNotesSchema = "norvex_skelder.notes.a0";

enum class NotesSourceKind : std::uint8_t { Schdoc, Prjpcb };
inline constexpr std::string_view kNotesSourceKindNames[] = {"schdoc", "prjpcb"};
constexpr const auto& value_names(RowOf<NotesSourceKind>) { return kNotesSourceKindNames; }

struct NoteFilters {
  bool include_sheet_template_text = false;
  std::string default_suppression;
  bool operator==(const NoteFilters&) const = default;
};

struct NotePoint {
  double x = 0;
  double y = 0;
  bool operator==(const NotePoint&) const = default;
};

struct NoteBounds {
  double x_min = 0;
  double y_min = 0;
  double x_max = 0;
  double y_max = 0;
  bool operator==(const NoteBounds&) const = default;
};

// A note's author as given: a text, a number or a boolean (tried in that order).
using NoteAuthor = std::variant<std::string, double, bool>;

struct Note {
  std::string text;
  std::optional<NotePoint> position_mils;  // present, null when the annotation has no position
  std::optional<std::string> unique_id;
  std::optional<NoteBounds> bounds_mils;
  std::optional<NoteAuthor> author;
  bool operator==(const Note&) const = default;
};

// One schematic document's annotations; a category it has none of is absent.
struct NotesPage {
  std::string file;
  std::optional<std::vector<Note>> notes;
  std::optional<std::vector<Note>> text_frames;
  std::optional<std::vector<Note>> free_text;
  bool operator==(const NotesPage&) const = default;
};

struct Notes {
  std::string input;
  NotesSourceKind source_kind = NotesSourceKind::Schdoc;
  std::uint64_t schdoc_count = 0;
  NoteFilters filters;
  std::vector<NotesPage> schdocs;
  bool operator==(const Notes&) const = default;
};

constexpr auto describe(RowOf<NoteFilters>) {
  return row_fields("NoteFilters",
      field("include_sheet_template_text", &NoteFilters::include_sheet_template_text),
      field("default_suppression", &NoteFilters::default_suppression));
}

constexpr auto describe(RowOf<NotePoint>) {
  return row_fields("Point", field("x", &NotePoint::x), field("y", &NotePoint::y));
}

constexpr auto describe(RowOf<NoteBounds>) {
  return row_fields("Bounds",
      field("x_min", &NoteBounds::x_min),
      field("y_min", &NoteBounds::y_min),
      field("x_max", &NoteBounds::x_max),
      field("y_max", &NoteBounds::y_max));
}

constexpr auto describe(RowOf<Note>) {
  return row_fields("Note",
      field("text", &Note::text),
      null_or_kind("position_mils", &Note::position_mils),
      omitted("unique_id", &Note::unique_id),
      omitted("bounds_mils", &Note::bounds_mils),
      omitted("author", &Note::author));
}

constexpr auto describe(RowOf<NotesPage>) {
  return row_fields("NotesPage",
      field("file", &NotesPage::file),
      omitted("notes", &NotesPage::notes),
      omitted("text_frames", &NotesPage::text_frames),
      omitted("free_text", &NotesPage::free_text));
}

constexpr auto describe(RowOf<Notes>) {
  return row_fields("Notes",
      constant("schema", kNotesSchema),
      field("input", &Notes::input),
      field("source_kind", &Notes::source_kind),
      constant("path_base", "input_directory"),
      field("schdoc_count", &Notes::schdoc_count),
      field("filters", &Notes::filters),
      field("schdocs", &Notes::schdocs));
}

// The whole document into a new buffer of `max_output_bytes`, ending with one line feed.
std::expected<std::string, ReviewWriteError> write_notes_text(const Notes& notes, std::uint64_t max_output_bytes);
// The document's members, from "schema" to "schdocs", into the open document object.
bool serialize_notes_members(ReviewObject& document, const Notes& notes);

std::expected<Notes, core::json_read::JsonReadError> read_notes(std::string_view text);

}  // namespace norvex::design_review::documents

namespace norvex::core::json_read {

template <>
struct JsonUntagged<design_review::documents::NoteAuthor> {
  static constexpr std::string_view name = "NoteAuthor";
};

}  // namespace norvex::core::json_read
