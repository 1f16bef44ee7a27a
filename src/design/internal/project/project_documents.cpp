#include "design/internal/project/project_documents.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/stable_hash.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/source_names.hpp"

namespace norvex::design::internal::project {

namespace {

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

constexpr std::string_view kProjectParsePhase = "project_parse";
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::ascii_equal_ignore_case(text.substr(0, prefix.size()), prefix);
}

// Keeps a copy of `text` in `blocks` and returns it. Texts are packed into large blocks so that
// keeping one costs no allocation of its own, and a block never grows past the capacity it was
// given, so what it holds never moves. Runs inside the project reader's checked step, which
// reports a refusal of a block.
std::string_view keep_text(std::vector<std::string>& blocks, std::string_view text) {
  constexpr std::size_t kBlockBytes = 64 * 1024;
  if (text.empty()) return {};
  if (blocks.empty() || blocks.back().capacity() - blocks.back().size() < text.size()) {
    core::reserve_bounded(blocks.emplace_back(), std::max(kBlockBytes, text.size()));
  }
  std::string& block = blocks.back();
  const std::size_t at = block.size();
  block += text;
  return std::string_view(block).substr(at);
}

// A hash of a path's identity, its full Unicode lower-casing: taken over the lower-cased
// characters, so that paths of one identity hash alike without a lower-cased copy.
std::uint64_t identity_hash(std::string_view path) {
  core::StableHasher hasher;
  naming::LowercaseCharCursor cursor(path);
  while (const std::optional<char32_t> c = naming::next_lowercase_char(cursor)) hasher.add(*c);
  return hasher.value() ^ (hasher.value() >> 29);
}

// The documents of a list by the identities of their normalized paths: open addressing over
// one table of small slots that name documents by their position in the list, so that a
// project of many documents costs no allocation per document.
class IdentityIndex {
 public:
  IdentityIndex(const std::vector<ProjectDocument>& documents, std::size_t expected)
      : documents_(documents), slots_(std::bit_ceil(std::max<std::size_t>(16, expected * 2))) {}

  // The position of the document of `path`'s identity: `position` when there is none yet
  // (second true), and then the caller places a document of that path there.
  std::pair<std::size_t, bool> insert(std::string_view path, std::size_t position) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    if (position >= kFree) throw std::length_error("identity index");
    const std::uint64_t hash = identity_hash(path);
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    std::size_t i = hash & mask;
    for (; slots_[i].position != kFree; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.tag == tag && identities_equal(*documents_[slot.position].normalized_path, path)) {
        return {slot.position, false};
      }
    }
    slots_[i] = {tag, static_cast<std::uint32_t>(position)};
    ++count_;
    return {position, true};
  }

 private:
  static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();
  struct Slot {
    std::uint32_t tag = 0;  // the hash's high half
    std::uint32_t position = kFree;
  };

  void grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t d = 0; d < documents_.size(); ++d) {
      if (!documents_[d].normalized_path) continue;
      const std::uint64_t hash = identity_hash(*documents_[d].normalized_path);
      std::size_t i = hash & mask;
      while (slots_[i].position != kFree) i = (i + 1) & mask;
      slots_[i] = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(d)};
    }
  }

  const std::vector<ProjectDocument>& documents_;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// Where documents keep the texts they make: the project's storage.
struct DocumentTexts {
  PrjPcbProject::Storage& storage;
  AllocationSite& site;

  std::string_view keep(std::string_view text, std::string_view resource) {
    site.mark(resource, text.size());
    return keep_text(storage.made_texts, text);
  }
};

// The number of a section named "Document" and a number written without leading zeros.
std::optional<std::uint64_t> document_number(std::string_view name) {
  constexpr std::string_view kPrefix = "Document";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size());
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// First pass: one document from every section of one name.
void build_numbered_document(const std::vector<ProjectSection>& sections, std::span<const std::size_t> positions,
                             bool device_sheet, IdentityIndex& seen, std::vector<ProjectDocument>& out, DocumentTexts& texts) {
  ProjectDocument document;
  std::size_t keys = 0;
  for (std::size_t position : positions) keys += sections[position].key_index.size();
  texts.site.mark("project_entries", keys);
  document.entries.reserve(keys);
  // The first entry of a key wins: within one section its key index tells which that is; only
  // a name shared by several sections needs a set of the keys gathered so far.
  std::unordered_set<std::string_view> gathered;
  for (std::size_t position : positions) {
    const ProjectSection& section = sections[position];
    for (const ProjectEntry& entry : section.entries) {
      if (!entry.is_key_value()) continue;
      if (positions.size() == 1 ? section.find(entry.key) != &entry : !gathered.insert(entry.key).second) continue;
      document.entries.emplace_back(entry.key, entry.value);
      if (entry.key == "DocumentPath") document.document_path = entry.value;
      if (entry.key == "DocumentUniqueId") document.document_unique_id = entry.value;
    }
  }
  if (device_sheet && document.document_path.empty()) return;
  const std::string normalized = normalize_source_identity_path(document.document_path);
  if (!normalized.empty()) {
    if (!seen.insert(normalized, out.size()).second) return;
    document.normalized_path = texts.keep(normalized, "project_entry_value");
  }
  document.section = sections[positions.front()].name;
  document.is_device_sheet = device_sheet;
  texts.site.mark("project_documents", out.size() + 1);
  out.push_back(std::move(document));
}

