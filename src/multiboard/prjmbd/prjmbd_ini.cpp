/*
 * Reads project text line by line into sections with their entries and collects what departs from
 * the form as issues. A header selects the current section, creating it or returning to an earlier
 * one, and later entries go there until the next header. Section names and keys are compared
 * exactly, case included. An empty section name ends the reading with a fatal issue and no
 * sections.
 */
#include "multiboard/prjmbd/prjmbd_ini.hpp"

#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "core/ini_lines.hpp"
#include "core/unicode_tables/section_name.hpp"
#include "core/unicode_text.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::prjmbd {

namespace {

std::string_view trimmed(std::string_view text) { return mbsdoc::trim_whitespace_and(text, false); }

// Keys already seen in one section. The states grow together with document.sections, so one index
// serves both.
struct SectionState {
  std::unordered_set<std::string> keys;
};

}  // namespace

std::string_view ini_issue_word(IniIssueKind kind) {
  switch (kind) {
    case IniIssueKind::malformed_line: return "malformed line";
    case IniIssueKind::duplicate_section: return "duplicate section";
    case IniIssueKind::duplicate_key: return "duplicate key";
    case IniIssueKind::empty_section_name: return "empty section name";
  }
  return "malformed line";
}

// An empty text passes, so the empty name has to be caught separately by the parser.
bool is_section_name_text(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!core::unicode_tables::is_section_name_char_15_1(core::next_code_point(text, pos))) return false;
  }
  return true;
}

IniDocument parse_prjmbd_ini(std::string_view text) {
  IniDocument document;
  std::unordered_map<std::string, std::size_t> section_positions;
  std::vector<SectionState> states;
  // An index rather than a pointer, because adding a section can move the others in memory.
  std::optional<std::size_t> current;
  const auto current_name = [&]() -> std::optional<std::string> {
    if (!current) return std::nullopt;
    return document.sections[*current].name;
  };

  core::IniLineReader reader(text, {trimmed, is_section_name_text});
  while (const std::optional<core::IniLine> read = reader.next()) {
    const std::string_view line = read->trimmed;
    // Line numbers stop at the 32-bit maximum instead of wrapping round.
    const auto line_number =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(read->number, std::numeric_limits<std::uint32_t>::max()));
    if (read->kind == core::IniLine::Kind::blank_or_comment) continue;
    if (read->kind == core::IniLine::Kind::section) {
      const std::string name(read->name);
      if (name.empty()) {
        // The current section's name is read before the sections are cleared. Issues found up to
        // here stay in the document.
        document.fatal = IniIssue{std::string(line), current_name(), line_number, IniIssueKind::empty_section_name};
        document.sections.clear();
        return document;
      }
      // The size before the push is the index the new section will get; for a repeated name, found
      // holds the earlier index instead.
      const auto [found, inserted] = section_positions.emplace(name, document.sections.size());
      if (!inserted) {
        // Entries under a repeated header join the first section of that name, which keeps its
        // original line.
        document.issues.push_back({name, name, line_number, IniIssueKind::duplicate_section});
      } else {
        document.sections.push_back({name, {}, line_number});
        states.emplace_back();
      }
      current = found->second;
      continue;
    }
    if (read->kind == core::IniLine::Kind::entry && current) {
      const std::string_view key = read->name;
      IniSection& section = document.sections[*current];
      // A repeated key is reported but still stored below, so the section keeps both values in
      // file order.
      if (!states[*current].keys.emplace(key).second) {
        document.issues.push_back({std::string(key), section.name, line_number, IniIssueKind::duplicate_key});
      }
      section.entries.push_back({std::string(key), std::string(read->value), line_number});
      continue;
    }
    // An entry that stands before any header also ends up here, as there is no section to hold it.
    document.issues.push_back({std::string(line), current_name(), line_number, IniIssueKind::malformed_line});
  }
  return document;
}

// Keeps order and repeated keys, and leaves out the line numbers.
IniPairs clone_ini_entries(const std::vector<IniEntry>& entries) {
  IniPairs pairs;
  core::reserve_bounded(pairs, entries.size());
  for (const IniEntry& entry : entries) pairs.emplace_back(entry.key, entry.value);
  return pairs;
}

}  // namespace norvex::multiboard::prjmbd
