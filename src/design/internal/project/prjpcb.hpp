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

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/project_file.hpp"
#include "design/source_names.hpp"

namespace norvex::design::internal::project {

// The integer rule of project values: ASCII white space around, an optional sign, decimal
// digits only (leading zeros allowed), within the signed 32-bit range.
std::optional<std::int32_t> parse_ini_int(std::string_view text);

// The text before and after the first "=", both trimmed of white space; none without "=".
std::optional<std::pair<std::string_view, std::string_view>> split_project_entry(std::string_view text);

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

}  // namespace norvex::design::internal::project
