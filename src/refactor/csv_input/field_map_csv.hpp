#pragma once

// The rows of a field-map CSV file, read before anything is resolved: the header names the
// columns (the eleven execution columns required, in any order; the template columns
// optional), each later record becomes one row in file order. Nothing is filtered or merged.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/field_map_row.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

struct FieldMapCsv {
  std::filesystem::path canonical_path;  // its folder is the base of the `project` column
  std::vector<FieldMapRow> rows;
};

inline constexpr std::string_view kUnknownOrDuplicateCsvHeader = "Unknown or duplicate CSV header";
inline constexpr std::string_view kMissingExecutionColumns = "CSV is missing required execution columns";
inline constexpr std::string_view kCsvTooLarge = "CSV input exceeds max_input_bytes";

// The file is read through the platform layer (a regular file only, never waiting on a FIFO)
// and refused, unread past the limit, when it holds more than `max_input_bytes`.
std::expected<FieldMapCsv, RefactorError> read_field_map_csv_rows(const std::filesystem::path& path,
                                                                  std::uint64_t max_input_bytes);

// The rows of CSV text already read, checked as above.
std::expected<std::vector<FieldMapRow>, RefactorError> parse_field_map_csv_rows(std::string_view bytes);
// The field map of a CSV file: its rows read as above (the input byte ceiling at its default)
// and resolved against the allowed projects, the first data row reported as "CSV record 2".
std::expected<std::vector<FieldMapProjectPlan>, RefactorError> read_field_map_csv(
    const std::filesystem::path& path, std::span<const std::filesystem::path> allowed_project_paths,
    FieldMapProjectServices& services);

}  // namespace norvex::refactor
