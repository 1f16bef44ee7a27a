/*
 * Fills a project's two document lists in two passes whose rules differ, then offers filters over
 * them by file extension. The first pass looks sections up by name and appends to
 * `numbered_documents`; the second feeds the canonical lines through a small state machine into
 * `documents`, drops the device sheets found there and appends those of the first list instead.
 * The first pass must therefore run before the second. Both treat paths as the same document when
 * their normalized, lower-cased forms match, but the first pass keeps the earlier of two
 * duplicates while the second keeps the later.
 */
#include "design/project/project_documents.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "design/allocation_site.hpp"
#include "design/source_identity.hpp"

namespace norvex::design::project {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using IdentitySet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

constexpr std::string_view kPhase = "project_parse";

// The key for every duplicate test here: "Sheets/A.SchDoc" and "sheets/a.schdoc" give one
// identity. The argument must already be normalized. The limit passed is the largest 64-bit value,
// so length alone does not refuse a path.
DesignResult<std::string> document_identity(std::string_view normalized_path) {
  return lowercase_with_limit(normalized_path, kPhase, "project_document_identity",
                              std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::string> normalized_or_none(std::string_view path) {
  std::string normalized = normalize_source_identity_path(path);
  if (normalized.empty()) return std::nullopt;
  return normalized;
}

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::ascii_equal_ignore_case(text.substr(0, prefix.size()), prefix);
}

// First pass: one document from every section of exactly this name.
DesignResult<void> build_numbered_document(const std::vector<ProjectSection>& sections,
                                           const std::vector<std::size_t>& positions, std::string_view name,
                                           bool device_sheet, IdentitySet& seen, std::vector<ProjectDocument>& out,
                                           AllocationSite& site) {
  ProjectDocument document;
  // The first entry of a key wins: within one section its key index tells which that is; only
  // a name shared by several sections needs a set of the keys gathered so far.
  std::unordered_set<std::string_view> gathered;
  // `first_pass` collects the positions in ascending order, so the first value of a key is also
  // the first in file order.
  for (std::size_t position : positions) {
    const ProjectSection& section = sections[position];
    for (const ProjectEntry& entry : section.entries) {
      if (!entry.is_key_value()) continue;
      // `find` returns the address of the key's first entry, so `entry` has to stay a reference
      // into the section: a copy would never match. With two sections named Document1 giving
      // DocumentPath a and then b, the second insert fails and a is kept.
      if (positions.size() == 1 ? section.find(entry.key) != &entry : !gathered.insert(entry.key).second) continue;
      // Each mark comes before the growth it describes and gives the size wanted after it.
      site.mark("project_entries", document.entries.size() + 1);
      document.entries.emplace_back();
      site.mark("project_entry_key", entry.key.size());
      document.entries.back().first = entry.key;
      site.mark("project_entry_value", entry.value.size());
      document.entries.back().second = entry.value;
      if (entry.key == "DocumentPath") document.document_path = entry.value;
      if (entry.key == "DocumentUniqueId") document.document_unique_id = entry.value;
    }
  }
  // A device sheet without a path is dropped, while a numbered document without one stays in the
  // list with no normalized path.
  if (device_sheet && document.document_path.empty()) return {};
  document.normalized_path = normalized_or_none(document.document_path);
  // Documents whose path normalizes to nothing skip the duplicate test, so several of them can be
  // listed.
  if (document.normalized_path) {
    auto identity = document_identity(*document.normalized_path);
    if (!identity) return std::unexpected(std::move(identity.error()));
    // `seen` is shared by the numbered documents and the device sheets. Since the numbered ones
    // are built first, a device sheet with the same path as one of them is left out.
    if (seen.contains(*identity)) return {};
    seen.insert(std::move(*identity));
  }
  site.mark("project_section_name", name.size());
  document.section = name;
  document.is_device_sheet = device_sheet;
  site.mark("project_documents", out.size() + 1);
  out.push_back(std::move(document));
  return {};
}

// The device-sheet sections by number, then by position: a name of "DeviceSheet" in any
// ASCII case followed by a number that fits 64 bits; a repeated name counts once.
std::vector<std::string_view> device_sheet_names(const std::vector<ProjectSection>& sections) {
  struct Named {
    std::uint64_t number;
    std::size_t position;
    std::string_view name;
  };
  std::vector<Named> found;
  std::unordered_set<std::string_view> names;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string_view name = sections[i].name;
    // "DeviceSheet" has 11 characters, so 12 is the shortest name that carries a digit.
    if (name.size() < 12 || !starts_with_ignoring_ascii_case(name, "DeviceSheet")) continue;
    const std::string_view digits = name.substr(11);
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end test refuses names with anything after the number, such as "DeviceSheet3a", and a
    // number too large for 64 bits sets `ec`. "DeviceSheetFolder1" also stops here, because no
    // digit follows the prefix.
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    // Names are compared exactly, so "DeviceSheet1", "devicesheet1" and "DeviceSheet01" all stay,
    // each with number 1; the stable sort then keeps them in file order.
    if (!names.insert(name).second) continue;
    found.push_back({number, i, name});
  }
  std::stable_sort(found.begin(), found.end(), [](const Named& a, const Named& b) { return a.number < b.number; });
  std::vector<std::string_view> out;
  out.reserve(found.size());
  for (const Named& n : found) out.push_back(n.name);
  return out;
}

DesignResult<void> first_pass(PrjPcbProject& project, AllocationSite& site) {
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
  for (std::size_t i = 0; i < project.sections.size(); ++i) by_name[project.sections[i].name].push_back(i);
  IdentitySet seen;
  for (std::uint64_t n = 1;; ++n) {
    const std::string name = fmt::format("Document{}", n);
    const auto it = by_name.find(name);
    // The numbering ends at the first gap: with Document1, Document2 and Document4, the last is
    // not read in this pass.
    if (it == by_name.end()) break;
    if (auto ok = build_numbered_document(project.sections, it->second, name, false, seen, project.numbered_documents, site);
        !ok) {
      return ok;
    }
  }
  for (std::string_view name : device_sheet_names(project.sections)) {
    if (auto ok = build_numbered_document(project.sections, by_name[name], name, true, seen, project.numbered_documents, site);
        !ok) {
      return ok;
    }
  }
  return {};
}

// Second pass: the sections read over the canonical lines, one open section at a time.
class DocumentSectionReader {
 public:
  DocumentSectionReader(std::vector<ProjectDocument>& documents, AllocationSite& site) : documents_(documents), site_(site) {}

