/*
 * Turns the text records of one schematic into a JSON notes document and checks such a document
 * again from its text. The writer filters and sorts the records into three lists, puts the
 * non-empty lists on a single page and renders it under the output byte limit. It then passes the
 * result through the checker with the same path and limits, so a text is returned only if the
 * checker accepts it. The checker also works alone on stored text; a change to what the writer
 * emits therefore needs the matching change in the checker.
 */
#include "design_review/notes/notes_builder.hpp"

#include <algorithm>
#include <cmath>

#include "core/unicode_text.hpp"
#include "design_review/documents/notes_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design_review::notes {

using design::SchematicTextRecord;
namespace docs = documents;

namespace {

constexpr std::string_view kNoBasename = "Notes source document has no basename";

// False if either number is NaN or an infinity.
bool finite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

std::string_view notes_basename(std::string_view path) {
  const auto separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

ReviewResult<std::string> write_notes_document(std::span<const SchematicTextRecord> records,
                                               std::string_view document_path,
                                               const design::ContractLimits& limits) {
  const std::string_view basename = notes_basename(document_path);
  // A path such as "folder/" names no file, so it fails here before a record is looked at.
  if (basename.empty()) return review_failure(std::string(kNoBasename));
  std::vector<docs::Note> notes, text_frames, free_text;
  for (const auto& record : records) {
    // Skipping comes before the checks below, so a record with a nonzero owner cannot fail the
    // document, whatever its author, corner or coordinates.
    if (record.owner_index != 0) continue;
    const bool is_note = record.kind == SchematicTextRecord::Kind::Note;
    if (!is_note) {
      if (record.author) return review_failure("Non-Note source unexpectedly has an author");
      if (record.kind == SchematicTextRecord::Kind::Label && record.corner) {
        return review_failure("Ordinary Label unexpectedly has authored frame corners");
      }
    }
    const auto [x, y] = record.location;
    // The corner is tested only when present. A Note or TextFrame without one passes this loop and
    // is refused by the read-back, which requires bounds for both kinds.
    if (!finite(x, y) || (record.corner && !finite(record.corner->first, record.corner->second))) {
      return review_failure("Typed annotation coordinates must be finite");
    }
    docs::Note note;
    note.text = record.text;
    note.position_mils = docs::NotePoint{x, y};
    if (record.unique_id) {
      // An id made up only of white space is left absent, because the read-back refuses an empty
      // or untrimmed id.
      const std::string_view trimmed = core::trim_unicode_white_space(*record.unique_id);
      if (!trimmed.empty()) note.unique_id = std::string(trimmed);
    }
    if (record.corner) {
      const auto [cx, cy] = *record.corner;
      // Location and corner may be any two opposite corners, so the bounds are ordered per axis:
      // (100, 200) with (50, 300) gives x 50 to 100 and y 200 to 300.
      note.bounds_mils = docs::NoteBounds{std::min(x, cx), std::min(y, cy), std::max(x, cx), std::max(y, cy)};
    }
    if (is_note) note.author = docs::NoteAuthor{record.author.value_or(std::string())};
    switch (record.kind) {
      case SchematicTextRecord::Kind::Note: notes.push_back(std::move(note)); break;
      case SchematicTextRecord::Kind::TextFrame: text_frames.push_back(std::move(note)); break;
      case SchematicTextRecord::Kind::Label: free_text.push_back(std::move(note)); break;
    }
  }
  docs::Notes document;
  document.input = std::string(basename);
  document.source_kind = docs::NotesSourceKind::Schdoc;
  document.schdoc_count = 1;
  document.filters = {false, std::string(kDefaultSuppression)};
  // With no record left the page list stays empty. A list without notes stays absent on the page
  // too, since the read-back refuses a page with no category and a category with no entries.
  if (!notes.empty() || !text_frames.empty() || !free_text.empty()) {
    docs::NotesPage page;
    page.file = std::string(basename);
    if (!notes.empty()) page.notes = std::move(notes);
    if (!text_frames.empty()) page.text_frames = std::move(text_frames);
    if (!free_text.empty()) page.free_text = std::move(free_text);
    document.schdocs.push_back(std::move(page));
  }
  auto text = docs::write_notes_text(document, limits.max_output_bytes);
  if (!text) return std::unexpected(ReviewError::from_io(std::move(text.error().io)));
  // The caller's limits are validated inside this call, after the text has been written, and the
  // text must also pass the strict JSON check there.
  if (auto checked = read_checked_notes(*text, document_path, limits); !checked) {
    return platform::forward_error(checked);
  }
  return std::move(*text);
}

ReviewResult<void> read_checked_notes(std::string_view text, std::string_view document_path,
                                      const design::ContractLimits& limits) {
  auto valid = design::validate_contract_limits(limits);
  if (!valid) return std::unexpected(ReviewError::of(valid.error()));
  // The smaller limit applies, because the text is output now and input when read again: with 2000
  // bytes of output and 1000 of input allowed, a text of 1500 bytes is written but refused here.
  if (text.size() > std::min(limits.max_input_bytes, limits.max_output_bytes)) {
    return review_failure("Notes artifact exceeds the caller JSON byte limit");
  }
  if (auto strict = design::validate_strict_json(text, limits); !strict) {
    return std::unexpected(ReviewError::of(strict.error()));
  }
  auto read = docs::read_notes(text);
  if (!read) return std::unexpected(ReviewError::message(read.error().text()));
  const std::string_view basename = notes_basename(document_path);
  if (basename.empty()) return review_failure(std::string(kNoBasename));
  const docs::Notes& document = *read;
  // Only the basename is compared, so the same text passes for the file under another directory.
  // The filter values must equal those the writer sets.
  if (document.input != basename || document.source_kind != docs::NotesSourceKind::Schdoc ||
      document.schdoc_count != 1 || document.filters.include_sheet_template_text ||
      document.filters.default_suppression != kDefaultSuppression || document.schdocs.size() > 1) {
    return review_failure("Notes header/filter/count differs from its exact document export");
  }
  // A header without pages is a complete document: the source had no records to list.
  if (document.schdocs.empty()) return {};
  const docs::NotesPage& page = document.schdocs.front();
  if (page.file != basename || (!page.notes && !page.text_frames && !page.free_text)) {
    return review_failure("Notes page must name its source basename and contain annotations");
  }
  enum class Category { Notes, TextFrames, FreeText };
  const std::pair<const std::optional<std::vector<docs::Note>>*, Category> categories[] = {
      {&page.notes, Category::Notes}, {&page.text_frames, Category::TextFrames}, {&page.free_text, Category::FreeText}};
  for (const auto& [items, category] : categories) {
    if (!*items) continue;
    if ((*items)->empty()) return review_failure("Empty notes categories must be omitted");
    for (const docs::Note& note : **items) {
      if (!note.position_mils) return review_failure("Authored notes require their finite source position");
      // An id must equal its own trimmed form, so "N1" passes and " N1" does not.
      if (!finite(note.position_mils->x, note.position_mils->y) ||
          (note.unique_id && (note.unique_id->empty() || core::trim_unicode_white_space(*note.unique_id) != *note.unique_id))) {
        return review_failure("Notes position or trimmed UID is invalid");
      }
      if (category == Category::Notes) {
        // An empty string satisfies this, but an absent author or another alternative of the
        // variant does not.
        if (!note.author || !std::holds_alternative<std::string>(*note.author)) {
          return review_failure("Authored Note requires its string author, including empty");
        }
      } else if (note.author) {
        return review_failure("Author belongs only to Note source records");
      }
      if (category == Category::FreeText) {
        if (note.bounds_mils) return review_failure("Notes bounds must be finite authored frame bounds");
        // Labels carry no frame, so the bounds checks below apply to Notes and TextFrames only.
        continue;
      }
      if (!note.bounds_mils) return review_failure("Authored Note/TextFrame requires its corner bounds");
      const auto& b = *note.bounds_mils;
      // Equal minimum and maximum are accepted, so a frame of zero width or height passes.
      if (!finite(b.x_min, b.y_min) || !finite(b.x_max, b.y_max) || b.x_min > b.x_max || b.y_min > b.y_max) {
        return review_failure("Notes bounds must be finite authored frame bounds");
      }
    }
  }
  return {};
}

}  // namespace norvex::design_review::notes
