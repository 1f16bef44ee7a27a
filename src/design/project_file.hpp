#pragma once

// The front door of a board project file's model, kept light for every reader of a project and
// for the stages inside design that read one: the model is defined here and its readers are
// declared here, and this door includes nothing of design's stages.
//
// Takes: a project file's bytes and the design limits. Gives:
// - the parsed project (`PrjPcbProject`), its sections and entries (`ProjectSection`,
//   `project_entry_value`) and the documents it lists (`ProjectDocument`,
//   `project_schdoc_documents`, `project_pcb_documents`), read by `parse_project_file`;
// - the compile options as the project holds them (`RawProjectOptions`) and as a compile
//   resolves them (`ProjectOptions`), over the option values of compile_options.hpp;
// - what the project's two companion files say: the sheet structure last saved
//   (`SavedStructure`) and the annotation file (`AnnotationFile` and its records), with the
//   summary a compile reports of it (`AnnotationState`).
// The loaded design made from a project and its sheets is sources.hpp.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json_rows/row_fields.hpp"
#include "design/budgets.hpp"
#include "design/compile_options.hpp"
#include "design/errors.hpp"
#include "design/source_names.hpp"

namespace norvex::design::internal::project {

// One line of a section after its header: a key=value entry, or a raw line kept as written
// (blank lines, comments and every line of another form). The texts are views into the
// project's decoded text.
struct ProjectEntry {
  enum class Kind : std::uint8_t { KeyValue, Raw };
  Kind kind = Kind::Raw;
  std::string_view key;    // trimmed, never empty; KeyValue only
  std::string_view value;  // trimmed; KeyValue only
  std::string_view raw_line;  // the line as written

  bool is_key_value() const { return kind == Kind::KeyValue; }
};

struct ProjectSection {
  std::string_view name;         // the header's inner text, trimmed; names may repeat
  std::string_view header_line;  // as written
  std::span<const ProjectEntry> entries;
  // The key index: the position of the first entry of each key, ordered by key bytes.
  std::span<const std::size_t> key_index;

  // The first entry with the key (exact bytes), or none.
  const ProjectEntry* find(std::string_view key) const;
};

// A document the project names in a document section. Its texts are views into the project's
// storage, so a document is read while its project lives.
struct ProjectDocument {
  std::string_view section;
  std::string_view document_path;       // as the project holds it; empty when absent
  std::string_view document_unique_id;  // empty when absent
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  std::optional<std::string_view> normalized_path;  // absent when the path normalizes to nothing
  bool is_device_sheet = false;

  bool operator==(const ProjectDocument&) const = default;
};

// A parsed board project file: every line in order, grouped into sections, and its two
// document lists. Parameters, options and variants are read from it when needed. Its lines,
// sections and documents are views into its own storage, so it moves but is not copied.
struct PrjPcbProject {
  PrjPcbProject() = default;
  PrjPcbProject(PrjPcbProject&&) noexcept = default;
  PrjPcbProject& operator=(PrjPcbProject&&) noexcept = default;
  PrjPcbProject(const PrjPcbProject&) = delete;
  PrjPcbProject& operator=(const PrjPcbProject&) = delete;

  std::vector<std::string_view> preamble_lines;
  std::vector<ProjectSection> sections;
  // The documents of the numbered sections Document1, Document2, ... and the device sheets.
  std::vector<ProjectDocument> numbered_documents;
  // Every "[Document" section's document, then the numbered ones it lacks: every command's list.
  std::vector<ProjectDocument> documents;
  // The names of the "[Document" sections that give no document, their DocumentPath missing or
  // naming nothing, in file order: a document the project lists but no load can find.
  std::vector<std::string_view> pathless_document_sections;
  // Each key a section gives more than once, as (section name, key), in the order of its second
  // entry: the lookups and the document lists each take one of its values by their own rule.
  std::vector<std::pair<std::string_view, std::string_view>> repeated_keys;
  std::optional<std::string> source_identity;
  DesignLimits limits;
  ProjectTextEncoding encoding = ProjectTextEncoding::Windows1252;

  // What the views point into: the decoded text, every section's entries and key indexes, and
  // the texts the documents hold that the file does not spell out (normalized paths, section
  // names rebuilt from a header with "="), packed into large blocks.
  struct Storage {
    std::string text;
    std::vector<ProjectEntry> entries;
    std::vector<std::size_t> key_indexes;
    std::vector<std::string> made_texts;
  };
  std::unique_ptr<const Storage> storage;
};

// Decodes and reads a project file; a given path becomes its normalized source identity.
DesignResult<PrjPcbProject> parse_project_file(std::string_view bytes, std::optional<std::string_view> path,
                                               const DesignLimits& limits);

// The value of the first entry with the key in the first section of that name that has it;
// names and keys compare exactly.
std::optional<std::string_view> project_entry_value(const PrjPcbProject& project, std::string_view section,
                                                    std::string_view key);

std::vector<const ProjectDocument*> project_pcb_documents(const PrjPcbProject& project);
std::vector<const ProjectDocument*> project_schdoc_documents(const PrjPcbProject& project);

// The compile options as the project holds them, with its parameters; the loader adds the
// sheet parameters of the documents as `extra_parameters`.
struct RawProjectOptions : ProjectFileOptions {
  std::vector<std::pair<std::string, std::string>> parameters;
  std::vector<std::pair<std::string, std::string>> extra_parameters;

