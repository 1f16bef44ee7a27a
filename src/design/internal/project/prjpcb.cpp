/*
 * Reads the bytes of a project file into preamble lines, sections and entries, and holds the rules
 * by which values and identities are compared. parse_project_file checks the limits, normalizes
 * the path, decodes the text, lets read_lines fill the lists and then builds the documents. The
 * lines, entries and key indexes are views or spans into one heap-held Storage, which the finished
 * project owns, so none of them may outlive it. Lookups go through the sorted key index. The
 * canonical-line functions walk the same lists again in file order.
 */
#include "design/internal/project/prjpcb.hpp"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <memory>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/ini_lines.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/naming/name_key.hpp"
#include "design/internal/project/project_documents.hpp"
#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::project {

namespace {

using core::unicode_tables::GeneralCategory;

// Letters, marks, punctuation and separators pass, but of the numbers only decimal digits do.
// Symbols, controls and unassigned characters fall to the default, so the few that headers may
// hold are added in section_name_rule.
bool category_in_section_names(GeneralCategory category) {
  switch (category) {
    case GeneralCategory::UppercaseLetter:
    case GeneralCategory::LowercaseLetter:
    case GeneralCategory::TitlecaseLetter:
    case GeneralCategory::ModifierLetter:
    case GeneralCategory::OtherLetter:
    case GeneralCategory::NonspacingMark:
    case GeneralCategory::SpacingMark:
    case GeneralCategory::EnclosingMark:
    case GeneralCategory::DecimalNumber:
    case GeneralCategory::ConnectorPunctuation:
    case GeneralCategory::DashPunctuation:
    case GeneralCategory::OpenPunctuation:
    case GeneralCategory::ClosePunctuation:
    case GeneralCategory::InitialPunctuation:
    case GeneralCategory::FinalPunctuation:
    case GeneralCategory::OtherPunctuation:
    case GeneralCategory::SpaceSeparator:
    case GeneralCategory::LineSeparator:
    case GeneralCategory::ParagraphSeparator:
      return true;
    default:
      return false;
  }
}

// Whether a character may stand in a section's header.
bool section_name_rule(char32_t c) {
  // These have categories the switch refuses: tab to CR and U+0085 are controls, and the four
  // symbols are currency or math signs. Others of their kind stay out, such as '<' and '|'.
  const bool control = (c >= 0x09 && c <= 0x0D) || c == 0x85;
  const bool symbol = c == '$' || c == '+' || c == '=' || c == '~';
  return control || symbol || category_in_section_names(core::unicode_tables::general_category_16_0(c));
}

// The class over the Basic Multilingual Plane, computed once from the pinned categories.
const std::bitset<0x10000>& section_name_bits() {
  // The set takes 8 KiB, so it lives on the heap and is filled in place. The static makes the
  // first caller fill it, and later calls just read it.
  static const std::unique_ptr<std::bitset<0x10000>> bits = [] {
    auto b = std::make_unique<std::bitset<0x10000>>();
    for (char32_t c = 0; c < 0x10000; ++c) {
      if (section_name_rule(c)) b->set(c);
    }
    return b;
  }();
  return *bits;
}

// The same over ASCII, which nearly every header is written in: a compile of a small project
// would otherwise spend a good part of its time putting the whole plane's class together.
const std::bitset<0x80>& ascii_section_name_bits() {
  static const std::bitset<0x80> bits = [] {
    std::bitset<0x80> b;
    for (char32_t c = 0; c < 0x80; ++c) {
      if (section_name_rule(c)) b.set(c);
    }
    return b;
  }();
  return bits;
}

bool all_in_section_name_class(std::string_view inner) {
  for (std::size_t pos = 0; pos < inner.size();) {
    if (!in_section_name_class(core::next_code_point(inner, pos))) return false;
  }
  return true;
}

// The positions of the first entry of each key among a section's entries, ordered by key. An
// in-place sort with the position as the second key orders like a stable sort without the
// scratch buffer a stable sort takes for every section. The position of the second entry of
// each key given more than once goes to `repeats`.
void index_keys(std::span<const ProjectEntry> entries, std::vector<std::size_t>& out, std::vector<std::size_t>& repeats) {
  // `out` already holds the runs of earlier sections, so all work below starts at `begin`. The
  // stored positions count from the start of this section's entries, not from the whole list.
  const std::size_t begin = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].is_key_value()) out.push_back(i);
  }
  const auto by_key = [&](std::size_t a, std::size_t b) {
    const auto order = entries[a].key <=> entries[b].key;
    return order < 0 || (order == 0 && a < b);
  };
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(), by_key);
  const auto same_key = [&](std::size_t a, std::size_t b) { return entries[a].key == entries[b].key; };
  // Equal keys now stand side by side in file order, and the second of each run is taken. Keys B,
  // A, A, B, A sort to positions 1, 2, 4, 0, 3: 2 and 3 are recorded, while 4 is skipped because 1
  // has the same key. The test against `begin` keeps out[i - 2] from reaching into another
  // section's run.
  for (std::size_t i = begin + 1; i < out.size(); ++i) {
    if (same_key(out[i - 1], out[i]) && (i == begin + 1 || !same_key(out[i - 2], out[i]))) repeats.push_back(out[i]);
  }
  // unique keeps the first of each run, which is the lowest position because by_key breaks ties by
  // position. It must follow the scan above, which needs the repeats still in place.
  out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(), same_key), out.end());
}

