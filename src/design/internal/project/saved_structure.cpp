/*
 * Decodes the companion text, walks it line by line and gathers the schematic documents, sheet
 * numbers, top-level document and repeated keys into one SavedStructure. Each line is split into
 * its four recognised fields first, and a file name then counts when it normalizes to a SchDoc
 * identity. Lines are independent of each other except for the line number and the set of document
 * identities already listed. A separate lookup matches such an identity to a document of the
 * project.
 */
#include "design/internal/project/saved_structure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "platform/fallible_alloc.hpp"
#include "core/ini_lines.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/project/project_documents.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

constexpr std::string_view kSavedStructurePhase = "saved_structure";

// The recognised fields of one line; a key repeated within the line keeps its last value, and
// the first repeat of each is kept as spelled.
struct LineFields {
  // An empty optional means the key was not given. A key given with an empty value is set, so
  // giving it again counts as a repeat.
  std::optional<std::string> record;
  std::optional<std::string> filename;
  std::optional<std::string> sheetnumber;
  std::optional<std::string> sourcedocument;
  // These are views into the line passed to read_fields, so they must be used while the decoded
  // text is alive.
  std::vector<std::string_view> repeated_keys;
};

// Each field is split at its first "=", so "FileName=x=y.SchDoc" has the value "x=y.SchDoc". A
// field without "=" is skipped, as is the empty one after a trailing bar.
DesignResult<LineFields> read_fields(std::string_view line) {
  LineFields fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = line.find('|', start);
    const std::string_view field = line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    if (const std::size_t eq = field.find('='); eq != std::string_view::npos) {
      const std::string_view key = core::trim_unicode_white_space(field.substr(0, eq));
      const std::string_view value = core::trim_unicode_white_space(field.substr(eq + 1));
      // Stays null for a key that is not recognised, so such a key is neither stored nor reported
      // as repeated.
      std::optional<std::string>* slot = nullptr;
      if (core::ascii_equal_ignore_case(key, "record")) slot = &fields.record;
      if (core::ascii_equal_ignore_case(key, "filename")) slot = &fields.filename;
      if (core::ascii_equal_ignore_case(key, "sheetnumber")) slot = &fields.sheetnumber;
      if (core::ascii_equal_ignore_case(key, "sourcedocument")) slot = &fields.sourcedocument;
      if (slot) {
        // Without this check a key given three times would be listed twice, once for each repeat.
        const bool told = std::any_of(fields.repeated_keys.begin(), fields.repeated_keys.end(),
                                      [&](std::string_view k) { return core::ascii_equal_ignore_case(k, key); });
        if (slot->has_value() && !told) fields.repeated_keys.push_back(key);
        auto copy = try_copy_string(value, kSavedStructurePhase, "structure_field_value");
        if (!copy) return platform::forward_error(copy);
        *slot = std::move(*copy);
      }
    }
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The extension is tested on the last path component, so a dot in a folder name does not count.
// Everything after the last dot must match: "Notes.SchDocx" gives none. The whole value, folders
// included, goes into the identity.
std::optional<std::string> normalize_saved_structure_path(std::string_view value) {
  const std::string_view name = last_component(core::trim_unicode_white_space(value));
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || !core::ascii_equal_ignore_case(name.substr(dot + 1), "schdoc")) return std::nullopt;
  auto identity = normalize_source_identity(value);
  if (!identity) return std::nullopt;
  return std::move(*identity);
}