// The sections of one device sheet and its number.
struct DeviceSheetSections {
  std::uint64_t number = 0;
  std::vector<std::size_t> positions;
};

// The device sheets by number, then by position: a section name of "DeviceSheet" in any ASCII
// case followed by a number that fits 64 bits; the sections of one name make one sheet.
std::vector<DeviceSheetSections> device_sheet_sections(const std::vector<ProjectSection>& sections) {
  std::vector<DeviceSheetSections> found;
  std::unordered_map<std::string_view, std::size_t> by_name;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string_view name = sections[i].name;
    if (name.size() < 12 || !starts_with_ignoring_ascii_case(name, "DeviceSheet")) continue;
    const std::string_view digits = name.substr(11);
    std::uint64_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    const auto [it, added] = by_name.try_emplace(name, found.size());
    if (added) found.push_back({number, {}});
    found[it->second].positions.push_back(i);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const DeviceSheetSections& a, const DeviceSheetSections& b) { return a.number < b.number; });
  return found;
}

void first_pass(PrjPcbProject& project, DocumentTexts& texts) {
  const std::vector<ProjectSection>& sections = project.sections;
  // The sections of each number, chained in the order of the file. A number above the count
  // of sections cannot be reached from 1 without a gap, so it is never chained.
  const std::size_t count = sections.size();
  texts.site.mark("project_sections", count);
  std::vector<std::size_t> first(count + 1, kNone);
  std::vector<std::size_t> next(count, kNone);
  std::size_t numbered = 0;
  for (std::size_t i = count; i-- > 0;) {
    const std::optional<std::uint64_t> number = document_number(sections[i].name);
    if (!number || *number > count) continue;
    next[i] = first[*number];
    first[*number] = i;
    ++numbered;
  }
  const std::vector<DeviceSheetSections> sheets = device_sheet_sections(sections);
  texts.site.mark("project_documents", numbered + sheets.size());
  project.numbered_documents.reserve(numbered + sheets.size());
  IdentityIndex seen(project.numbered_documents, numbered + sheets.size());
  std::vector<std::size_t> positions;
  for (std::size_t n = 1; n <= count && first[n] != kNone; ++n) {
    positions.clear();
    for (std::size_t i = first[n]; i != kNone; i = next[i]) positions.push_back(i);
    build_numbered_document(sections, positions, false, seen, project.numbered_documents, texts);
  }
  for (const DeviceSheetSections& sheet : sheets) {
    build_numbered_document(sections, sheet.positions, true, seen, project.numbered_documents, texts);
  }
}

// Second pass: the sections read over the lines as written, one open section at a time. Keys
// and values are taken as the canonical lines would give them: the text before and after the
// first "=", trimmed.
class DocumentSectionReader {
 public:
  DocumentSectionReader(std::vector<ProjectDocument>& documents, std::vector<std::string_view>& pathless,
                        DocumentTexts& texts, std::size_t expected)
      : documents_(documents), pathless_(pathless), texts_(texts), positions_(documents, expected) {}

  void line(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq != std::string_view::npos) {
      const std::string_view key = core::trim_unicode_white_space(text.substr(0, eq));
      const std::string_view value = core::trim_unicode_white_space(text.substr(eq + 1));
      if (!key.empty() && key.front() == '[') {
        // The canonical line is the header here: its name is a text of its own.
        header_.assign(key);
        header_ += '=';
        header_ += value;
        begin_document_section(header_, true);
      } else if (kind_ == Kind::Document || kind_ == Kind::DeviceSheet) {
        texts_.site.mark("project_entries", pairs_.size() + 1);
        pairs_.emplace_back(key, value);
      }
      return;
    }
    if (!text.empty() && text.front() == '[') begin_document_section(text, false);
  }

  void finish() { finish_document_section(); }

 private:
  enum class Kind { None, Document, DeviceSheetFolder, DeviceSheet, Other };

  void begin_document_section(std::string_view header, bool made) {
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
      name_ = made ? texts_.keep(header, "project_section_name") : header;
    }
  }

  void finish_document_section() {
    const Kind kind = kind_;
    kind_ = Kind::None;
    if (kind != Kind::Document && kind != Kind::DeviceSheet) {
      pairs_.clear();
      return;
    }
    // The last value of a key wins.
    std::optional<std::string_view> path;
    std::string_view unique_id;
    for (const auto& [key, value] : pairs_) {
      if (key == "DocumentPath") path = value;
      if (key == "DocumentUniqueId") unique_id = value;
    }
    const std::string normalized = path ? normalize_source_identity_path(*path) : std::string();
    if (normalized.empty()) {
      if (kind == Kind::Document) {
        texts_.site.mark("project_documents", pathless_.size() + 1);
        pathless_.push_back(name_);
      }
      pairs_.clear();
      return;
    }
    const auto [position, added] = positions_.insert(normalized, documents_.size());
    // A device sheet never takes the place of a document of the same path: device sheets
    // are dropped from this list afterwards, and the document would be lost with it.
    if (!added && kind == Kind::DeviceSheet && !documents_[position].is_device_sheet) {
      pairs_.clear();
      return;
    }
    ProjectDocument document;
    document.section = name_;
    document.document_path = *path;
    document.document_unique_id = unique_id;
    document.normalized_path = texts_.keep(normalized, "project_entry_value");
    document.is_device_sheet = kind == Kind::DeviceSheet;
    texts_.site.mark("project_entries", pairs_.size());
    document.entries.assign(pairs_.begin(), pairs_.end());
    pairs_.clear();
    if (!added) {
      documents_[position] = std::move(document);
      return;
    }
    texts_.site.mark("project_documents", documents_.size() + 1);
    documents_.push_back(std::move(document));
  }

  std::vector<ProjectDocument>& documents_;
  std::vector<std::string_view>& pathless_;
  DocumentTexts& texts_;
  IdentityIndex positions_;
  Kind kind_ = Kind::None;
  std::string_view name_;
  std::string header_;
  Pairs pairs_;
};