  bool operator==(const RawProjectOptions&) const = default;
};

// The options with where each value came from ("project", "default", "compile_argument" or
// "derived").
struct ProjectOptions : CompileOptionValues {
  std::map<std::string, std::string> option_sources;

  bool operator==(const ProjectOptions&) const = default;
};

// The sheet structure the design tool last saved beside a project: the schematic documents it
// named, their sheet numbers and the top-level sheet. Every identity is normalized.
struct SavedStructure {
  // Each document once (identities equal under full lower-casing), in order of first mention.
  std::vector<std::string> schematic_documents;
  // (document identity, sheet number) for every line that gives both, in line order.
  std::vector<std::pair<std::string, std::string>> sheet_numbers;
  std::optional<std::string> top_level_document;
  // Each key a line gives more than once, "{key} of line {number}" as its repeat spells it, in
  // file order: the line keeps its last value.
  std::vector<std::string> repeated_keys;

  bool operator==(const SavedStructure&) const = default;
};

}  // namespace norvex::design::internal::project

namespace norvex::design::internal::annotation {

// What the annotation tools decided for a project, read from its annotation companion file.

struct AnnotationDesignatorRecord {
  std::string logical_designator;
  std::string document_name;
  std::string channel_name;
  std::string unique_id;  // never empty
  std::string physical_designator;
  std::int64_t logical_part_id = 1;
  std::uint64_t row = 0;
  bool physical_designator_locked = false;
  bool operator==(const AnnotationDesignatorRecord&) const = default;
};

struct AnnotationSheetNumberRecord {
  std::string document_name;
  std::string unique_id_path;
  std::string sheet_number;
  std::uint64_t row = 0;
  bool operator==(const AnnotationSheetNumberRecord&) const = default;
};

struct AnnotationNetNameOverride {
  std::string original_net_name;  // never empty
  std::string override_net_name;  // may be empty
  std::uint64_t row = 0;
  bool operator==(const AnnotationNetNameOverride&) const = default;
};

// The parsed file: the surviving rows of each section in ascending row order.
struct AnnotationFile {
  std::vector<AnnotationDesignatorRecord> designators;
  std::vector<AnnotationSheetNumberRecord> sheet_numbers;
  std::vector<AnnotationNetNameOverride> net_name_overrides;
  std::string sheet_number_order;
  std::string sheet_number_method;
  std::optional<std::string> path;
  project::ProjectTextEncoding encoding = project::ProjectTextEncoding::Windows1252;
  // Each key given again for a row's field (or the sheet-number order or method) after a line
  // had set it, as its first repeat spells it, in file order: the later value is the one kept.
  std::vector<std::string> repeated_keys;
};

// The summary a compile reports: "loaded" with the counts of a file, or "absent".
struct AnnotationState {
  std::string status;
  std::vector<DesignDiagnostic> diagnostics;
  std::optional<std::string> path;
  std::uint64_t designator_record_count = 0;
  std::uint64_t sheet_number_record_count = 0;
  std::uint64_t net_name_override_count = 0;

  bool operator==(const AnnotationState&) const = default;
};

// The state's members in their declared order, the path null when absent.
constexpr auto describe(core::json_rows::RowOf<AnnotationState>) {
  using R = AnnotationState;
  using namespace core::json_rows;
  return row_fields("AnnotationState", field("status", &R::status), nullable("path", &R::path),
                    field("designator_record_count", &R::designator_record_count),
                    field("sheet_number_record_count", &R::sheet_number_record_count),
                    field("net_name_override_count", &R::net_name_override_count),
                    field("diagnostics", &R::diagnostics));
}

}  // namespace norvex::design::internal::annotation

namespace norvex::design {

using internal::annotation::AnnotationFile;
using internal::annotation::AnnotationState;
using internal::project::parse_project_file;
using internal::project::PrjPcbProject;
using internal::project::project_entry_value;
using internal::project::project_pcb_documents;
using internal::project::project_schdoc_documents;
using internal::project::ProjectDocument;
using internal::project::ProjectOptions;
using internal::project::ProjectSection;
using internal::project::RawProjectOptions;
using internal::project::SavedStructure;

}  // namespace norvex::design
