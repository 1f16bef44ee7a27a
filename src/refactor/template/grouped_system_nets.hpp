#pragma once

// The rows behind both JSON documents of a system-net inspection and the object template:
// every net of the System root with the board nets it joins (each with its naming objects,
// review reasons and connector pins) and the connections whose signals run on it; the System
// endpoints and connections that cannot be placed on one System net listed apart. Every
// project and document path is written relative to the folder of the output file.
// Takes: the prepared System, the System document's logical graph (when there is one), the
// output path, the keys of the System pins a Connection owns, whether the System source
// inventory was admitted, and the completeness flag and issues the document carries.
// Gives: the rows as a rename template whose editable texts are empty.

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "multiboard/mbsdoc/logical_model.hpp"
#include "refactor/field_map_row.hpp"
#include "refactor/refactor_error.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::multiboard::project {
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::refactor::template_output {

struct TemplateRowInputs {
  const multiboard::project::PreparedSystem& system;
  const multiboard::mbsdoc::LogicalGraph* graph = nullptr;
  std::filesystem::path output_path;
  const std::set<std::string, std::less<>>& connection_owned_pin_keys;
  // False puts "partial_system_coverage" on every board net.
  bool sources_admitted = true;
  bool complete = false;
  std::vector<std::string> issues;
};

std::expected<review_documents::SystemRenameTemplate, RefactorError> build_rename_template_rows(TemplateRowInputs in);

// The object template's rows: one per naming object of every board net a System net joins (or
// the board net's own row), each with its System net's names in first-seen order, sorted by
// System names, System net, board, source file, net, kind, object UID, field and value.
std::expected<std::vector<FieldMapRow>, RefactorError> build_object_template_rows(
    const multiboard::project::PreparedSystem& system, const std::filesystem::path& template_path,
    bool sources_admitted);

// The object template as a new CSV file; the number of rows. Anything at the path already:
// "Object template file already exists; choose a new CSV path", before any row is built.
std::expected<std::size_t, RefactorError> write_rename_template_csv(const multiboard::project::PreparedSystem& system,
                                                                    const std::filesystem::path& template_path,
                                                                    bool sources_admitted);

}  // namespace norvex::refactor::template_output