  void line(std::string_view text) {
    // The line visitor has no way to stop early, so after an error the remaining lines are ignored
    // and `finish` hands the error out.
    if (error_) return;
    const std::size_t eq = text.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = core::trim_unicode_white_space(text.substr(0, eq));
      const std::string_view value = core::trim_unicode_white_space(text.substr(eq + 1));
      // A header that holds "=" arrives split like an entry: "[Document=1]" becomes "[Document"
      // and "1]", and is joined again here.
      if (!key.empty() && key.front() == '[') {
        begin_document_section(fmt::format("{}={}", key, value));
      } else if (kind_ == Kind::Document || kind_ == Kind::DeviceSheet) {
        site_.mark("project_entry_key", key.size());
        pairs_.emplace_back(std::string(key), std::string());
        site_.mark("project_entry_value", value.size());
        pairs_.back().second = value;
      }
      return;
    }
    if (!text.empty() && text.front() == '[') begin_document_section(text);
  }

  // Call this after the last line: a section is closed by the next header, and the last one has
  // none.
  DesignResult<void> finish() {
    finish_document_section();
    if (error_) return std::unexpected(std::move(*error_));
    return {};
  }

 private:
  enum class Kind { None, Document, DeviceSheetFolder, DeviceSheet, Other };

  void begin_document_section(std::string_view header) {
    // The previous section must be closed first, because closing it still reads `kind_`, `name_`
    // and `pairs_`.
    finish_document_section();
    if (starts_with_ignoring_ascii_case(header, "[Document")) {
      kind_ = Kind::Document;
    } else if (starts_with_ignoring_ascii_case(header, "[DeviceSheetFolder")) {
      kind_ = Kind::DeviceSheetFolder;
    } else if (starts_with_ignoring_ascii_case(header, "[DeviceSheet")) {
      kind_ = Kind::DeviceSheet;
    } else {
      kind_ = Kind::Other;
    }
    if (kind_ == Kind::Document || kind_ == Kind::DeviceSheet) {
      while (!header.empty() && header.front() == '[') header.remove_prefix(1);
      while (!header.empty() && header.back() == ']') header.remove_suffix(1);
      site_.mark("project_section_name", header.size());
      name_ = header;
    }
  }