void second_pass(PrjPcbProject& project, DocumentTexts& texts) {
  // Every section that may hold a document, to size the list and its index once.
  std::size_t expected = 0;
  for (const ProjectSection& section : project.sections) {
    expected += starts_with_ignoring_ascii_case(section.name, "Document") ||
                starts_with_ignoring_ascii_case(section.name, "DeviceSheet");
  }
  texts.site.mark("project_documents", expected);
  project.documents.reserve(expected);
  {
    DocumentSectionReader reader(project.documents, project.pathless_document_sections, texts, expected);
    for_each_written_line(project.preamble_lines, project.sections, [&](std::string_view line) { reader.line(line); });
    reader.finish();
  }

  // A section that names no file is only a loss when no other section of its name gives the
  // document.
  if (!project.pathless_document_sections.empty()) {
    texts.site.mark("project_documents", project.documents.size());
    std::unordered_set<std::string_view> named;
    named.reserve(project.documents.size());
    for (const ProjectDocument& document : project.documents) named.insert(document.section);
    std::erase_if(project.pathless_document_sections, [&](std::string_view name) { return named.contains(name); });
  }
  std::erase_if(project.documents, [](const ProjectDocument& d) { return d.is_device_sheet; });
  // The numbered documents follow, each unless a document of its identity is held already: the
  // device sheets, and every document the numbered reading found where the reading over the
  // lines did not (a header indented, a path given twice), so that whatever either reading
  // takes for a document, every command that takes its documents from this list sees.
  const auto may_join = [](const ProjectDocument& d) { return d.is_device_sheet || d.normalized_path.has_value(); };
  const auto candidates = std::ranges::count_if(project.numbered_documents, may_join);
  if (candidates == 0) return;
  IdentityIndex held(project.documents, project.documents.size() + static_cast<std::size_t>(candidates));
  for (std::size_t d = 0; d < project.documents.size(); ++d) held.insert(*project.documents[d].normalized_path, d);
  for (const ProjectDocument& document : project.numbered_documents) {
    if (!may_join(document)) continue;
    if (document.normalized_path && !held.insert(*document.normalized_path, project.documents.size()).second) continue;
    texts.site.mark("project_documents", project.documents.size() + 1);
    project.documents.push_back(document);
  }
}

std::vector<const ProjectDocument*> with_extension(const std::vector<ProjectDocument>& documents, std::string_view word) {
  std::vector<const ProjectDocument*> out;
  for (const ProjectDocument& d : documents) {
    if (document_has_extension(d, word)) out.push_back(&d);
  }
  return out;
}

}  // namespace

DesignResult<void> build_project_documents(PrjPcbProject& project, PrjPcbProject::Storage& storage) {
  return with_allocation_site(kProjectParsePhase, [&](AllocationSite& site) -> DesignResult<void> {
    DocumentTexts texts{storage, site};
    first_pass(project, texts);
    second_pass(project, texts);
    return {};
  });
}

bool document_has_extension(const ProjectDocument& document, std::string_view word) {
  if (!document.normalized_path) return false;
  const std::string_view path = *document.normalized_path;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot + 1);
  return extension.size() == 6 && core::ascii_equal_ignore_case(extension, word);
}

std::vector<const ProjectDocument*> project_pcb_documents(const PrjPcbProject& project) {
  return with_extension(project.documents, "pcbdoc");
}

std::vector<const ProjectDocument*> numbered_schdoc_documents(const PrjPcbProject& project) {
  return with_extension(project.numbered_documents, "schdoc");
}

std::vector<const ProjectDocument*> project_schdoc_documents(const PrjPcbProject& project) {
  return with_extension(project.documents, "schdoc");
}

}  // namespace norvex::design::internal::project