// Reads the decoded text's lines into the preamble and the sections.
DesignResult<void> read_lines(const std::optional<std::string>& identity, const DesignLimits& limits,
                              PrjPcbProject& project, PrjPcbProject::Storage& storage, AllocationSite& site) {
  const std::string_view text = storage.text;
  // Each line becomes at most one entry or section, so the line count, within the limits,
  // sizes both lists once instead of letting them grow by copying.
  const std::uint64_t lines = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), core::ini_line_end(text))) + 1;
  site.mark("project_entries", std::min(lines, limits.project_entries));
  storage.entries.reserve(std::min(lines, limits.project_entries));
  site.mark("project_sections", std::min(lines, limits.project_sections));
  project.sections.reserve(std::min(lines, limits.project_sections));
  // Where each section's entries begin, until the entries are all read and can be spanned.
  std::vector<std::size_t> entries_begin;
  core::reserve_bounded(entries_begin, project.sections.capacity());

  // Lines ended by CR alone are lines here as they are to the document reading over the
  // canonical lines, so the options and the documents come from one reading of the file.
  core::IniLineReader reader(text, {core::trim_unicode_white_space, all_in_section_name_class, true});
  while (const std::optional<core::IniLine> line = reader.next()) {
    if (line->kind == core::IniLine::Kind::section) {
      // A header such as "[   ]" trims to an empty name and ends the whole parse, with no partial
      // project returned.
      if (line->name.empty()) {
        return std::unexpected(DesignError{DesignError::ProjectParse{
            identity, fmt::format("line {}: section name is empty (IniDataParser.ProcessSection)", line->number)}});
      }
      site.mark("project_sections", project.sections.size() + 1);
      project.sections.push_back(ProjectSection{line->name, line->text, {}, {}});
      // Runs parallel to project.sections. An index is kept rather than a span because
      // storage.entries may still move when it grows past the room reserved.
      entries_begin.push_back(storage.entries.size());
    } else if (line->kind == core::IniLine::Kind::entry && !project.sections.empty()) {
      // An entry before the first header fails this test and goes to the preamble, so "k=v" above
      // "[S]" is never found by key.
      site.mark("project_entries", 1);
      storage.entries.push_back({ProjectEntry::Kind::KeyValue, line->name, line->value, line->text});
    } else if (project.sections.empty()) {
      site.mark("project_raw_lines", 1);
      project.preamble_lines.push_back(line->text);
    } else {
      site.mark("project_raw_lines", 1);
      storage.entries.push_back({ProjectEntry::Kind::Raw, {}, {}, line->text});
    }
  }

  // The entries are all read and stay where they are: each section takes its range and its
  // key index. No section has more keys than entries, so the key indexes never move either.
  site.mark("project_entries", storage.entries.size());
  storage.key_indexes.reserve(storage.entries.size());
  const std::span<const ProjectEntry> entries(storage.entries);
  std::vector<std::size_t> repeats;
  for (std::size_t i = 0; i < project.sections.size(); ++i) {
    // A section ends where the next begins, and the last one at the end of the list. With six
    // entries and beginnings 0, 3 and 5, the ranges are [0, 3), [3, 5) and [5, 6).
    const std::size_t end = i + 1 < project.sections.size() ? entries_begin[i + 1] : entries.size();
    ProjectSection& section = project.sections[i];
    section.entries = entries.subspan(entries_begin[i], end - entries_begin[i]);
    const std::size_t keys_begin = storage.key_indexes.size();
    repeats.clear();
    index_keys(section.entries, storage.key_indexes, repeats);
    section.key_index = std::span<const std::size_t>(storage.key_indexes).subspan(keys_begin);
    // index_keys gives the repeats in key order; sorting the positions puts them back in file
    // order.
    std::sort(repeats.begin(), repeats.end());
    for (std::size_t at : repeats) {
      site.mark("project_repeated_keys", project.repeated_keys.size() + 1);
      project.repeated_keys.push_back({section.name, section.entries[at].key});
    }
  }
  return {};
}

}  // namespace

