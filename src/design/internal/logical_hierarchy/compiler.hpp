#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"

namespace norvex::design::internal::logical_hierarchy {

struct SheetSymbolExtract;
struct LogicalDocumentKeys;

// Turns the sheet symbols that the extraction found on every document into logical sheet
// symbols: each gets its identity, its REPEAT range and the documents its file-name text
// designates, and every document learns the identities of its own sheet symbols and of those
// that name it. `extracts` and `keys` hold one entry per document, in the order of
// `documents`. Every stored text is charged to `counts`; the first failure ends the compile.
DesignResult<LogicalSymbolTable> compile_logical_hierarchy(
    std::span<const std::vector<SheetSymbolExtract>> extracts, std::vector<LogicalDocument>& documents,
    std::span<const LogicalDocumentKeys> keys, LogicalCounts& counts);

// The text without one final ".SchDoc", ".SchDot" or ".sch", compared ignoring ASCII case.
std::string_view strip_schematic_extension(std::string_view text);

// The text without trailing U+0000 characters, then without U+0009..U+000D and spaces at both
// ends.
std::string_view trim_repeat_number(std::string_view text);

// A designator's REPEAT(prefix, first, last) clause.
struct RepeatClause {
  std::string_view prefix;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};
// The clause, or nothing when the designator holds no valid one; a range whose end wraps below
// zero is refused with InvalidSourceBundle.
DesignResult<std::optional<RepeatClause>> parse_repeat_clause(std::string_view designator);

}  // namespace norvex::design::internal::logical_hierarchy
