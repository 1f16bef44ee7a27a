/*
 * Turns field map rows into CSV text and writes them, below a header of column names, to a new
 * file. Fields build records, and records are handed one by one to the created file, which finish
 * completes.
 */
#include "cli/refactor/template/template_csv.hpp"

#include "cli/refactor/template/template_file.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::refactor::template_output {

// Quotes only when needed: a,b becomes "a,b" and a"b becomes "a""b", while plain text is copied
// unchanged.
void append_csv_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void append_csv_record(std::string& out, const FieldMapRow& row) {
  for (std::size_t column = 0; column < kFieldMapColumnCount; ++column) {
    if (column != 0) out.push_back(',');
    append_csv_field(out, field_map_column(row, column));
  }
  out.append("\r\n");
}

std::expected<std::size_t, RefactorError> write_template_csv_file(const std::filesystem::path& path,
                                                                 std::span<const FieldMapRow> rows) {
  auto file = create_output_file(path);
  if (!file) return platform::forward_error(file);
  // The UTF-8 byte order mark must be the first bytes of the file, so it leads the header record.
  std::string record = "\xEF\xBB\xBF";
  for (std::size_t column = 0; column < kFieldMapColumnCount; ++column) {
    if (column != 0) record.push_back(',');
    // Column names are appended unquoted, so they must hold no comma, quote or line break.
    record.append(kFieldMapColumns[column]);
  }
  record.append("\r\n");
  if (auto written = file->write(record); !written) return platform::forward_error(written);
  for (const FieldMapRow& row : rows) {
    record.clear();
    append_csv_record(record, row);
    if (auto written = file->write(record); !written) return platform::forward_error(written);
  }
  if (auto finished = file->finish(); !finished) return platform::forward_error(finished);
  return rows.size();
}

}  // namespace norvex::cli::refactor::template_output