  void finish_document_section() {
    const Kind kind = kind_;
    // The state is reset before any return, so a section that gives no document leaves nothing
    // behind for the next one.
    kind_ = Kind::None;
    Pairs pairs = std::move(pairs_);
    pairs_.clear();
    if (kind != Kind::Document && kind != Kind::DeviceSheet) return;
    const std::string* path = nullptr;
    const std::string* unique_id = nullptr;
    for (const auto& [key, value] : pairs) {
      // Later entries overwrite earlier ones, so the last value wins: for DocumentPath a and then
      // b this pass takes b, the first pass a.
      if (key == "DocumentPath") path = &value;
      if (key == "DocumentUniqueId") unique_id = &value;
    }
    if (!path) return;
    std::optional<std::string> normalized = normalized_or_none(*path);
    if (!normalized) return;
    auto identity = document_identity(*normalized);
    if (!identity) {
      error_ = std::move(identity.error());
      return;
    }
    ProjectDocument document;
    document.section = name_;
    document.document_path = *path;
    if (unique_id) document.document_unique_id = *unique_id;
    document.normalized_path = std::move(normalized);
    document.is_device_sheet = kind == Kind::DeviceSheet;
    document.entries = std::move(pairs);
    // Maps an identity to its index in `documents_`. The indexes hold because nothing is erased
    // while lines are read, and the size taken here is the slot that the `push_back` below fills.
    const auto [it, inserted] = positions_.try_emplace(std::move(*identity), documents_.size());
    if (!inserted) {
      // A device sheet never takes the place of a document of the same path: device sheets
      // are dropped from this list afterwards, and the document would be lost with it.
      if (document.is_device_sheet && !documents_[it->second].is_device_sheet) return;
      // The later document takes over the earlier one's slot. If Document1 and Document5 name the
      // same path, the list keeps Document1's place with Document5's contents.
      documents_[it->second] = std::move(document);
      return;
    }
    site_.mark("project_documents", documents_.size() + 1);
    documents_.push_back(std::move(document));
  }

  std::vector<ProjectDocument>& documents_;
  AllocationSite& site_;
  TextMap<std::size_t> positions_;
  Kind kind_ = Kind::None;
  std::string name_;
  Pairs pairs_;
  std::optional<DesignError> error_;
};

DesignResult<void> second_pass(PrjPcbProject& project, AllocationSite& site) {
  DocumentSectionReader reader(project.documents, site);
  for_each_canonical_line(project.preamble_lines, project.sections, [&](std::string_view line) { reader.line(line); });
  if (auto ok = reader.finish(); !ok) return ok;

  // Runs only after reading is done, since it shifts the indexes the reader relies on.
  std::erase_if(project.documents, [](const ProjectDocument& d) { return d.is_device_sheet; });
  IdentitySet held;
  for (const ProjectDocument& d : project.documents) {
    // The dereference needs no test: the reader adds a document only when its path normalizes to
    // something.
    auto identity = document_identity(*d.normalized_path);
    if (!identity) return std::unexpected(std::move(identity.error()));
    held.insert(std::move(*identity));
  }
  for (const ProjectDocument& sheet : project.numbered_documents) {
    if (!sheet.is_device_sheet) continue;
    if (sheet.normalized_path) {
      auto identity = document_identity(*sheet.normalized_path);
      if (!identity) return std::unexpected(std::move(identity.error()));
      // The insert both tests and records, so a sheet is skipped when a listed document or an
      // earlier sheet has its path.
      if (!held.insert(std::move(*identity)).second) continue;
    }
    site.mark("project_documents", project.documents.size() + 1);
    project.documents.push_back(sheet);
  }
  return {};
}

// The pointers refer to elements of `documents`, in list order, and hold only while that vector is
// unchanged.
std::vector<const ProjectDocument*> with_extension(const std::vector<ProjectDocument>& documents, std::string_view word) {
  std::vector<const ProjectDocument*> out;
  for (const ProjectDocument& d : documents) {
    if (document_has_extension(d, word)) out.push_back(&d);
  }
  return out;
}

}  // namespace

// Both passes append without clearing, so the lists should be empty at the call. On an error they
// may be left partly filled.
DesignResult<void> build_project_documents(PrjPcbProject& project) {
  return with_allocation_site(kPhase, [&](AllocationSite& site) -> DesignResult<void> {
    if (auto ok = first_pass(project, site); !ok) return ok;
    return second_pass(project, site);
  });
}

bool document_has_extension(const ProjectDocument& document, std::string_view word) {
  if (!document.normalized_path) return false;
  const std::string_view path = *document.normalized_path;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot + 1);
  // The length test fits the two words used here, "pcbdoc" and "schdoc"; a word of another length
  // would never match.
  return extension.size() == 6 && core::ascii_equal_ignore_case(extension, word);
}

std::vector<const ProjectDocument*> project_pcb_documents(const PrjPcbProject& project) {
  return with_extension(project.numbered_documents, "pcbdoc");
}

std::vector<const ProjectDocument*> numbered_schdoc_documents(const PrjPcbProject& project) {
  return with_extension(project.numbered_documents, "schdoc");
}

// Reads the full list, so a schematic in a section after a numbering gap appears here but not in
// `numbered_schdoc_documents`.
std::vector<const ProjectDocument*> project_schdoc_documents(const PrjPcbProject& project) {
  return with_extension(project.documents, "schdoc");
}

}  // namespace norvex::design::project
