#pragma once

// The object template's CSV dialect: a UTF-8 byte order mark, the sixteen column names, one
// record per row, every record ended by CR LF; a field is quoted exactly when it holds a comma,
// a double quote, CR or LF, and a quote inside is doubled.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "refactor/field_map_row.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor::template_output {

void append_csv_field(std::string& out, std::string_view field);
// The sixteen fields of the row in column order, and CR LF.
void append_csv_record(std::string& out, const FieldMapRow& row);

// The byte order mark, the header record and every row, into a file created new. The error of
// the creation or of a write; a file begun stays as far as it got.
std::expected<std::size_t, RefactorError> write_template_csv_file(const std::filesystem::path& path,
                                                                 std::span<const FieldMapRow> rows);

}  // namespace norvex::refactor::template_output