// Binary search over the key index, comparing keys exactly. A key given twice yields its first
// entry, and raw lines are never found since the index leaves them out. The result is null when
// the key is absent, and otherwise points into the project's storage.
const ProjectEntry* ProjectSection::find(std::string_view key) const {
  const auto it = std::lower_bound(key_index.begin(), key_index.end(), key,
                                   [&](std::size_t position, std::string_view k) { return entries[position].key < k; });
  return it != key_index.end() && entries[*it].key == key ? &entries[*it] : nullptr;
}

bool in_section_name_class(char32_t c) {
  // The range checks come before the lookups because bitset::test throws on a position outside the
  // set. Characters past U+FFFF are refused outright.
  if (c < 0x80) return ascii_section_name_bits().test(c);
  return c < 0x10000 && section_name_bits().test(c);
}

DesignResult<PrjPcbProject> parse_project_file(std::string_view bytes, std::optional<std::string_view> path,
                                               const DesignLimits& limits) {
  auto valid = validate_design_limits(limits);
  if (!valid) return platform::forward_error(valid);
  PrjPcbProject project;
  if (path) {
    auto identity = normalize_source_identity(*path);
    if (!identity) return platform::forward_error(identity);
    project.source_identity = std::move(*identity);
  }
  std::unique_ptr<PrjPcbProject::Storage> storage;
  auto read = with_allocation_site("project_parse", [&](AllocationSite& site) -> DesignResult<void> {
    site.mark("project_raw_line", bytes.size());
    DecodedProjectText decoded = decode_project_text(bytes);
    project.encoding = decoded.encoding;
    // Storage gets its heap address before any view is taken. Moving a std::string that holds a
    // short text inline would leave views into it dangling; moving the pointer later does not.
    storage = std::make_unique<PrjPcbProject::Storage>();
    storage->text = std::move(decoded.text);
    return read_lines(project.source_identity, *valid, project, *storage, site);
  });
  if (!read) return platform::forward_error(read);
  if (auto documents = build_project_documents(project, *storage); !documents) {
    return platform::forward_error(documents);
  }
  project.storage = std::move(storage);
  project.limits = *valid;
  return project;
}

