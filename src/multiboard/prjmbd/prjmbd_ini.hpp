#pragma once

// The ini dialect of multi-board project files as the suite writes and reads them: lines split
// at LF and trimmed, ';' comments, bracketed section headers of a fixed character set, and
// key=value entries. Nothing in the text makes the reading fail; what departs from the form
// becomes an issue, and only an empty section name stops the reading. Board projects have
// rules and a reader of their own (design/internal/project), which the managed-project check reads a
// child board's [Design] section with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::multiboard::prjmbd {

struct IniEntry {
  std::string key;
  std::string value;
  std::uint32_t line = 0;
};

struct IniSection {
  std::string name;
  std::vector<IniEntry> entries;
  // The line of the section's first header.
  std::uint32_t line = 0;
};

enum class IniIssueKind : std::uint8_t { malformed_line = 0, duplicate_section = 1, duplicate_key = 2, empty_section_name = 3 };

// "malformed line", "duplicate section", "duplicate key", "empty section name".
std::string_view ini_issue_word(IniIssueKind kind);

struct IniIssue {
  // The trimmed line, the repeated section name or the repeated key.
  std::string text;
  // The current section when the issue arose; a duplicate section names itself.
  std::optional<std::string> section;
  std::uint32_t line = 0;
  IniIssueKind kind = IniIssueKind::malformed_line;
};

struct IniDocument {
  std::vector<IniSection> sections;
  std::vector<IniIssue> issues;
  // An empty section name; when present, `sections` is empty.
  std::optional<IniIssue> fatal;
};

using IniPairs = std::vector<std::pair<std::string, std::string>>;

// Whether a bracketed header may hold this text between its brackets.
bool is_section_name_text(std::string_view text);

IniDocument parse_prjmbd_ini(std::string_view text);

IniPairs clone_ini_entries(const std::vector<IniEntry>& entries);

}  // namespace norvex::multiboard::prjmbd
