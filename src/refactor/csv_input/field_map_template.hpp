#pragma once

// A field map given as a filled-in rename template: the template read strictly, flattened into
// the rows a CSV would give (one per naming object of each board net, or the board net alone
// when it has none) and resolved by the same rules, its rows reported as "JSON object record n"
// from 1.

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/field_map_row.hpp"
#include "refactor/refactor_error.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::refactor {

std::expected<std::vector<FieldMapProjectPlan>, RefactorError> read_field_map_json(
    const std::filesystem::path& path, std::span<const std::filesystem::path> allowed_project_paths,
    FieldMapProjectServices& services);

// The rows of a template in document order; nothing is filtered or merged.
std::vector<FieldMapRow> rename_template_rows(const review_documents::SystemRenameTemplate& rename_template);

// Whether the refactor reads a field-map path as a rename template: its extension is "json" in
// any letter case.
bool is_rename_template_path(const std::filesystem::path& path);

}  // namespace norvex::refactor