std::optional<std::int32_t> parse_ini_int(std::string_view text) {
  // ASCII space and tab to CR only, unlike split_project_entry, which trims Unicode white space. A
  // no-break space before the digits therefore makes the value invalid.
  auto is_ascii_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Stopping here keeps the next multiplication far inside 64 bits, however long the text is.
    // The bound is one above the largest positive value so that "-2147483648" gets through; the
    // same digits without the minus are refused after the loop.
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Only the first "=" divides, so "k = v = w" gives "k" and "v = w". Either side may be empty, and
// both are views into `text`.
std::optional<std::pair<std::string_view, std::string_view>> split_project_entry(std::string_view text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{core::trim_unicode_white_space(text.substr(0, eq)), core::trim_unicode_white_space(text.substr(eq + 1))};
}

std::optional<std::string_view> project_entry_value(const PrjPcbProject& project, std::string_view section,
                                                    std::string_view key) {
  for (const ProjectSection& s : project.sections) {
    // A section of the right name that lacks the key does not end the search. With A in the first
    // [Design] and B in the second, both are found, but an A in the second is hidden by the first.
    if (s.name != section) continue;
    if (const ProjectEntry* entry = s.find(key)) return std::string_view(entry->value);
  }
  return std::nullopt;
}

DesignResult<std::string> normalize_source_identity(std::string_view path) {
  std::string normalized = normalize_source_identity_path(path);
  if (normalized.empty()) {
    return std::unexpected(
        DesignError{DesignError::InvalidSourceBundle{"source_identity", "source identity normalizes to an empty path"}});
  }
  return normalized;
}

bool identities_equal(std::string_view a, std::string_view b) {
  naming::LowercaseCharCursor x(a);
  naming::LowercaseCharCursor y(b);
  for (;;) {
    const std::optional<char32_t> cx = naming::next_lowercase_char(x);
    const std::optional<char32_t> cy = naming::next_lowercase_char(y);
    // An ended text gives no character, so a text that is merely the beginning of the other
    // differs here. Reaching the next line with none means both ended together.
    if (cx != cy) return false;
    if (!cx) return true;
  }
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return naming::compare_ignore_case(a, b) == std::weak_ordering::equivalent;
}

void for_each_written_line(const std::vector<std::string_view>& preamble_lines, const std::vector<ProjectSection>& sections,
                           const std::function<void(std::string_view)>& visit) {
  auto push = [&](std::string_view text) {
    std::size_t start = 0;
    for (;;) {
      // CR and LF each split on their own, so "a\r\nb" gives "a", an empty line and "b". An empty
      // text still gives one empty line.
      const std::size_t end = text.find_first_of("\r\n", start);
      visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  };
  for (std::string_view line : preamble_lines) push(line);
  for (const ProjectSection& section : sections) {
    push(section.header_line);
    for (const ProjectEntry& entry : section.entries) push(entry.raw_line);
  }
}

void for_each_canonical_line(const std::vector<std::string_view>& preamble_lines, const std::vector<ProjectSection>& sections,
                             const std::function<void(std::string_view)>& visit) {
  std::string piece;
  for_each_written_line(preamble_lines, sections, [&](std::string_view part) {
    // Headers pass through here too, so "[x = y]" becomes "[x=y]". The buffer is reused for the
    // next line, so a visitor that keeps the text must copy it. Lines without "=" are handed on
    // untrimmed.
    if (const auto split = split_project_entry(part)) {
      piece.assign(split->first);
      piece += '=';
      piece += split->second;
      visit(piece);
    } else {
      visit(part);
    }
  });
}

std::vector<std::string> project_canonical_lines(const std::vector<std::string_view>& preamble_lines,
                                                 const std::vector<ProjectSection>& sections) {
  std::vector<std::string> lines;
  for_each_canonical_line(preamble_lines, sections, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void push_canonical_lines(std::vector<std::string>& lines, std::string_view text) {
  for_each_canonical_line({text}, {}, [&](std::string_view line) { lines.emplace_back(line); });
}

}  // namespace norvex::design::internal::project