DesignResult<SavedStructure> parse_saved_structure(std::string_view bytes, const DesignLimits& limits) {
  auto valid = validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return with_allocation_site(kSavedStructurePhase, [&](AllocationSite& site) -> DesignResult<SavedStructure> {
    site.mark("decoded_source", bytes.size());
    // The line views and repeated keys point into this string, so it must stay unchanged during
    // the loop. What the structure keeps is copied or moved out of it.
    const std::string text = core::utf8_lossy(bytes);
    SavedStructure structure;
    std::unordered_set<std::string> document_keys;
    // Lines end as in the project file (CR alone in a text without LF).
    const char line_end = core::ini_line_end(text);
    std::size_t start = 0;
    std::uint64_t line_number = 0;
    while (start < text.size()) {
      // Counted before blank lines are skipped, so the number in a repeated-key message matches
      // the line in the file.
      ++line_number;
      const std::size_t lf = text.find(line_end, start);
      std::string_view line(text.data() + start, (lf == std::string::npos ? text.size() : lf) - start);
      start = lf == std::string::npos ? text.size() : lf + 1;
      // Drops the CR of a CRLF pair.
      if (line.ends_with('\r') && lf != std::string::npos) line.remove_suffix(1);
      if (core::trim_unicode_white_space(line).empty()) continue;

      auto fields = read_fields(line);
      if (!fields) return platform::forward_error(fields);
      // Recorded before the file name is judged, so repeats are listed even for a line that names
      // no schematic.
      for (std::string_view key : fields->repeated_keys) {
        site.mark("saved_structure_repeated_keys", structure.repeated_keys.size() + 1);
        structure.repeated_keys.push_back(fmt::format("{} of line {}", key, line_number));
      }
      const std::optional<std::string> file =
          fields->filename ? normalize_saved_structure_path(*fields->filename) : std::nullopt;
      // Assigned anew on each match, so the last such line wins. Here and for sheet numbers the
      // file comes from FileName; SourceDocument adds to the document list alone.
      if (file && fields->record && core::ascii_equal_ignore_case(*fields->record, "topleveldocument")) {
        structure.top_level_document = *file;
      }
      if (file && fields->sheetnumber && !fields->sheetnumber->empty()) {
        site.mark("saved_structure_sheet_numbers", structure.sheet_numbers.size() + 1);
        structure.sheet_numbers.emplace_back(*file, std::move(*fields->sheetnumber));
      }
      // SourceDocument goes first, which sets the list order within a line.
      for (const std::optional<std::string>* value : {&fields->sourcedocument, &fields->filename}) {
        if (!*value) continue;
        std::optional<std::string> identity = normalize_saved_structure_path(**value);
        if (!identity) continue;
        // The set holds the lower-cased identity while the list keeps the first spelling:
        // "A.SchDoc" followed by "a.schdoc" leaves "A.SchDoc". The maximum passed here sets no
        // practical limit on the length.
        auto key = lowercase_with_limit(*identity, kSavedStructurePhase, "schematic_document_identity",
                                        std::numeric_limits<std::uint64_t>::max());
        if (!key) return platform::forward_error(key);
        site.mark("schematic_document_index", document_keys.size() + 1);
        if (!document_keys.insert(std::move(*key)).second) continue;
        site.mark("schematic_documents", structure.schematic_documents.size() + 1);
        structure.schematic_documents.push_back(std::move(*identity));
      }
    }
    return structure;
  });
}

// The result points into the given vector and is valid as long as its elements stay in place.
const ProjectDocument* find_saved_structure_document(const std::vector<ProjectDocument>& documents, std::string_view path) {
  for (const ProjectDocument& d : documents) {
    // The extension test stands before the dereference of normalized_path, here and in the second
    // pass; keep that order.
    if (document_has_extension(d, "schdoc") && identities_equal(*d.normalized_path, path)) return &d;
  }
  // An identity with a folder must match in full: "Other/Sheet.SchDoc" does not fall back to
  // "Sub/Sheet.SchDoc".
  if (path.find('/') != std::string_view::npos) return nullptr;
  const ProjectDocument* match = nullptr;
  for (const ProjectDocument& d : documents) {
    if (!document_has_extension(d, "schdoc")) continue;
    const std::string_view name = *d.normalized_path;
    const std::size_t slash = name.rfind('/');
    if (!identities_equal(slash == std::string_view::npos ? name : name.substr(slash + 1), path)) continue;
    // A second document with the same file name makes the name ambiguous, so neither is chosen.
    if (match) return nullptr;
    match = &d;
  }
  return match;
}

}  // namespace norvex::design::internal::project
