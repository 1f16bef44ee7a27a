#pragma once

// The two JSON documents of a system-net inspection, written from the same rows: the rename
// template (schema "norvex_skelder.system_rename_template.a0", with an empty new_netname per
// board net and an empty new_value per naming object for a person to fill in) and the
// inspection (schema "norvex_skelder.system_net_inspection.a0", the same values without the two
// editable members, the schema first). Both are pretty JSON, two spaces per level, "[]" for an
// empty array, null for an absent text, one line feed after the final brace.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "refactor/refactor_error.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::refactor::template_output {

// The rows are the template as it would be read back; their new_netname and new_value texts are
// written as they are (empty in what the inspect command writes).
std::string rename_template_json(const review_documents::SystemRenameTemplate& rows);
// The same rows as an inspection document: new_netname and new_value are not written.
std::string system_net_inspection_json(const review_documents::SystemRenameTemplate& rows);

// Each document as a new file at the path; the number of system nets written.
std::expected<std::size_t, RefactorError> write_rename_template_json_file(
    const std::filesystem::path& path, const review_documents::SystemRenameTemplate& rows);
std::expected<std::size_t, RefactorError> write_system_net_inspection_file(
    const std::filesystem::path& path, const review_documents::SystemRenameTemplate& rows);

}  // namespace norvex::refactor::template_output
