#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/project_text.hpp"

namespace norvex::design::project {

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

// The integer rule of project values: ASCII white space around, an optional sign, decimal
// digits only (leading zeros allowed), within the signed 32-bit range.
std::optional<std::int32_t> parse_ini_int(std::string_view text);

// The text before and after the first "=", both trimmed of white space; none without "=".
std::optional<std::pair<std::string_view, std::string_view>> split_project_entry(std::string_view text);

// The value of the first entry with the key in the first section of that name that has it;
// names and keys compare exactly.
std::optional<std::string_view> project_entry_value(const PrjPcbProject& project, std::string_view section,
                                                    std::string_view key);

// The one normalization of source identities; a path that normalizes to nothing is refused.
DesignResult<std::string> normalize_source_identity(std::string_view path);

// True when two identities are equal under full Unicode lower-casing, character by character.
bool identities_equal(std::string_view a, std::string_view b);
// True when two names are equal after simple upper-casing (the case-insensitive name order).
bool equal_ignoring_case(std::string_view a, std::string_view b);

// The lines of the project as written, interior CRs turned into line breaks, every line that
// holds "=" rewritten as its trimmed key, "=" and trimmed value.
std::vector<std::string> project_canonical_lines(const std::vector<std::string_view>& preamble_lines,
                                                 const std::vector<ProjectSection>& sections);
// The lines of the project as written, interior CRs turned into line breaks, handed one by one
// to `visit` as views into the project's text.
void for_each_written_line(const std::vector<std::string_view>& preamble_lines, const std::vector<ProjectSection>& sections,
                           const std::function<void(std::string_view)>& visit);
// The canonical lines handed one by one to `visit`, without keeping them.
void for_each_canonical_line(const std::vector<std::string_view>& preamble_lines, const std::vector<ProjectSection>& sections,
                             const std::function<void(std::string_view)>& visit);
// One text's canonical lines appended to `lines`.
void push_canonical_lines(std::vector<std::string>& lines, std::string_view text);

// True when a character may stand inside a section header's brackets.
bool in_section_name_class(char32_t c);

}  // namespace norvex::design::project
