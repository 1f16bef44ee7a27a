/*
 * Reads a field-map file in three stages: bytes from disk under a size limit, rows from those
 * bytes, then plans from the rows. The first record is taken as the header and turned into a list
 * of column indexes, which places each field of every later record. Refusals of the content by
 * these rules are made as rejected errors, while failures of the CSV reader are passed on as
 * upstream errors. The first failure at any stage ends the work.
 */
#include "refactor/csv_input/field_map_csv.hpp"

#include <array>
#include <optional>

#include "design/budgets.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "platform/io_error_at.hpp"
#include "refactor/csv_input/csv_reader.hpp"

namespace norvex::refactor {

std::expected<std::vector<FieldMapRow>, RefactorError> parse_field_map_csv_rows(std::string_view bytes) {
  CsvReader reader(bytes);
  CsvRecord record;
  auto header_read = reader.next(record);
  if (!header_read) return std::unexpected(RefactorError::upstream(header_read.error()));
  // The column of each header position; an empty file has an empty header row.
  std::vector<std::size_t> columns;
  std::array<bool, kFieldMapColumnCount> present{};
  if (*header_read) {
    for (const std::string& name : record.fields) {
      const std::optional<std::size_t> column = field_map_column_index(name);
      // The lookup must be tested first, since the column index is used to read the presence
      // table. Unknown and repeated names share one text.
      if (!column || present[*column]) return std::unexpected(RefactorError::rejected(kUnknownOrDuplicateCsvHeader));
      present[*column] = true;
      columns.push_back(*column);
    }
  }
  for (std::string_view name : kFieldMapExecutionColumns) {
    // Reached with nothing present when the file is empty, which is therefore reported as missing
    // columns. The lookup result is used unchecked, so every name in the execution list must be
    // one that the column lookup knows.
    if (!present[*field_map_column_index(name)]) return std::unexpected(RefactorError::rejected(kMissingExecutionColumns));
  }

  std::vector<FieldMapRow> rows;
  while (true) {
    auto more = reader.next(record);
    if (!more) return std::unexpected(RefactorError::upstream(more.error()));
    if (!*more) break;
    FieldMapRow& row = rows.emplace_back();
    // The index stays in range because the reader refuses a record whose field count differs from
    // the header's. Moving the fields out is harmless, as the reader clears the record before
    // refilling it.
    for (std::size_t i = 0; i < columns.size(); ++i) field_map_column(row, columns[i]) = std::move(record.fields[i]);
  }
  return rows;
}

std::expected<FieldMapCsv, RefactorError> read_field_map_csv_rows(const std::filesystem::path& path,
                                                                  std::uint64_t max_input_bytes) {
  auto canonical = platform::canonical_path(path);
  // Errors name the path as the caller gave it, not the canonical one.
  if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(path, canonical.error())));
  auto read = platform::read_file_at_most(*canonical, max_input_bytes);
  if (!read) return std::unexpected(RefactorError::upstream(CsvError{CsvError::Io{platform::io_error_at(path, read.error())}}));
  // Tested before parsing, so a file over the limit never yields rows.
  if (read->exceeded) return std::unexpected(RefactorError::rejected(kCsvTooLarge));
  auto rows = parse_field_map_csv_rows(read->bytes);
  if (!rows) return platform::forward_error(rows);
  return FieldMapCsv{std::move(*canonical), std::move(*rows)};
}

std::expected<std::vector<FieldMapProjectPlan>, RefactorError> read_field_map_csv(
    const std::filesystem::path& path, std::span<const std::filesystem::path> allowed_project_paths,
    FieldMapProjectServices& services) {
  auto csv = read_field_map_csv_rows(path, design::ContractLimits{}.max_input_bytes);
  if (!csv) return platform::forward_error(csv);
  // The header is record 1, so the first row is record 2.
  return resolve_field_map_rows(csv->canonical_path, csv->rows, allowed_project_paths, "CSV", 2, services);
}

}  // namespace norvex::refactor
